#include "cli/progress_line.h"

#include <cmath>

#include "cli/cli_texts.h"
#include "l10n/messages.h"

namespace kolvento::cli {
namespace {

constexpr int kBarWidth = 40;

// H:MM:SS, rounded up so that the line never promises an end too early.
std::string Duration(double seconds) {
  const auto whole = static_cast<long long>(std::ceil(seconds));
  return FormatMessage("%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
}

}  // namespace

std::string ProgressLine(std::int64_t done, std::int64_t total, std::chrono::duration<double> elapsed) {
  const auto filled = static_cast<std::size_t>(done * kBarWidth / total);
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string.
  std::string line;
  line.reserve(kBarWidth + 2);
  line += '[';
  line.append(filled, '#');
  line.append(kBarWidth - filled, '.');
  line += ']';
  line += FormatMessage(" %3lld%% %lld/%lld", static_cast<long long>(done * 100 / total), static_cast<long long>(done),
                        static_cast<long long>(total));
  const double seconds = elapsed.count();
  if (done > 0 && seconds > 0) {
    const double rate = static_cast<double>(done) / seconds;
    line += "  ";
    line += texts::Fill(texts::kProgressRate, static_cast<long long>(std::llround(rate)));
    line += "  ";
    line += texts::Fill(texts::kProgressLeft, Duration(static_cast<double>(total - done) / rate).c_str());
  }
  return line;
}

}  // namespace kolvento::cli
