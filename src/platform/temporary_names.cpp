#include "platform/temporary_names.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/path_names.h"

namespace kolvento {
namespace {

constexpr std::string_view kTemporaryPrefix = ".";
constexpr std::string_view kTemporarySuffix = ".kolvento-tmp";
// The longest name a directory entry takes on the file systems in use (ext4,
// XFS, Btrfs, tmpfs, NTFS): POSIX's kLongestName on Linux.
constexpr std::size_t kLongestName = 255;

// FNV-1a, 64 bits: the same digest of a name on every run and every build,
// which a leftover must be found again by.
std::uint64_t NameDigest(std::string_view name) {
  std::uint64_t digest = 14695981039346656037ULL;
  for (const char c : name) {
    digest ^= static_cast<unsigned char>(c);
    digest *= 1099511628211ULL;
  }
  return digest;
}

}  // namespace

std::string TemporaryPathFor(const std::string& final_path) {
  const std::size_t name_start = LastNameStart(final_path);
  const std::string_view name = std::string_view(final_path).substr(name_start);
  std::string temporary = final_path.substr(0, name_start);
  temporary += kTemporaryPrefix;
  if (kTemporaryPrefix.size() + name.size() + kTemporarySuffix.size() <= kLongestName) {
    temporary += name;
  } else {
    char digest[24];
    std::snprintf(digest, sizeof digest, "~%016llx", static_cast<unsigned long long>(NameDigest(name)));
    const std::size_t kept = kLongestName - kTemporaryPrefix.size() - kTemporarySuffix.size() - 17;
    temporary += name.substr(0, kept);
    temporary += digest;
  }
  temporary += kTemporarySuffix;
  return temporary;
}

bool IsTemporaryPath(const std::string& path) {
  const std::string_view name = LastName(path);
  return name.size() > kTemporaryPrefix.size() + kTemporarySuffix.size() && name.starts_with(kTemporaryPrefix) &&
         name.ends_with(kTemporarySuffix);
}

}  // namespace kolvento
