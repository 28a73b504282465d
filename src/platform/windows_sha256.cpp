#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>

#include "hex/hex.h"
#include "platform/sha256.h"

namespace kolvento {
namespace {

constexpr std::size_t kDigestBytes = 32;

bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

// Windows' own SHA-256 (CNG), which takes the processor's SHA instructions
// where there are any.
struct Sha256::Context {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~Context() {
    if (hash != nullptr) BCryptDestroyHash(hash);
    if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  // Only a broken system fails here; there is no digest to give without it.
  if (!Succeeded(BCryptOpenAlgorithmProvider(&context_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
      !Succeeded(BCryptCreateHash(context_->algorithm, &context_->hash, nullptr, 0, nullptr, 0, 0))) {
    throw std::runtime_error("SHA-256 unavailable");
  }
}

Sha256::~Sha256() = default;

void Sha256::Update(std::span<const std::uint8_t> bytes) {
  // CNG takes at most 4 GiB a call.
  constexpr std::size_t kMostPerCall = 1U << 30;
  while (!bytes.empty()) {
    const std::size_t piece = std::min(bytes.size(), kMostPerCall);
    // CNG does not write the input; its signature only lacks the const.
    BCryptHashData(context_->hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(piece), 0);
    bytes = bytes.subspan(piece);
  }
}

std::string Sha256::HexDigest() {
  std::uint8_t digest[kDigestBytes];
  BCryptFinishHash(context_->hash, digest, sizeof digest, 0);
  return HexOf(std::span<const std::uint8_t>(digest, sizeof digest));
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 digest;
  digest.Update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return digest.HexDigest();
}

}  // namespace kolvento
