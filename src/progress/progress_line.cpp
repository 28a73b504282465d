#include "progress/progress_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "l10n/messages.h"

namespace kolvento {
namespace {

// The rate and the time left, in the user's language; the rate's number
// grouped as the user's locale groups digits.
constexpr const char* kProgressRate = N_("%s calls/s");
// The inspector's rate, in millions of bytes a second.
constexpr const char* kProgressByteRate = N_("%s MB/s");
constexpr const char* kProgressLeft = N_("%s left");

constexpr std::size_t kBarWidth = 40;
constexpr std::size_t kMinBarWidth = 10;
constexpr std::int64_t kBytesPerMegabyte = 1'000'000;

// H:MM:SS, rounded up so that the line never promises an end too early.
std::string Duration(double seconds) {
  const auto whole = static_cast<long long>(std::ceil(seconds));
  return FormatMessage("%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
}

// The columns a UTF-8 text takes: one per character ("rozmów/s").
std::size_t Columns(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Bar(std::int64_t done, std::int64_t total, std::size_t width) {
  const auto filled = static_cast<std::size_t>(done * static_cast<std::int64_t>(width) / total);
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string.
  std::string bar;
  bar.reserve(width + 2);
  bar += '[';
  bar.append(filled, '#');
  bar.append(width - filled, '.');
  bar += ']';
  return bar;
}

// A count of the line, grouped: "4 779 024" in Polish.
std::string Grouped(std::int64_t count) {
  return GroupedNumber(static_cast<std::uint64_t>(std::max<std::int64_t>(count, 0)));
}

std::string Counts(std::int64_t done, std::int64_t total, ProgressUnit unit) {
  const auto percent = static_cast<long long>(done * 100 / total);
  if (unit == ProgressUnit::kBytes) {
    return FormatMessage(" %3lld%% %s/%s MB", percent, Grouped(done / kBytesPerMegabyte).c_str(),
                         Grouped(total / kBytesPerMegabyte).c_str());
  }
  return FormatMessage(" %3lld%% %s/%s", percent, Grouped(done).c_str(), Grouped(total).c_str());
}

// The first `columns` characters of `text`, never half of one.
std::string CutToColumns(const std::string& text, std::size_t columns) {
  std::size_t taken = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // within a character
    if (taken++ == columns) return text.substr(0, i);
  }
  return text;
}

}  // namespace

std::string ProgressLine(std::int64_t done, std::int64_t total, std::chrono::duration<double> elapsed, int columns,
                         ProgressUnit unit) {
  const std::string counts = Counts(done, total, unit);
  std::string rate;
  std::string left;
  const double seconds = elapsed.count();
  if (done > 0 && seconds > 0) {
    const double per_second = static_cast<double>(done) / seconds;
    rate =
        "  " + (unit == ProgressUnit::kBytes
                    ? FormatMessage(Tr(kProgressByteRate),
                                    Grouped(std::llround(per_second / static_cast<double>(kBytesPerMegabyte))).c_str())
                    : FormatMessage(Tr(kProgressRate), Grouped(std::llround(per_second)).c_str()));
    left = "  " + FormatMessage(Tr(kProgressLeft), Duration(static_cast<double>(total - done) / per_second).c_str());
  }

  const std::size_t room = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
  // The fullest line that fits, its bar as wide as the room leaves.
  std::string without_rate = counts;
  without_rate += left;
  std::string full = counts;
  full += rate;
  full += left;
  for (const std::string& text : {full, without_rate, counts}) {
    const std::size_t width = Columns(text);
    if (width + 2 + kMinBarWidth > room) continue;
    return Bar(done, total, std::min(kBarWidth, room - width - 2)) + text;
  }
  // No room for a bar: the counts alone, cut short if even they do not fit.
  return CutToColumns(counts.substr(1), room);
}

}  // namespace kolvento
