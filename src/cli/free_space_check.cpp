#include "cli/free_space_check.h"

#include <filesystem>

#include "cli/cli_texts.h"

namespace kolvento::cli {

std::string ReadableSize(std::uint64_t bytes) {
  const auto value = static_cast<double>(bytes);
  if (value >= 1e9) return FormatMessage("%.1f GB", value / 1e9);
  if (value >= 1e6) return FormatMessage("%.1f MB", value / 1e6);
  return FormatMessage("%.1f kB", value / 1e3);
}

std::optional<std::string> RefuseWithoutRoom(const RunSettings& settings, FileSystem& file_system) {
  if (settings.to_standard_output) return std::nullopt;
  std::string directory = settings.directory;
  if (!settings.output_path.empty()) {
    // A pipe or a device (/dev/null) is written to as it is: the room of
    // the file system that holds its name is not where the bytes go.
    const IdentifiedFile existing = file_system.Identify(settings.output_path, Links::kFollow);
    if (existing.status.ok() && existing.identity.type != FileType::kRegular) return std::nullopt;
    const std::filesystem::path parent = std::filesystem::path(settings.output_path).parent_path();
    // A whole string moved in: g++ 12 warns falsely (-Wrestrict) on assigning "." here.
    directory = parent.empty() ? std::string(".") : parent.string();
  }
  const std::optional<std::uint64_t> free = file_system.FreeSpace(directory);
  if (!free) return std::nullopt;
  const std::uint64_t needed = EstimatedFileSize(settings);
  if (needed <= *free) return std::nullopt;
  return texts::Fill(texts::kNoRoom, ReadableSize(needed).c_str(), directory.c_str(), ReadableSize(*free).c_str());
}

}  // namespace kolvento::cli
