#include <openssl/evp.h>

#include <stdexcept>

#include "hex/hex.h"
#include "platform/sha256.h"

namespace kolvento {

// OpenSSL picks the processor's SHA instructions where there are any, which
// keeps the digest of a large source within the cost of copying it.
struct Sha256::Context {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  // Only a broken library fails here; there is no digest to give without it.
  if (context_->context == nullptr || EVP_DigestInit_ex(context_->context, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 unavailable");
  }
}

Sha256::~Sha256() = default;

void Sha256::Update(std::span<const std::uint8_t> bytes) {
  EVP_DigestUpdate(context_->context, bytes.data(), bytes.size());
}

std::string Sha256::HexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context_->context, digest, &size);
  return HexOf(std::span(digest, size));
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 digest;
  digest.Update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return digest.HexDigest();
}

}  // namespace kolvento
