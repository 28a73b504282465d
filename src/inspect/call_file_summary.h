#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "callfile/call_file_reader.h"
#include "callfile/record_check.h"
#include "callfile/timestamp_check.h"
#include "scenario/scenario.h"

namespace kolvento {

// What a sound call file holds, in numbers.
struct CallFileSummary {
  std::uint64_t entries = 0;
  std::array<std::uint64_t, kCallKindCount> by_kind{};  // entries of kind 0, 1, 2, 3
  // By shape of number: "19" and 3 digits, 9 digits, "00" and 11 digits.
  std::uint64_t short_numbers = 0;
  std::uint64_t national_numbers = 0;
  std::uint64_t international_numbers = 0;
  std::uint64_t other_numbers = 0;  // of any other shape, as a scenario's patterns make them
  std::optional<CallTime> earliest;
  std::optional<CallTime> latest;
  // Sample bytes of the recordings (8000 a second): all of them and the longest.
  std::uint64_t total_sample_bytes = 0;
  std::uint32_t longest_sample_bytes = 0;
};

// Adds up the entries of a file.
class SummaryCollector {
 public:
  void Add(const Entry& entry);
  const CallFileSummary& summary() const { return summary_; }

 private:
  CallFileSummary summary_;
  double earliest_ = 0;
  double latest_ = 0;
};

// The format in words, as the inspector's reports name it, in the user's
// language: "file without recordings".
std::string FormatName(OutputMode format);

// The shapes of number a file can hold, as CallFileSummary counts them: the
// default generator's three, or those a scenario's patterns make.
struct NumberShapes {
  bool national = true;
  bool international = true;
  bool short_numbers = true;
  bool other = false;
};

// The shapes that the patterns of positive weight of `law` make.
NumberShapes ShapesOf(const scenario::NumberLaw& law);

// A few lines in the user's language: format, entries, kinds, numbers, dates and, for the
// file with recordings, their total and longest duration. The numbers are
// counted by each of `shapes`, and by any other shape the file holds.
std::string DescribeSummary(OutputMode format, const CallFileSummary& summary, const NumberShapes& shapes = {});

}  // namespace kolvento
