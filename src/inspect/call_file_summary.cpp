#include "inspect/call_file_summary.h"

#include <cstdio>

#include "recording/recording_format.h"

namespace kolvento {
namespace {

constexpr std::uint32_t kSamplesPerSecond = recording_layout::kSamplesPerSecond;

// Seconds with three decimals and a decimal comma, as Polish writes them.
std::string Seconds(std::uint64_t sample_bytes) {
  const std::uint64_t millis = (sample_bytes * 1000 + kSamplesPerSecond / 2) / kSamplesPerSecond;
  char text[48];
  std::snprintf(text, sizeof text, "%llu,%03llu s", static_cast<unsigned long long>(millis / 1000),
                static_cast<unsigned long long>(millis % 1000));
  return text;
}

}  // namespace

Status SummaryCollector::OnEntry(const Entry& entry) {
  ++summary_.entries;
  ++summary_.by_kind[static_cast<std::size_t>(KindNumber(entry.record.kind()) % kCallKindCount)];
  switch (entry.record.number().size()) {
    case 5:
      ++summary_.short_numbers;
      break;
    case 13:
      ++summary_.international_numbers;
      break;
    default:
      ++summary_.national_numbers;
      break;
  }
  const double when = entry.record.timestamp();
  if (!summary_.earliest || when < earliest_) {
    summary_.earliest = entry.time;
    earliest_ = when;
  }
  if (!summary_.latest || when > latest_) {
    summary_.latest = entry.time;
    latest_ = when;
  }
  summary_.total_sample_bytes += entry.sample_bytes;
  if (entry.sample_bytes > summary_.longest_sample_bytes) summary_.longest_sample_bytes = entry.sample_bytes;
  return Status::Ok();
}

std::string FormatName(OutputMode format) {
  return format == OutputMode::kPlain ? "plik bez nagrań" : "plik z nagraniami";
}

std::string DescribeSummary(OutputMode format, const CallFileSummary& s) {
  std::string text;
  text += "  format: " + FormatName(format) + " (jak " + std::string(OutputFileName(format)) + ")\n";
  text += "  wpisy: " + std::to_string(s.entries) + "\n";
  text += "  rodzaje: 0: " + std::to_string(s.by_kind[0]) + ", 1: " + std::to_string(s.by_kind[1]) +
          ", 2: " + std::to_string(s.by_kind[2]) + ", 3: " + std::to_string(s.by_kind[3]) + "\n";
  text += "  numery: 9 cyfr: " + std::to_string(s.national_numbers) +
          ", 13 cyfr (00...): " + std::to_string(s.international_numbers) +
          ", 5 cyfr (19...): " + std::to_string(s.short_numbers) + "\n";
  if (s.earliest && s.latest) {
    text += "  daty: od " + IsoLocalTime(*s.earliest) + " do " + IsoLocalTime(*s.latest) + "\n";
  } else {
    text += "  daty: brak\n";
  }
  if (format == OutputMode::kWithRecordings) {
    text +=
        "  nagrania: razem " + Seconds(s.total_sample_bytes) + ", najdłuższe " + Seconds(s.longest_sample_bytes) + "\n";
  }
  return text;
}

}  // namespace kolvento
