/*
 * Hashes a byte stream on a second thread through a fixed set of reused blocks. Update fills a
 * free block and queues it as full; the worker hashes full blocks in order and hands them back.
 * One mutex guards both queues, and a caller that finds no free block waits. HexDigest ends the
 * stream, so no Update may follow it.
 */
#include "damage/background_sha256.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sha256.h"

namespace kolvento {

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
        // Once ending is set the wait no longer blocks, but the thread returns only with full
        // empty, so queued blocks are still hashed.
        changed.wait(lock, [this] { return !full.empty() || ending; });
        if (full.empty()) return;
        block = std::move(full.front());
        full.pop_front();
      }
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
  // Destroying a joinable std::thread would terminate the program; after HexDigest it is already
  // joined.
  if (worker_->thread.joinable()) HexDigest();
}

void BackgroundSha256::Update(std::span<const std::uint8_t> bytes) {
  Worker& worker = *worker_;
  while (!bytes.empty()) {
    std::vector<std::uint8_t> block;
    {
      std::unique_lock lock(worker.mutex);
      worker.changed.wait(lock, [&worker] { return !worker.free.empty(); });
      block = std::move(worker.free.front());
      worker.free.pop_front();
    }
    // 150,000 bytes go out as blocks of 65,536, 65,536 and 18,928.
    const std::size_t count = std::min(bytes.size(), Worker::kBlockSize);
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
  // After the join no other thread touches digest, so it is read without the lock.
  worker_->thread.join();
  return worker_->digest.HexDigest();
}

}  // namespace kolvento
