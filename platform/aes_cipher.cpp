/*
 * Wraps one OpenSSL EVP context, keyed once for AES in ECB mode with padding off. Each
 * EncryptBlock therefore turns exactly one 16-byte block into one ciphertext block, with no
 * chaining between calls.
 */
#include "platform/aes_cipher.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace ostravix {
namespace {

// The key length selects the AES variant. Any other length yields null, and the constructor then
// throws.
const EVP_CIPHER* EcbFor(size_t keySize) {
  switch (keySize) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default: return nullptr;
  }
}

}  // namespace

AesCipher::AesCipher(const uint8_t* key, size_t size) : ctx_(EVP_CIPHER_CTX_new()) {
  const EVP_CIPHER* ecb = EcbFor(size);
  if (!ctx_ || !ecb || EVP_EncryptInit_ex(ctx_, ecb, nullptr, key, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx_, 0) != 1) {
    EVP_CIPHER_CTX_free(ctx_);
    throw std::runtime_error("AES is not available");
  }
}

// Freeing the context wipes its key schedule.
AesCipher::~AesCipher() { EVP_CIPHER_CTX_free(ctx_); }

void AesCipher::EncryptBlock(const uint8_t* in, uint8_t* out) {
  int written = 0;
  // With padding off, 16 bytes in produce all 16 bytes out in this one call.
  EVP_EncryptUpdate(ctx_, out, &written, in, 16);
}

}  // namespace ostravix
