/*
 * Finds which call file a path stands for by comparing its end, ASCII case ignored, with each
 * mode's extension.
 */
#include "callfile/output_mode.h"

namespace kolvento {
namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  // Without this the subtraction below would wrap round: "XA6" has 3 characters, ".XA6" has 4.
  if (text.size() < suffix.size()) return false;
  text = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (UpperAscii(text[i]) != UpperAscii(suffix[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<OutputMode> OutputModeNamedBy(std::string_view path) {
  for (const OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    if (EndsWithIgnoringCase(path, OutputFileExtension(mode))) return mode;
  }
  return std::nullopt;
}

}  // namespace kolvento
