#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kolvento {

// The SHA-256 digest of a stream of bytes, fed in pieces: how a manifest
// names a source file that no seed can make again.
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

}  // namespace kolvento
