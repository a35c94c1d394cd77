/*
 * Runs 8-bit cipher feedback in place: each data byte costs one block encryption of the register
 * and is XORed with that block's first byte, after which the register shifts one byte left and
 * takes the ciphertext byte.
 */
#include "platform/cfb8.h"

#include <openssl/crypto.h>

#include <cstring>

namespace ostravix {

Cfb8::Cfb8(BlockCipher& cipher, const uint8_t* iv) : cipher_(cipher) {
  std::memcpy(register_.data(), iv, cipher_.BlockSize());
}

Cfb8::~Cfb8() { OPENSSL_cleanse(register_.data(), register_.size()); }

uint8_t Cfb8::KeyStreamByte() {
  std::array<uint8_t, 16> block;
  cipher_.EncryptBlock(register_.data(), block.data());
  const uint8_t k = block[0];
  OPENSSL_cleanse(block.data(), block.size());
  return k;
}

void Cfb8::Shift(uint8_t cipherByte) {
  const size_t n = cipher_.BlockSize();
  std::memmove(register_.data(), register_.data() + 1, n - 1);
  register_[n - 1] = cipherByte;
}

void Cfb8::Encrypt(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    data[i] ^= KeyStreamByte();
    Shift(data[i]);
  }
}

void Cfb8::Decrypt(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    // Kept before the XOR, because the register must take the ciphertext byte, which decryption
    // overwrites.
    const uint8_t c = data[i];
    data[i] ^= KeyStreamByte();
    Shift(c);
  }
}

}  // namespace ostravix
