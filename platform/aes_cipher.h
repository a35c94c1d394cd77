// AES (Rijndael with 128-bit blocks) from OpenSSL's default provider.
#pragma once

#include "platform/block_cipher.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace ostravix {

class AesCipher final : public BlockCipher {
public:
  // key: 16, 24 or 32 bytes (AES-128, -192, -256). Throws std::runtime_error for other
  // sizes or when OpenSSL cannot provide the cipher.
  AesCipher(const uint8_t* key, size_t size);
  ~AesCipher() override;
  AesCipher(const AesCipher&) = delete;
  AesCipher& operator=(const AesCipher&) = delete;

  size_t BlockSize() const override { return 16; }
  void EncryptBlock(const uint8_t* in, uint8_t* out) override;

private:
  EVP_CIPHER_CTX* ctx_;
};

}  // namespace ostravix
