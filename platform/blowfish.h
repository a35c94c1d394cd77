// Blowfish (Schneier, 1993): 64-bit blocks, 16 rounds, big-endian halves.
#pragma once

#include "platform/block_cipher.h"

namespace ostravix {

class Blowfish final : public BlockCipher {
public:
  // key: 1 to 56 bytes; longer keys are cut to 56.
  Blowfish(const uint8_t* key, size_t size);
  ~Blowfish() override;

  size_t BlockSize() const override { return 8; }
  void EncryptBlock(const uint8_t* in, uint8_t* out) override;

private:
  uint32_t F(uint32_t x) const;
  void Encrypt(uint32_t& left, uint32_t& right) const;

  uint32_t p_[18];
  uint32_t s_[4][256];
};

}  // namespace ostravix
