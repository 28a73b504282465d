#include "platform/reserved_names.h"

#include <array>
#include <cctype>

namespace kolvento {
namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Windows drops trailing spaces and dots from a name before it looks at it.
std::string_view Trimmed(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.remove_suffix(1);
  return name;
}

bool IsReservedStem(const std::string& stem) {
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view reserved : kPlain) {
    if (stem == reserved) return true;
  }
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

ReservedName ReservedNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  // A drive's own colon ("nul:") is the device too.
  if (name.ends_with(':')) name.remove_suffix(1);
  name = Trimmed(name);
  const std::size_t dot = name.find('.');
  const std::string stem = Upper(Trimmed(name.substr(0, dot)));
  // "c:nul" names NUL on drive c's current directory: the device all the same.
  const std::size_t colon = stem.find(':');
  const std::string device = colon == std::string::npos ? stem : stem.substr(colon + 1);
  if (!IsReservedStem(device)) return {};
  if (dot == std::string_view::npos && device == "NUL") return {DeviceName::kNull, device};
  if (dot == std::string_view::npos && device == "CON") return {DeviceName::kConsole, device};
  return {DeviceName::kOther, device};
}

}  // namespace kolvento
