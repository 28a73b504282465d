#include "platform/input_files.h"
#include "platform/path_names.h"

#include <mutex>
#include <vector>

namespace kolvento {
namespace {

struct DeclaredInput {
  std::string name;
  FileIdentity identity;
};

std::mutex g_mutex;
std::vector<DeclaredInput>& Declared() {
  static std::vector<DeclaredInput> declared;
  return declared;
}

bool AnyDeclared() {
  const std::lock_guard lock(g_mutex);
  return !Declared().empty();
}

}  // namespace

void DeclareInput(FileSystem& file_system, const std::string& path) {
  const IdentifiedFile input = path == "-" ? file_system.IdentifyStandardStream(StandardStream::kInput)
                                           : file_system.Identify(path, Links::kFollow);
  if (!input.status.ok()) return;
  const std::lock_guard lock(g_mutex);
  Declared().push_back({path == "-" ? "(stdin)" : path, input.identity});
}

std::optional<std::string> InputThatIs(const FileIdentity& identity) {
  // A pipe or a terminal can be read from and written to at once without
  // either losing anything; only a stored file can be overwritten.
  if (identity.type != FileType::kRegular) return std::nullopt;
  const std::lock_guard lock(g_mutex);
  for (const DeclaredInput& input : Declared()) {
    if (input.identity.SameFileAs(identity)) return input.name;
  }
  return std::nullopt;
}

std::optional<std::string> InputUnder(FileSystem& file_system, const std::string& directory) {
  if (!AnyDeclared()) return std::nullopt;
  // One that cannot be listed is refused on its own before it is replaced.
  const ListedDirectory listed = file_system.ListDirectory(directory);
  for (const DirectoryEntry& entry : listed.entries) {
    const std::string path = PathInDirectory(directory, entry.name);
    if (entry.type == FileType::kDirectory) {
      if (auto input = InputUnder(file_system, path)) return input;
    } else if (entry.type == FileType::kRegular) {
      const IdentifiedFile file = file_system.Identify(path, Links::kNoFollow);
      if (!file.status.ok()) continue;
      if (auto input = InputThatIs(file.identity)) return input;
    }
  }
  return std::nullopt;
}

void ForgetInputs() {
  const std::lock_guard lock(g_mutex);
  Declared().clear();
}

}  // namespace kolvento
