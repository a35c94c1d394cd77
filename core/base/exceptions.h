// The one exception base of the core library. Every error raised inside the core carries
// a fixed message; loaders and serializers catch these and report false instead.
#pragma once

#include <stdexcept>
#include <string>

namespace ostravix {

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

class EParamNotFound : public Exception {
public:
  EParamNotFound() : Exception("Parameter not found") {}
};

class EInvalidParamType : public Exception {
public:
  EInvalidParamType() : Exception("Invalid parameter type") {}
};

// Raised by a lookup in a parameter block that holds two names equal ignoring case.
class EDuplicateParam : public Exception {
public:
  EDuplicateParam() : Exception("Duplicates not allowed") {}
};

}  // namespace ostravix
