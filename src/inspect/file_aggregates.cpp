/*
 * Turns the entries of a call file into counts and then into one JSON object. Add runs on the
 * caller's thread and reduces an entry to a Tally; counting_ passes the tallies in batches to
 * Count, which fills the tables on the second thread. Json first waits for that thread and only
 * then reads the tables, so it has to come after the last Add. Totals, kinds and the earliest and
 * latest times come from the caller's SummaryCollector, which must have seen the same entries.
 */
#include "inspect/file_aggregates.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "callfile/ole_date.h"
#include "callfile/record_layout.h"
#include "callfile/recording_format.h"
#include "inspect/wav_extraction.h"

namespace kolvento {
namespace {

std::string IsoDate(const CivilDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// Undoes year * 12 + month - 1: March 2024 is 24290, which gives 24290 / 12 = 2024 and 24290 % 12
// + 1 = 3.
std::string IsoMonth(std::int64_t month_index) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", static_cast<int>(month_index / 12),
                static_cast<int>(month_index % 12) + 1);
  return text;
}

}  // namespace

// The callback captures this and writes to the tables, so counting_ has to be constructed after
// them, as the order of the members ensures.
FileAggregates::FileAggregates(const SummaryCollector& summary, std::size_t batch, NumberRecurrence::Limits recurrence)
    : summary_(summary),
      recurrence_(kTopCallers, recurrence),
      counting_(batch, [this](std::span<const Tally> tallies) { Count(tallies); }) {}

// The tally holds plain values and no view into the entry, so it can be counted after the reader
// has moved on. An empty number is packed as 0 with length 0, and Count goes by the length to keep
// it out of the recurrence.
void FileAggregates::Add(const Entry& entry) {
  const std::string_view number = entry.record.number();
  const NumberRecurrence::PackedNumber packed = number.empty() ? 0 : NumberRecurrence::Pack(number);
  // A sound timestamp's year lies between 1899 and 9999.
  counting_.Add(Tally{static_cast<std::uint64_t>(packed), static_cast<std::uint64_t>(packed >> 64), entry.sample_bytes,
                      static_cast<std::int16_t>(entry.time.date.year), static_cast<std::uint8_t>(entry.time.date.month),
                      static_cast<std::uint8_t>(entry.time.date.day), static_cast<std::uint8_t>(entry.time.hour),
                      static_cast<std::uint8_t>(number.size())});
}

void FileAggregates::Count(std::span<const Tally> tallies) {
  // Here, where the table is used, so that its memory is made on the
  // counting thread; the first entry tells the format.
  if (input_bytes_ > 0 && !tallies.empty()) {
    // An estimate of the entries, and so a ceiling on distinct numbers: 512,000 bytes of 512-byte
    // records make room for 1000. The minimum is taken in 64 bits, before the cast to size_t.
    const std::uint64_t entry_bytes = tallies[0].sample_bytes > 0 ? kSmallestEntryWithRecording : layout::kRecordSize;
    recurrence_.Reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(input_bytes_ / entry_bytes, recurrence_.exact_limit())));
    // Zero marks the room as made, so later batches skip this step.
    input_bytes_ = 0;
  }
  for (const Tally& tally : tallies) Count(tally);
}

void FileAggregates::Count(const Tally& tally) {
  const CivilDate date{tally.year, tally.month, tally.day};
  const std::int64_t day = OleDayNumber(date);
  by_weekday_and_hour_[static_cast<std::size_t>(OleWeekday(day))][tally.hour] += 1;
  if (!first_day_) first_day_ = last_day_ = day;
  if (day < *first_day_) {
    // Index 0 of per_day_ stands for first_day_. If that was day 100 and day 97 arrives, three
    // zeros go in front and the old count moves to index 3.
    if (!days_dropped_) per_day_.insert(per_day_.begin(), static_cast<std::size_t>(*first_day_ - day), 0);
    first_day_ = day;
  }
  if (day > *last_day_) last_day_ = day;
  // Both ends count: a difference of 3999 is 4000 days and stays per day, 4000 is one day too
  // many. The test comes before this tally is counted, so the tally is added once, below, in
  // whichever table is then in use.
  if (!days_dropped_ && *last_day_ - *first_day_ >= kMaxDays) {
    // Per month from here: the days counted so far become their months.
    for (std::size_t i = 0; i < per_day_.size(); ++i) {
      if (per_day_[i] == 0) continue;
      const CivilDate date = CivilFromOleDay(*first_day_ + static_cast<std::int64_t>(i));
      per_month_[std::int64_t{date.year} * 12 + date.month - 1] += per_day_[i];
    }
    per_day_ = {};
    days_dropped_ = true;
  }
  if (days_dropped_) {
    ++per_month_[std::int64_t{date.year} * 12 + date.month - 1];
  } else {
    const auto at = static_cast<std::size_t>(day - *first_day_);
    // Grows only when a day is counted, filling skipped days with zeros; per_day_ can therefore be
    // shorter than the span during the change to months.
    if (at >= per_day_.size()) per_day_.resize(at + 1, 0);
    ++per_day_[at];
  }
  // The last slot, 31, also takes all longer numbers.
  by_length_[std::min<std::size_t>(tally.length, by_length_.size() - 1)] += 1;
  // The high half is widened before the shift, since shifting a 64-bit value by 64 is undefined.
  if (tally.length > 0) recurrence_.Add(NumberRecurrence::PackedNumber{tally.number_high} << 64 | tally.number_low);
  if (tally.sample_bytes > 0) {
    // Widened first, as 32 bits would overflow from 4,294,968 bytes on. The bin is rounded down:
    // 1999 ms falls in bin 7, which Json writes as 1750.
    const std::uint64_t milliseconds = std::uint64_t{tally.sample_bytes} * 1000 / recording_layout::kSamplesPerSecond;
    ++durations_[static_cast<std::uint32_t>(milliseconds / kDurationBinMilliseconds)];
  }
}

json::Value FileAggregates::Json(OutputMode format) {
  // Must come before any table is read, because the second thread may still be writing to them.
  counting_.Finish();
  const CallFileSummary& s = summary_.summary();
  json::Value out = json::Value::object();
  out["entries"] = s.entries;
  out["kinds"] = s.by_kind;
  json::Value shapes = json::Value::object();
  shapes["national"] = s.national_numbers;
  shapes["international"] = s.international_numbers;
  shapes["short"] = s.short_numbers;
  shapes["other"] = s.other_numbers;
  out["number_shapes"] = std::move(shapes);
  json::Value lengths = json::Value::object();
  for (std::size_t length = 0; length < by_length_.size(); ++length) {
    if (by_length_[length] != 0) lengths[std::to_string(length)] = by_length_[length];
  }
  out["number_lengths"] = std::move(lengths);
  out["by_weekday_and_hour"] = by_weekday_and_hour_;
  out["earliest"] = s.earliest ? json::Value(IsoLocalTime(*s.earliest)) : json::Value(nullptr);
  out["latest"] = s.latest ? json::Value(IsoLocalTime(*s.latest)) : json::Value(nullptr);

  const bool per_day = !days_dropped_;
  out["period"] = per_day ? "day" : "month";
  json::Value periods = json::Value::array();
  if (per_day) {
    // Days without calls are left out, so a reader of the JSON has to fill the gaps. With no
    // entries the vector is empty and first_day_ is not dereferenced.
    for (std::size_t i = 0; i < per_day_.size(); ++i) {
      if (per_day_[i] == 0) continue;
      periods.push_back(
          json::Value::array({IsoDate(CivilFromOleDay(*first_day_ + static_cast<std::int64_t>(i))), per_day_[i]}));
    }
  } else {
    // The map is ordered by month index, so the months come out in order of time.
    for (const auto& [month, calls] : per_month_) periods.push_back(json::Value::array({IsoMonth(month), calls}));
  }
  out["calls_per_period"] = std::move(periods);

  json::Value recurrence = json::Value::object();
  const bool exact = recurrence_.exact();
  recurrence["exact"] = exact;
  recurrence["exact_limit"] = recurrence_.exact_limit();
  recurrence["distinct"] = recurrence_.distinct();
  const NumberRecurrence::TopCallers callers = recurrence_.Top();
  json::Value top = json::Value::array();
  // The row's shape depends on "exact": two values when it is true, three when it is false.
  for (const NumberRecurrence::Caller& caller : callers.callers) {
    // Counted exactly, a number's calls; past the limit, at least and at most.
    top.push_back(exact ? json::Value::array({caller.number, caller.calls})
                        : json::Value::array({caller.number, caller.at_least, caller.calls}));
  }
  recurrence["top"] = std::move(top);
  if (callers.others_at_most) recurrence["others_at_most"] = *callers.others_at_most;
  json::Value histogram = json::Value::array();
  for (const auto& [calls, numbers] : recurrence_.CallsPerNumber()) {
    histogram.push_back(json::Value::array({calls, numbers}));
  }
  recurrence["calls_per_number"] = std::move(histogram);
  out["recurrence"] = std::move(recurrence);

  if (format == OutputMode::kWithRecordings) {
    json::Value durations = json::Value::object();
    durations["bin_ms"] = kDurationBinMilliseconds;
    json::Value bins = json::Value::array();
    for (const auto& [bin, count] : durations_) {
      bins.push_back(json::Value::array({std::uint64_t{bin} * kDurationBinMilliseconds, count}));
    }
    durations["counts"] = std::move(bins);
    // Taken from the summed bytes and not from the bins, so the rounding of single recordings does
    // not add up.
    durations["total_ms"] = s.total_sample_bytes * 1000 / recording_layout::kSamplesPerSecond;
    durations["longest_ms"] = std::uint64_t{s.longest_sample_bytes} * 1000 / recording_layout::kSamplesPerSecond;
    out["recording_durations"] = std::move(durations);
  }
  return out;
}

}  // namespace kolvento
