/*
 * Splits, trims and joins path strings by the rules of a given style, without asking the file
 * system anything. LastNameStart finds the one cut that both LastName and DirectoryPart use, so
 * the two halves add up to the whole path. The string views returned point into the caller's
 * characters and must not outlive them.
 */
#include "platform/path_names.h"

namespace kolvento {
namespace {

// The length of a leading drive ("C:"), which only Windows has.
std::size_t DriveLength(std::string_view path, PathStyle style) {
  if (style != PathStyle::kWindows || path.size() < 2 || path[1] != ':') return 0;
  const char letter = path[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z') ? 2 : 0;
}

}  // namespace

bool IsPathSeparator(char c, PathStyle style) { return c == '/' || (style == PathStyle::kWindows && c == '\\'); }

std::size_t LastNameStart(std::string_view path, PathStyle style) {
  // `at` is one past the character tested, so the unsigned count ends at 0 without wrapping: in
  // "out/x.wav" the slash has index 3 and 4 is returned.
  for (std::size_t at = path.size(); at > 0; --at) {
    if (IsPathSeparator(path[at - 1], style)) return at;
  }
  return DriveLength(path, style);
}

std::string_view LastName(std::string_view path, PathStyle style) { return path.substr(LastNameStart(path, style)); }

std::string_view DirectoryPart(std::string_view path, PathStyle style) {
  return path.substr(0, LastNameStart(path, style));
}

std::string_view WithoutTrailingSeparators(std::string_view path, PathStyle style) {
  // The root is the first separator after the drive, if there is one there.
  const std::size_t drive = DriveLength(path, style);
  // For "C:" and two backslashes, drive is 2 and root 3, so the loop takes end from 4 to 3 and one
  // backslash stays.
  const std::size_t root = drive < path.size() && IsPathSeparator(path[drive], style) ? drive + 1 : drive;
  std::size_t end = path.size();
  while (end > root && IsPathSeparator(path[end - 1], style)) --end;
  return path.substr(0, end);
}

std::string PathInDirectory(std::string_view directory, std::string_view name, PathStyle style) {
  std::string path(directory);
  const bool drive_alone = !directory.empty() && DriveLength(directory, style) == directory.size();
  if (!directory.empty() && !IsPathSeparator(directory.back(), style) && !drive_alone) path += '/';
  path += name;
  return path;
}

#ifdef _WIN32
std::filesystem::path FilesystemPath(std::string_view utf8) { return {std::u8string(utf8.begin(), utf8.end())}; }

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}
#else
std::filesystem::path FilesystemPath(std::string_view utf8) { return {utf8}; }

std::string Utf8Path(const std::filesystem::path& path) { return path.string(); }
#endif

}  // namespace kolvento
