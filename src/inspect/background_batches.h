#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/zeroed_memory.h"

namespace kolvento {

// Items gathered on the caller's thread and handed, a batch at a time, to a
// consumer on a thread of its own, beside the caller's work: the consumer
// sees every item once, in the order added, as it would on one thread. No
// thread starts before a first batch is full; what is left at Finish is
// consumed on the caller's thread.
//
// A batch is large because handing one over may wake the consumer, a call
// into the kernel that costs tens of microseconds in a virtual machine. The
// batches take turns in kBuffers buffers made once, in one block (with a
// batch of 16384 items of 32 bytes, one huge page): new memory costs a page
// fault a page there too.
template <typename Item>
requires std::is_trivially_copyable_v<Item>
class BackgroundBatches {
 public:
  using Consumer = std::function<void(std::span<const Item>)>;
  static constexpr std::size_t kBuffers = 4;

  BackgroundBatches(std::size_t batch, Consumer consume)
      : batch_(batch),
        consume_(std::move(consume)),
        memory_(kBuffers * batch * sizeof(Item)),
        items_(static_cast<Item*>(memory_.data())),
        filling_(items_) {}
  ~BackgroundBatches() { Finish(); }
  BackgroundBatches(const BackgroundBatches&) = delete;
  BackgroundBatches& operator=(const BackgroundBatches&) = delete;

  void Add(const Item& item) {
    filling_[filled_] = item;
    if (++filled_ == batch_) HandOver();
  }

  // Returns when every item added has been consumed. No Add after.
  void Finish() {
    if (finished_) return;
    finished_ = true;
    if (worker_.joinable()) {
      {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
      }
      changed_.notify_all();
      worker_.join();
    }
    consume_(std::span<const Item>(filling_, filled_));  // after every batch the worker took
    filled_ = 0;
  }

 private:
  Item* Buffer(std::size_t index) const { return items_ + index % kBuffers * batch_; }

  void HandOver() {
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    std::unique_lock lock(mutex_);
    ++full_;
    changed_.notify_all();
    // The next buffer, once the worker is done with it.
    changed_.wait(lock, [this] { return full_ < kBuffers; });
    filling_ = Buffer(first_full_ + full_);
    filled_ = 0;
  }

  void Work() {
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return full_ > 0 || finishing_; });
      if (full_ == 0) return;  // finishing, and nothing left
      const Item* batch = Buffer(first_full_);
      lock.unlock();
      consume_(std::span<const Item>(batch, batch_));
      lock.lock();
      first_full_ = (first_full_ + 1) % kBuffers;
      --full_;
      lock.unlock();
      changed_.notify_all();
    }
  }

  std::size_t batch_;
  Consumer consume_;
  ZeroedMemory memory_;
  Item* items_;    // kBuffers buffers of batch_ items
  Item* filling_;  // the caller's
  std::size_t filled_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t first_full_ = 0;  // under mutex_: the buffer the worker takes next
  std::size_t full_ = 0;        // under mutex_: buffers handed over and not yet consumed
  bool finishing_ = false;      // under mutex_
  bool finished_ = false;
  std::thread worker_;  // last: joined before the rest is gone
};

}  // namespace kolvento
