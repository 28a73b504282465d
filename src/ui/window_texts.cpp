#include "ui/window_texts.h"

#include <charconv>
#include <cstdint>

#include "run/run_texts.h"

namespace kolvento {
namespace {

struct WindowWords {
  const char* run_text;
  const char* polish;
};

constexpr WindowWords kWindowWords[] = {
    {texts::kErrorCaption, "Błąd"},
    {texts::kCannotCreate, "Nie można utworzyć pliku."},
    {texts::kCannotWrite, "Nie można zapisać pliku."},
    {texts::kDone, "Plik wygenerowany."},
};

constexpr const char* kDoneCaptionWithSeed = "Kolvento – ziarno %u";

}  // namespace

QString WindowText(std::string_view run_text) {
  for (const WindowWords& words : kWindowWords) {
    if (run_text == words.run_text) return QString::fromUtf8(words.polish);
  }
  // The completion box's caption carries the run's seed, after the words.
  const std::string_view with_seed = texts::kDoneCaptionWithSeed;
  const std::string_view lead = with_seed.substr(0, with_seed.find("%u"));
  if (run_text.starts_with(lead)) {
    const std::string_view digits = run_text.substr(lead.size());
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) {
      return QString::asprintf(kDoneCaptionWithSeed, seed);
    }
  }
  return QString::fromUtf8(run_text.data(), static_cast<qsizetype>(run_text.size()));
}

}  // namespace kolvento
