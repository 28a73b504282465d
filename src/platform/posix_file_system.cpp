// The seam through POSIX calls (Linux: renameat2 for a directory's exchange).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/posix_files.h"
#include "platform/stop_signals.h"

namespace kolvento {
namespace {

// Whether the character device at `path` is a terminal. Opening it for
// reading, without waiting and without making it ours, is harmless.
bool IsTerminal(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

// A directory held open, for its identity and its lock.
class PosixDirectory final : public HeldFile {
 public:
  PosixDirectory(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  PosixDirectory(const PosixDirectory&) = delete;
  PosixDirectory& operator=(const PosixDirectory&) = delete;
  ~PosixDirectory() override { ::close(fd_); }

  IdentifiedFile Identify() const override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return {{}, ErrnoError(N_("cannot read the status of %s"), name_, errno)};
    return {posix::IdentityOf(info)};
  }
  LockAttempt TryLock() override { return posix::LockDescriptor(fd_, name_); }

 private:
  int fd_;
  std::string name_;
};

class RealFileSystem final : public FileSystem {
 public:
  OpenedInput OpenForReading(const std::string& path) override {
    // The open of a FIFO waits for a writer; a stop before or during it is a
    // stop, not a file that cannot be opened.
    if (StopSignal() != 0) return {nullptr, Status::Stopped()};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == EINTR && StopSignal() != 0) return {nullptr, Status::Stopped()};
    if (fd < 0) return {nullptr, ErrnoError(N_("cannot open %s"), path, errno)};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      const int error = errno;
      ::close(fd);
      return {nullptr, ErrnoError(N_("cannot read the status of %s"), path, error)};
    }
    if (S_ISDIR(info.st_mode)) {
      ::close(fd);
      return {nullptr, ErrnoError(N_("cannot open %s"), path, EISDIR)};
    }
    // The file is read once, front to back: let the kernel read ahead.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {posix::DescriptorInput(fd, path, true), Status::Ok()};
  }

  std::unique_ptr<InputFile> ReadStandardInput() override {
    return posix::DescriptorInput(STDIN_FILENO, StandardStreamName(StandardStream::kInput), false);
  }

  std::unique_ptr<WritableFile> WriteStandardStream(StandardStream stream, Pace pace,
                                                    const std::string& name) override {
    return posix::DescriptorFile(StandardStreamNumber(stream), name, posix::Held::kBorrowed, pace);
  }

  OpenedFile OpenForWriting(const std::string& path, Opening opening, const std::string& name) override {
    if (opening == Opening::kMadeOrFound) {
      // O_NONBLOCK: something other than a file planted at the name must not
      // hold us up when opened; a regular file ignores it.
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
      if (fd < 0) return {nullptr, ErrnoError(N_("cannot create %s"), name, errno)};
      return {posix::DescriptorFile(fd, name, posix::Held::kMade, Pace::kGathered)};
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {nullptr, ErrnoError(N_("cannot open %s"), name, errno)};
    // A pipe, a FIFO or a device takes the data in large pieces, as a file
    // does; a terminal, where a person reads as it comes, line by line.
    const Pace pace = ::isatty(fd) == 1 ? Pace::kAsWritten : Pace::kGathered;
    return {posix::DescriptorFile(fd, name, posix::Held::kOpenedExisting, pace)};
  }

  Status Rename(const std::string& from, const std::string& to, const std::string& name) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return ErrnoError(N_("cannot create %s"), name, errno);
    return Status::Ok();
  }

  OpenedDirectory MakeDirectory(const std::string& path, const std::string& name) override {
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      return {nullptr, ErrnoError(N_("cannot create %s"), name, errno)};
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {nullptr, ErrnoError(N_("cannot create %s"), name, errno)};
    return {std::make_unique<PosixDirectory>(fd, name)};
  }

  Status PublishDirectory(const std::string& from, const std::string& to, DirectoryPublish how,
                          const std::string& name) override {
    const unsigned flags = how == DirectoryPublish::kExchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) != 0) {
      return ErrnoError(N_("cannot create %s"), name, errno);
    }
    return Status::Ok();
  }

  // renameat2 exchanges the two names in one step: a kill leaves the old
  // directory or the new one at the final name, and the other at the
  // temporary name, which the next run takes over as a leftover.
  Status RecoverDirectoryPublish(const std::string& /*from*/, const std::string& /*to*/) override {
    return Status::Ok();
  }

  ListedDirectory ListDirectory(const std::string& path) override {
    ListedDirectory listed;
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr) {
      listed.status = ErrnoError(N_("cannot read %s"), path, errno);
      return listed;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat info {};
      std::string entry_path = path;
      if (!entry_path.ends_with('/')) entry_path += '/';
      entry_path += name;
      const FileType type = ::lstat(entry_path.c_str(), &info) == 0 ? posix::IdentityOf(info).type : FileType::kOther;
      listed.entries.push_back({name, type});
      errno = 0;
    }
    if (errno != 0) listed.status = ErrnoError(N_("cannot read %s"), path, errno);
    ::closedir(directory);
    return listed;
  }

  Status Remove(const std::string& path) override {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      std::error_code error;
      std::filesystem::remove_all(path, error);
      if (error) return ErrnoError(N_("cannot remove %s"), path, error.value());
      return Status::Ok();
    }
    if (::unlink(path.c_str()) == 0) return Status::Ok();
    return ErrnoError(N_("cannot remove %s"), path, errno);
  }

  IdentifiedFile Identify(const std::string& path, Links links) override {
    struct stat info {};
    const int result = links == Links::kFollow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0) return {{}, ErrnoError(N_("cannot read the status of %s"), path, errno)};
    IdentifiedFile identified{posix::IdentityOf(info)};
    FileIdentity& identity = identified.identity;
    if (identity.type == FileType::kCharacterDevice) identity.terminal = IsTerminal(path);
    if (identity.type == FileType::kRegular && ::access(path.c_str(), W_OK) != 0) {
      identity.write_denied = std::strerror(errno);
    }
    return identified;
  }

  IdentifiedFile IdentifyStandardStream(StandardStream stream) override {
    const int fd = StandardStreamNumber(stream);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
      return {{}, ErrnoError(N_("cannot read the status of %s"), StandardStreamName(stream), errno)};
    IdentifiedFile identified{posix::IdentityOf(info)};
    identified.identity.terminal = ::isatty(fd) == 1;
    return identified;
  }

  std::optional<std::uint64_t> FreeSpace(const std::string& directory) override {
    struct statvfs info {};
    if (::statvfs(directory.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static RealFileSystem file_system;
  return file_system;
}

}  // namespace kolvento
