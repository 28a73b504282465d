/*
 * Counts numbers on a worker thread, fed with whole batches through a single slot, handed_. Add
 * fills a batch, HandOver swaps it into the slot, and Work swaps it out and counts it without
 * holding the lock. Finish stops the worker and counts the remainder on the caller's thread.
 */
#include "inspect/background_recurrence.h"

#include <algorithm>

namespace kolvento {

BackgroundRecurrence::BackgroundRecurrence() { filling_.reserve(kBatch); }

BackgroundRecurrence::~BackgroundRecurrence() { Finish(); }

void BackgroundRecurrence::Add(std::string_view number) {
  filling_.push_back(NumberRecurrence::Pack(number));
  if (filling_.size() == kBatch) HandOver();
}

void BackgroundRecurrence::HandOver() {
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
  std::unique_lock lock(mutex_);
  // The slot holds one batch, so the caller waits here if the worker has not yet taken the last
  // one.
  changed_.wait(lock, [this] { return !has_handed_; });
  std::swap(filling_, handed_);
  has_handed_ = true;
  lock.unlock();
  changed_.notify_all();
  filling_.clear();
  // The vector swapped in has no capacity at the first handover; later ones come back from the
  // worker with theirs.
  filling_.reserve(kBatch);
}

void BackgroundRecurrence::Work() {
  std::vector<NumberRecurrence::PackedNumber> batch;
  batch.reserve(kBatch);
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return has_handed_ || finishing_; });
    if (!has_handed_) return;  // finishing, and nothing left
    std::swap(batch, handed_);
    has_handed_ = false;
    lock.unlock();
    changed_.notify_all();
    Count(recurrence_, batch);
    batch.clear();
  }
}

void BackgroundRecurrence::Count(NumberRecurrence& recurrence,
                                 const std::vector<NumberRecurrence::PackedNumber>& numbers) {
  for (const NumberRecurrence::PackedNumber number : numbers) recurrence.Add(number);
}

NumberRecurrence& BackgroundRecurrence::Finish() {
  if (finished_) return recurrence_;
  finished_ = true;
  if (worker_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      // Set under the mutex, so that the worker cannot miss it between testing its condition and
      // going to sleep.
      finishing_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  // The last numbers, fewer than a batch, after every batch the worker took.
  Count(recurrence_, filling_);
  filling_.clear();
  return recurrence_;
}

}  // namespace kolvento
