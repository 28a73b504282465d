#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kolvento {

// The SHA-256 digest of a stream of bytes, fed in pieces: how a scenario's
// file or a damaged copy's source is named by its content. The system's own
// library computes it (OpenSSL here), with the processor's SHA instructions
// where there are any.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(std::span<const std::uint8_t> bytes);
  // The digest of everything fed so far, as 64 lowercase hex digits. Ends
  // the stream: feed nothing after it.
  std::string HexDigest();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// The digest of `bytes` in one piece, as 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace kolvento
