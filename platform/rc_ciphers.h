// RC5-32/12 (Rivest, 1994: 64-bit blocks, 12 rounds) and RC6-32/20 (Rivest et al., 1998:
// 128-bit blocks, 20 rounds). Both take little-endian 32-bit words and share one key
// schedule; keys may have 0 to 255 bytes.
#pragma once

#include <array>

#include "platform/block_cipher.h"

namespace ostravix {

class Rc5 final : public BlockCipher {
public:
  static constexpr int kRounds = 12;
  Rc5(const uint8_t* key, size_t size);
  ~Rc5() override;

  size_t BlockSize() const override { return 8; }
  void EncryptBlock(const uint8_t* in, uint8_t* out) override;

private:
  std::array<uint32_t, 2 * kRounds + 2> s_;
};

class Rc6 final : public BlockCipher {
public:
  static constexpr int kRounds = 20;
  Rc6(const uint8_t* key, size_t size);
  ~Rc6() override;

  size_t BlockSize() const override { return 16; }
  void EncryptBlock(const uint8_t* in, uint8_t* out) override;

private:
  std::array<uint32_t, 2 * kRounds + 4> s_;
};

}  // namespace ostravix
