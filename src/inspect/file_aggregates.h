#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "callfile/call_file_walker.h"
#include "inspect/background_recurrence.h"
#include "inspect/call_file_summary.h"
#include "json/json_writer.h"

namespace kolvento {

// What a file holds, as the numbers behind a picture of it: the calls by
// kind, by hour of the day and day of the week, per day (per month over a
// span of more than kMaxDays days), by length of number, how numbers recur,
// and how long the recordings are. Bounded memory whatever the file's size.
class FileAggregates final : public EntryVisitor {
 public:
  static constexpr std::int64_t kMaxDays = 4000;
  static constexpr std::uint32_t kDurationBinMilliseconds = 250;
  static constexpr std::size_t kTopCallers = 20;

  // `summary`: the kinds, shapes, dates and durations, collected by the
  // caller over the same entries.
  explicit FileAggregates(const SummaryCollector& summary) : summary_(summary) {}

  Status OnEntry(const Entry& entry) override;

  // The aggregates as JSON (see verdict_json.h for the object around them).
  json::Value Json(OutputMode format);

 private:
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
  BackgroundRecurrence recurrence_;
  std::map<std::uint32_t, std::uint64_t> durations_;  // by bin of kDurationBinMilliseconds
};

}  // namespace kolvento
