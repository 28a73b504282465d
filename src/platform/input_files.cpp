#include "platform/input_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/posix_files.h"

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

}  // namespace

void DeclareInput(FileSystem& file_system, const std::string& path) {
  const IdentifiedFile input =
      path == "-" ? file_system.IdentifyDescriptor(kStandardInput) : file_system.Identify(path);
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

std::optional<std::string> InputUnder(const std::string& directory) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied, error);
  if (error) return std::nullopt;
  for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0) continue;
    if (auto input = InputThatIs(posix::IdentityOf(info))) return input;
  }
  return std::nullopt;
}

void ForgetInputs() {
  const std::lock_guard lock(g_mutex);
  Declared().clear();
}

}  // namespace kolvento
