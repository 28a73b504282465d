#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "inspect/number_recurrence.h"

namespace kolvento {

// NumberRecurrence fed from a thread of its own, beside the pass over the
// file. Counting a million distinct numbers is a cache miss each, as long as
// the rest of a pass; on a second core it costs the pass next to nothing.
// The numbers reach the counts in the order given, so the counts are the
// ones NumberRecurrence gives alone. A file of fewer than kBatch numbers is
// counted on the caller's thread, with no thread started.
//
// The batches are large because handing one over may wake the worker, a
// call into the kernel that costs tens of microseconds in a virtual machine;
// the numbers travel packed, 16 bytes each.
class BackgroundRecurrence {
 public:
  static constexpr std::size_t kBatch = 16384;

  BackgroundRecurrence();
  ~BackgroundRecurrence();
  BackgroundRecurrence(const BackgroundRecurrence&) = delete;
  BackgroundRecurrence& operator=(const BackgroundRecurrence&) = delete;

  // `number`: 1 to 31 digits.
  void Add(std::string_view number);

  // Waits until every number given is counted; then the counts. No Add after.
  NumberRecurrence& Finish();

 private:
  void HandOver();
  void Work();
  static void Count(NumberRecurrence& recurrence, const std::vector<NumberRecurrence::PackedNumber>& numbers);

  std::vector<NumberRecurrence::PackedNumber> filling_;  // the caller's
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<NumberRecurrence::PackedNumber> handed_;  // under mutex_: a batch for the worker
  bool has_handed_ = false;                             // under mutex_
  bool finishing_ = false;                              // under mutex_
  bool finished_ = false;
  NumberRecurrence recurrence_;  // the worker's, while it runs
  std::thread worker_;
};

}  // namespace kolvento
