/*
 * Adds up the entries of a call file and describes the totals in the user's language.
 * SummaryCollector takes the entries one at a time, sorting numbers by length and prefix. ShapesOf
 * applies the same division to a scenario's number patterns, to learn which shapes they can make.
 * DescribeSummary joins the two: the shapes decide which counts are listed even at zero.
 */
#include "inspect/call_file_summary.h"

#include <cstdio>

#include "callfile/recording_format.h"
#include "l10n/messages.h"

namespace kolvento {
namespace {

constexpr std::uint32_t kSamplesPerSecond = recording_layout::kSamplesPerSecond;

// Seconds with three decimals, with the user's decimal mark: "776,856 s" in
// Polish, "776.856 s" in English.
std::string Seconds(std::uint64_t sample_bytes) {
  // Adding half the divisor rounds to the nearest millisecond: at 8000 bytes a second, 12 bytes
  // are 1.5 ms and give 2.
  const std::uint64_t millis = (sample_bytes * 1000 + kSamplesPerSecond / 2) / kSamplesPerSecond;
  return FormatMessage(Tr("%.3f s"), static_cast<double>(millis) / 1000);
}

std::string Count(std::uint64_t count) { return std::to_string(count); }

// Whether the place `place` of a pattern can hold `digit`, and whether it
// can hold another one.
bool CanHold(char place, char digit, std::string_view digits) {
  // A '#' stands for any of the law's digits; another character stands for itself.
  return place == '#' ? digits.find(digit) != std::string_view::npos : place == digit;
}
bool CanHoldOther(char place, char digit, std::string_view digits) {
  return place == '#' ? digits.find_first_not_of(digit) != std::string_view::npos : place != digit;
}

// Whether `pattern` makes numbers that start with `prefix`, and whether it
// makes some that do not.
struct Starts {
  bool with = true;
  bool without = false;
};
// The pattern must be at least as long as the prefix. Every place has to fit for a number with the
// prefix, but one place that can differ is enough for a number without it. Pattern "1####" with
// all ten digits and prefix "19" gives both; with the digits "012" the second place cannot hold 9,
// so only numbers without the prefix remain.
Starts StartsOf(std::string_view pattern, std::string_view prefix, std::string_view digits) {
  Starts starts;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    starts.with = starts.with && CanHold(pattern[i], prefix[i], digits);
    starts.without = starts.without || CanHoldOther(pattern[i], prefix[i], digits);
  }
  return starts;
}

}  // namespace

void SummaryCollector::Add(const Entry& entry) {
  ++summary_.entries;
  // The remainder keeps the index inside the array.
  ++summary_.by_kind[static_cast<std::size_t>(KindNumber(entry.record.kind()) % kCallKindCount)];
  const std::string_view number = entry.record.number();
  // Nine digits count as national whatever they start with, while 13 or 5 digits without their
  // prefix fall through to the other numbers.
  if (number.size() == 9) {
    ++summary_.national_numbers;
  } else if (number.size() == 13 && number.starts_with("00")) {
    ++summary_.international_numbers;
  } else if (number.size() == 5 && number.starts_with("19")) {
    ++summary_.short_numbers;
  } else {
    ++summary_.other_numbers;
  }
  const double when = entry.record.timestamp();
  // The first entry sets both ends, so the initial zeros of earliest_ and latest_ are not
  // compared. Of entries with equal times the first one is kept.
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
}

std::string FormatName(OutputMode format) {
  return Tr(format == OutputMode::kPlain ? N_("file without recordings") : N_("file with recordings"));
}

NumberShapes ShapesOf(const scenario::NumberLaw& law) {
  // Starts from nothing, since the defaults of NumberShapes are those of the default generator.
  NumberShapes shapes{false, false, false, false};
  for (const scenario::NumberPattern& p : law.patterns) {
    // Written as a negation, so that a weight that is not a number is skipped too.
    if (!(p.weight > 0)) continue;
    const std::string_view pattern = p.pattern;
    if (pattern.size() == 9) {
      shapes.national = true;
    } else if (pattern.size() == 13) {
      // One pattern may set two shapes: thirteen places of '#' can make numbers with "00" and
      // numbers without it.
      const Starts starts = StartsOf(pattern, "00", law.digits);
      shapes.international = shapes.international || starts.with;
      shapes.other = shapes.other || starts.without;
    } else if (pattern.size() == 5) {
      const Starts starts = StartsOf(pattern, "19", law.digits);
      shapes.short_numbers = shapes.short_numbers || starts.with;
      shapes.other = shapes.other || starts.without;
    } else {
      shapes.other = true;
    }
  }
  return shapes;
}

std::string DescribeSummary(OutputMode format, const CallFileSummary& s, const NumberShapes& shapes) {
  std::string text;
  text += "  " +
          FormatMessage(Tr("format: %s (like %s)"), FormatName(format).c_str(),
                        std::string(OutputFileName(format)).c_str()) +
          "\n";
  text += "  " + FormatMessage(Tr("entries: %s"), Count(s.entries).c_str()) + "\n";
  text += "  " +
          FormatMessage(Tr("kinds: 0: %s, 1: %s, 2: %s, 3: %s"), Count(s.by_kind[0]).c_str(),
                        Count(s.by_kind[1]).c_str(), Count(s.by_kind[2]).c_str(), Count(s.by_kind[3]).c_str()) +
          "\n";
  // A shape the file cannot hold is left out, unless the file holds it all
  // the same.
  std::string numbers;
  const auto add = [&numbers](bool listed, std::uint64_t count, const std::string& words) {
    // With the default shapes, a file without short numbers still lists them as 0, but other
    // numbers appear only once there is one.
    if (listed || count > 0) numbers += (numbers.empty() ? "" : ", ") + words;
  };
  add(shapes.national, s.national_numbers, FormatMessage(Tr("9 digits: %s"), Count(s.national_numbers).c_str()));
  add(shapes.international, s.international_numbers,
      FormatMessage(Tr("13 digits (00...): %s"), Count(s.international_numbers).c_str()));
  add(shapes.short_numbers, s.short_numbers, FormatMessage(Tr("5 digits (19...): %s"), Count(s.short_numbers).c_str()));
  add(shapes.other, s.other_numbers, FormatMessage(Tr("other: %s"), Count(s.other_numbers).c_str()));
  text += "  " + FormatMessage(Tr("numbers: %s"), numbers.c_str()) + "\n";
  // Both are set by the first entry, so they are missing only from a summary of no entries.
  if (s.earliest && s.latest) {
    text +=
        "  " +
        FormatMessage(Tr("dates: from %s to %s"), IsoLocalTime(*s.earliest).c_str(), IsoLocalTime(*s.latest).c_str()) +
        "\n";
  } else {
    text += "  " + std::string(Tr("dates: none")) + "\n";
  }
  if (format == OutputMode::kWithRecordings) {
    text += "  " +
            FormatMessage(Tr("recordings: %s in all, the longest %s"), Seconds(s.total_sample_bytes).c_str(),
                          Seconds(s.longest_sample_bytes).c_str()) +
            "\n";
  }
  return text;
}

}  // namespace kolvento
