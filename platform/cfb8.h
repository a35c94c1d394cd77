// 8-bit cipher feedback over any block cipher: each byte is XORed with the first byte of
// the encrypted shift register, and the register then shifts in the cipher byte. The
// output has exactly the input's length; nothing is padded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/block_cipher.h"

namespace ostravix {

class Cfb8 {
public:
  // The register starts as the cipher's BlockSize() bytes at iv. The cipher must outlive
  // this object.
  Cfb8(BlockCipher& cipher, const uint8_t* iv);
  ~Cfb8();
  Cfb8(const Cfb8&) = delete;
  Cfb8& operator=(const Cfb8&) = delete;

  // In place; a message may be fed in pieces.
  void Encrypt(uint8_t* data, size_t size);
  void Decrypt(uint8_t* data, size_t size);

private:
  uint8_t KeyStreamByte();
  void Shift(uint8_t cipherByte);

  BlockCipher& cipher_;
  std::array<uint8_t, 16> register_{};
};

}  // namespace ostravix
