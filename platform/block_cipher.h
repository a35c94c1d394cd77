// The block ciphers of the stored-value encryption, used only through cipher feedback
// (cfb8.h), which needs the forward direction alone: so each cipher offers encryption of
// one block and nothing else. Each wipes its key schedule when destroyed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostravix {

class BlockCipher {
public:
  virtual ~BlockCipher() = default;
  // 8 or 16 bytes.
  virtual size_t BlockSize() const = 0;
  // Encrypts one block; in and out may be the same memory.
  virtual void EncryptBlock(const uint8_t* in, uint8_t* out) = 0;
};

}  // namespace ostravix
