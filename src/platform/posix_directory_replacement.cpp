// A directory of outputs built whole under a temporary name beside the one it
// replaces, then exchanged with it in one step, so that whoever looks at the
// final name sees the old directory or the new whole one, never a mixture.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "platform/input_files.h"
#include "platform/live_temporaries.h"
#include "platform/posix_files.h"
#include "platform/stop_signals.h"

namespace kolvento::posix {
namespace {

namespace fs = std::filesystem;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

class PosixDirectoryReplacement final : public DirectoryOutput, public LiveTemporary {
 public:
  PosixDirectoryReplacement(int lock, std::string temporary_path, std::string final_path)
      : lock_(lock), temporary_path_(std::move(temporary_path)), final_path_(std::move(final_path)) {
    RegisterLiveTemporary(*this);
  }
  PosixDirectoryReplacement(const PosixDirectoryReplacement&) = delete;
  PosixDirectoryReplacement& operator=(const PosixDirectoryReplacement&) = delete;
  ~PosixDirectoryReplacement() override { Discard(); }

  const std::string& path() const override { return temporary_path_; }

  Status Publish() override {
    if (lock_ < 0) return Status::Error(FormatMessage(Tr("cannot create %s"), final_path_.c_str()));
    if (!MayPublish()) {
      Discard();
      return Status::Stopped();
    }
    if (!StillAtTemporaryName()) {
      Discard();
      return Status::Error(FormatMessage(Tr("cannot create %s: its temporary directory %s was removed or replaced by "
                                            "someone else while it was written"),
                                         final_path_.c_str(), temporary_path_.c_str()));
    }
    struct stat existing {};
    const bool exchange = ::lstat(final_path_.c_str(), &existing) == 0;
    const unsigned flags = exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, temporary_path_.c_str(), AT_FDCWD, final_path_.c_str(), flags) != 0) {
      const int error = errno;
      Discard();
      return ErrnoError(N_("cannot create %s"), final_path_, error);
    }
    UnregisterLiveTemporary(*this);
    ::close(std::exchange(lock_, -1));
    // The old directory is at the temporary name now; nothing refers to it.
    if (exchange) RemoveTree(temporary_path_);
    return Status::Ok();
  }

  void Discard() override {
    if (lock_ < 0) return;
    UnregisterLiveTemporary(*this);
    if (StillAtTemporaryName()) RemoveTree(temporary_path_);
    ::close(std::exchange(lock_, -1));
  }

 private:
  bool StillAtTemporaryName() const {
    struct stat held {};
    struct stat named {};
    return ::fstat(lock_, &held) == 0 && ::lstat(temporary_path_.c_str(), &named) == 0 && SameFile(held, named);
  }

  int lock_;
  std::string temporary_path_;
  std::string final_path_;
};

CreatedDirectory Refused(std::string message) { return {nullptr, Status::Error(std::move(message)), true}; }

// The value of `field` in each line of an index file ("file":"name"). A
// value that needs escapes other than \" and \\ is kept as it is written, and
// then names no file: the directory is left alone rather than guessed at.
std::set<std::string> NamesInIndex(const std::string& index_path, const std::string& field) {
  std::set<std::string> names;
  std::ifstream index(index_path, std::ios::binary);
  const std::string key = "\"" + field + "\":\"";
  for (std::string line; std::getline(index, line);) {
    const std::size_t start = line.find(key);
    if (start == std::string::npos) continue;
    std::string name;
    for (std::size_t i = start + key.size(); i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
      name += line[i];
    }
    names.insert(name);
  }
  return names;
}

// An existing directory at the final name is replaced only when all it holds
// is an earlier output of the same kind; anything else may be the user's.
CreatedDirectory RefuseExisting(const std::string& final_path, const EarlierOutput& earlier) {
  struct stat info {};
  if (::lstat(final_path.c_str(), &info) != 0) return {nullptr, Status::Ok()};
  if (!S_ISDIR(info.st_mode)) return Refused(FormatMessage(Tr("%s exists and is not a directory"), final_path.c_str()));
  if (const auto input = InputUnder(final_path)) {
    return Refused(
        FormatMessage(Tr("%s holds the input %s, and would be replaced with it"), final_path.c_str(), input->c_str()));
  }
  const fs::path directory(final_path);
  std::set<std::string> indexed;
  // An index may name its files by their absolute paths, which hold this
  // very directory's; a file anywhere else is not one of its own.
  std::error_code absolute_error;
  const fs::path absolute_directory = fs::absolute(directory, absolute_error).lexically_normal();
  for (const std::string& name : NamesInIndex((directory / earlier.index_name).string(), earlier.index_field)) {
    const fs::path named(name);
    if (!named.is_absolute()) {
      indexed.insert(name);
    } else if (!absolute_error && (named.parent_path() / "") == (absolute_directory / "")) {
      indexed.insert(named.filename().string());
    }
  }
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    const bool known =
        name == earlier.index_name || indexed.contains(name) ||
        std::find(earlier.other_names.begin(), earlier.other_names.end(), name) != earlier.other_names.end();
    if (!known || !entry.is_regular_file(error) || entry.is_symlink(error)) {
      return Refused(FormatMessage(Tr("%s holds %s, which is not part of an earlier output of this kind; nothing in "
                                      "it was touched (choose another directory, or empty this one)"),
                                   final_path.c_str(), name.c_str()));
    }
  }
  if (error) return {nullptr, ErrnoError(N_("cannot create %s"), final_path, error.value())};
  return {nullptr, Status::Ok()};
}

}  // namespace

CreatedDirectory CreateDirectoryReplacement(const std::string& final_path, const EarlierOutput& earlier) {
  if (IsTemporaryPath(final_path)) {
    return Refused(
        FormatMessage(Tr("%s has the form of a temporary file's name, which is never an output"), final_path.c_str()));
  }
  if (CreatedDirectory refused = RefuseExisting(final_path, earlier); !refused.status.ok()) return refused;
  std::string trimmed = final_path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string temporary_path = TemporaryPathFor(trimmed);
  if (::mkdir(temporary_path.c_str(), 0777) != 0 && errno != EEXIST)
    return {nullptr, ErrnoError(N_("cannot create %s"), final_path, errno)};
  const int lock = ::open(temporary_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (lock < 0) {
    return {nullptr, Status::Error(FormatMessage(
                         Tr("cannot create %s: %s is in the way and is not a leftover of an earlier run (remove it)"),
                         final_path.c_str(), temporary_path.c_str()))};
  }
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(lock);
    if (error == EWOULDBLOCK)
      return {nullptr, Status::Error(FormatMessage(Tr("%s is being written by another run"), final_path.c_str()))};
    return {nullptr, ErrnoError(N_("cannot create %s"), final_path, error)};
  }
  if (const auto input = InputUnder(temporary_path)) {
    ::close(lock);
    return Refused(FormatMessage(Tr("cannot create %s: its temporary name %s holds the input %s"), final_path.c_str(),
                                 temporary_path.c_str(), input->c_str()));
  }
  // A leftover of a killed run starts afresh.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(temporary_path, error)) {
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
  return {
      std::make_unique<PosixDirectoryReplacement>(lock, temporary_path, trimmed == final_path ? final_path : trimmed),
      Status::Ok()};
}

}  // namespace kolvento::posix
