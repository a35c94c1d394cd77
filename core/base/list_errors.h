// Errors raised by the generic containers, with the messages the original platform's
// lists and dictionaries give.
#pragma once

#include <string>

#include "core/base/exceptions.h"

namespace ostravix {

class EListError : public Exception {
public:
  using Exception::Exception;
};

// An index outside 0 .. Count - 1.
class EListIndexError : public EListError {
public:
  explicit EListIndexError(long long index)
      : EListError("List index out of bounds (" + std::to_string(index) + ")") {}
};

// A dictionary asked to add a key it already holds.
class EDuplicateItem : public EListError {
public:
  EDuplicateItem() : EListError("Duplicates not allowed") {}
};

// A dictionary read of a key it does not hold.
class EItemNotFound : public EListError {
public:
  EItemNotFound() : EListError("Item not found") {}
};

class EArgumentOutOfRange : public Exception {
public:
  EArgumentOutOfRange() : Exception("Argument out of range") {}
};

}  // namespace ostravix
