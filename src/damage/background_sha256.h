#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kolvento {

// A Sha256 fed from another thread: Update copies the bytes into one of a
// few fixed blocks and returns, and the digest is worked out beside the
// caller's own work. Hashing a 300 MB source takes about as long as copying
// it, so on a machine with a second core this halves the cost of damaging it.
// Memory stays at the blocks' size.
class BackgroundSha256 {
 public:
  BackgroundSha256();
  ~BackgroundSha256();
  BackgroundSha256(const BackgroundSha256&) = delete;
  BackgroundSha256& operator=(const BackgroundSha256&) = delete;

  void Update(std::span<const std::uint8_t> bytes);
  // Waits for every byte fed so far to be hashed; ends the stream.
  std::string HexDigest();

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace kolvento
