/*
 * Computes SHA-256 digests with OpenSSL, on the caller's thread or on a worker thread beside it.
 * In the background form 16 blocks circulate between two queues: Update takes one from free,
 * copies bytes into it and queues it in full, and the worker hashes it and gives it back. One
 * mutex guards both queues and the ending flag. HexDigest lets the worker drain the queue and
 * joins it before reading the digest.
 */
#include "damage/sha256.h"

#include <openssl/evp.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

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
    // The member context_ is already built here, so its destructor frees the OpenSSL context as
    // the exception leaves.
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
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    // The high half of the byte comes first: 0xBA gives 11, 'b', then 10, 'a'.
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xF];
  }
  return hex;
}

struct BackgroundSha256::Worker {
  static constexpr std::size_t kBlockSize = std::size_t{64} * 1024;
  static constexpr std::size_t kBlocks = 16;

  Worker() {
    for (std::size_t i = 0; i < kBlocks; ++i) free.emplace_back();
    thread = std::thread([this] { Hash(); });
  }

  void Hash() {
    for (;;) {
      std::vector<std::uint8_t> block;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !full.empty() || ending; });
        // Ending alone does not stop the loop: blocks still queued are hashed first.
        if (full.empty()) return;
        block = std::move(full.front());
        full.pop_front();
      }
      // Hashed outside the lock, so that the caller can queue more meanwhile; the digest is this
      // thread's until it is joined.
      digest.Update(block);
      std::lock_guard lock(mutex);
      free.push_back(std::move(block));
      changed.notify_all();
    }
  }

  Sha256 digest;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<std::uint8_t>> free;  // blocks to fill
  std::deque<std::vector<std::uint8_t>> full;  // blocks to hash, in order
  bool ending = false;
  std::thread thread;
};

BackgroundSha256::BackgroundSha256() : worker_(std::make_unique<Worker>()) {}

BackgroundSha256::~BackgroundSha256() {
  // Destroying a thread that is still joinable would end the program, so a digest not asked for is
  // finished here.
  if (worker_->thread.joinable()) HexDigest();
}

void BackgroundSha256::Update(std::span<const std::uint8_t> bytes) {
  Worker& worker = *worker_;
  while (!bytes.empty()) {
    std::vector<std::uint8_t> block;
    {
      std::unique_lock lock(worker.mutex);
      // Waits while all 16 blocks are queued or being hashed, which bounds the copies at 1 MiB.
      worker.changed.wait(lock, [&worker] { return !worker.free.empty(); });
      block = std::move(worker.free.front());
      worker.free.pop_front();
    }
    const std::size_t count = std::min(bytes.size(), Worker::kBlockSize);
    // 150,000 bytes go as blocks of 65,536, 65,536 and 18,928, copied so that the caller may reuse
    // its buffer at once.
    block.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
    bytes = bytes.subspan(count);
    std::lock_guard lock(worker.mutex);
    worker.full.push_back(std::move(block));
    worker.changed.notify_all();
  }
}

std::string BackgroundSha256::HexDigest() {
  {
    std::lock_guard lock(worker_->mutex);
    worker_->ending = true;
    worker_->changed.notify_all();
  }
  worker_->thread.join();
  return worker_->digest.HexDigest();
}

}  // namespace kolvento
