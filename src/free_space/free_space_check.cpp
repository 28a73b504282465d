/*
 * Decides before a run whether its output fits in the free space of the directory that takes it,
 * and words the refusal if not. The overload for run settings finds the directory, estimates the
 * size and passes both to the overload for planned files, which compares and formats. An empty
 * result means go ahead, also where the question cannot be answered.
 */
#include "free_space/free_space_check.h"

#include <filesystem>

#include "l10n/messages.h"
#include "platform/path_names.h"

namespace kolvento {
namespace {

// The estimated size, the directory, its free space.
constexpr const char* kNoRoomForFile = N_("the file does not fit: it needs about %s, and %s has %s free");
// Takes the same three arguments in the same order as the message for one file, since one call
// formats either.
constexpr const char* kNoRoomForFiles = N_("the files do not fit: they need about %s, and %s has %s free");

}  // namespace

std::string ReadableSize(std::uint64_t bytes) {
  const auto value = static_cast<double>(bytes);
  if (value >= 1e12) return FormatMessage("%.1f TB", value / 1e12);
  if (value >= 1e9) return FormatMessage("%.1f GB", value / 1e9);
  if (value >= 1e6) return FormatMessage("%.1f MB", value / 1e6);
  return FormatMessage("%.1f kB", value / 1e3);
}

std::optional<std::string> RefuseWithoutRoom(const PlannedFiles& planned, FileSystem& file_system) {
  const std::optional<std::uint64_t> free = file_system.FreeSpace(planned.directory);
  // Output of exactly the free size still fits.
  if (!free || planned.bytes <= *free) return std::nullopt;
  return FormatMessage(Tr(planned.files == 1 ? kNoRoomForFile : kNoRoomForFiles), ReadableSize(planned.bytes).c_str(),
                       planned.directory.c_str(), ReadableSize(*free).c_str());
}

std::optional<std::string> DirectoryTakingRoom(const std::string& path, FileSystem& file_system) {
  const IdentifiedFile existing = file_system.Identify(path, Links::kFollow);
  // A name that cannot be identified, such as a file not made yet, goes on to its parent
  // directory.
  if (existing.status.ok() && existing.identity.type != FileType::kRegular &&
      existing.identity.type != FileType::kDirectory) {
    return std::nullopt;
  }
  // "corpus/" names the directory corpus, in the current one.
  const std::string_view name = WithoutTrailingSeparators(path);
  // "out/x.XR6" gives "out"; a bare "x.XR6" has an empty parent, which stands for the current
  // directory.
  const std::filesystem::path parent = FilesystemPath(name).parent_path();
  // A whole string moved in: g++ 12 warns falsely (-Wrestrict) on assigning "." here.
  return parent.empty() ? std::string(".") : Utf8Path(parent);
}

std::optional<std::string> RefuseWithoutRoom(const RunSettings& settings, FileSystem& file_system) {
  if (settings.to_standard_output) return std::nullopt;
  std::optional<std::string> directory = settings.directory;
  // An output path takes precedence over the directory setting.
  if (!settings.output_path.empty()) directory = DirectoryTakingRoom(settings.output_path, file_system);
  if (!directory) return std::nullopt;
  return RefuseWithoutRoom(PlannedFiles{*directory, EstimatedFileSize(settings)}, file_system);
}

}  // namespace kolvento
