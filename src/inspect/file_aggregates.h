#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "callfile/call_file_reader.h"
#include "inspect/background_batches.h"
#include "inspect/call_file_summary.h"
#include "inspect/number_recurrence.h"
#include "json/json_writer.h"

namespace kolvento {

// What a file holds, as the numbers behind a picture of it: the calls by
// kind, by hour of the day and day of the week, per day (per month over a
// span of more than kMaxDays days), by length of number, how numbers recur,
// and how long the recordings are. Bounded memory whatever the file's size.
//
// Counting them, a million distinct numbers above all, takes about as long
// as the pass over the file: each entry is reduced to the few values they
// need and counted on a second thread, beside the pass.
class FileAggregates {
 public:
  static constexpr std::int64_t kMaxDays = 4000;
  static constexpr std::uint32_t kDurationBinMilliseconds = 250;
  static constexpr std::size_t kTopCallers = 20;
  static constexpr std::size_t kBatch = 16384;

  // `summary`: the kinds, shapes, dates and durations, collected by the
  // caller over the same entries.
  // `batch`: the entries handed to the second thread at a time.
  // `recurrence`: how many distinct numbers are counted exactly, and the
  // sketch beyond (smaller for a test).
  explicit FileAggregates(const SummaryCollector& summary, std::size_t batch = kBatch,
                          NumberRecurrence::Limits recurrence = {});

  // The input's size, when known: it bounds the distinct numbers (an entry
  // takes a record's 512 bytes, or kSmallestEntryWithRecording with its
  // recording), and their table is made that large at once.
  void ExpectInputBytes(std::uint64_t bytes) { input_bytes_ = bytes; }

  void Add(const Entry& entry);

  // The aggregates as JSON (see verdict_json.h for the object around them).
  // Waits for the entries still being counted; no Add after.
  json::Value Json(OutputMode format);

 private:
  // What the counts need of an entry, in 32 bytes.
  struct Tally {
    std::uint64_t number_low;   // the packed number (when length > 0) in two halves,
    std::uint64_t number_high;  // which keeps the tally 8-byte aligned
    std::uint32_t sample_bytes;
    std::int16_t year;
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t hour;
    std::uint8_t length;
  };
  static_assert(sizeof(Tally) == 32);
  void Count(std::span<const Tally> tallies);
  void Count(const Tally& tally);

  const SummaryCollector& summary_;
  std::array<std::array<std::uint64_t, 24>, 7> by_weekday_and_hour_{};  // Monday first
  // By day from the first day seen, which may move back: the counts are
  // then shifted. Dropped once the span passes kMaxDays days, for months.
  std::vector<std::uint64_t> per_day_;
  bool days_dropped_ = false;
  std::map<std::int64_t, std::uint64_t> per_month_;  // by year * 12 + month - 1
  std::optional<std::int64_t> first_day_;
  std::optional<std::int64_t> last_day_;
  std::array<std::uint64_t, 32> by_length_{};
  NumberRecurrence recurrence_;
  std::uint64_t input_bytes_ = 0;                     // to make room by, at the first count
  std::map<std::uint32_t, std::uint64_t> durations_;  // by bin of kDurationBinMilliseconds
  BackgroundBatches<Tally> counting_;                 // last: stopped before the counts are gone
};

}  // namespace kolvento
