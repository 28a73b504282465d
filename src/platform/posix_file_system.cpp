#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_files.h"
#include "platform/stop_signals.h"

namespace kolvento {
namespace {

IdentifiedFile Identified(int result, const struct stat& info, const std::string& name) {
  if (result != 0) return {{}, ErrnoError(N_("cannot read the status of %s"), name, errno)};
  return {posix::IdentityOf(info), Status::Ok()};
}

// Whether the character device at `path` is a terminal. Opening it for
// reading, without waiting and without making it ours, is harmless.
bool IsTerminal(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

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

  std::unique_ptr<InputFile> ReadDescriptor(int fd, std::string name) override {
    return posix::DescriptorInput(fd, std::move(name), false);
  }

  CreatedFile CreateReplacement(const std::string& final_path) override { return posix::CreateReplacement(final_path); }
  CreatedDirectory CreateDirectoryReplacement(const std::string& final_path, const EarlierOutput& earlier) override {
    return posix::CreateDirectoryReplacement(final_path, earlier);
  }

  std::unique_ptr<OutputFile> WriteDescriptor(int fd, std::string name) override {
    return posix::DescriptorOutput(fd, std::move(name), false);
  }
  std::unique_ptr<OutputFile> WriteStream(int fd, std::string name) override {
    return posix::GatheredDescriptorOutput(fd, std::move(name), false);
  }

  CreatedFile OpenForWriting(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {nullptr, ErrnoError(N_("cannot open %s"), path, errno)};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISREG(info.st_mode)) {
      const int error = errno;
      ::close(fd);
      if (S_ISREG(info.st_mode))
        return {nullptr,
                Status::Error(FormatMessage(Tr("%s is a regular file: it is replaced, not written to"), path.c_str()))};
      return {nullptr, ErrnoError(N_("cannot read the status of %s"), path, error)};
    }
    // A pipe, a FIFO or a device takes the data in large pieces, as a file
    // does; a terminal, where a person reads as it comes, line by line.
    if (::isatty(fd) == 1) return {posix::DescriptorOutput(fd, path, true), Status::Ok()};
    return {posix::GatheredDescriptorOutput(fd, path, true), Status::Ok()};
  }

  Status MakeDirectory(const std::string& path) override {
    if (::mkdir(path.c_str(), 0777) == 0) return Status::Ok();
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return Status::Ok();
    return ErrnoError(N_("cannot create the directory %s"), path, error);
  }

  Status Remove(const std::string& path) override {
    if (::unlink(path.c_str()) == 0) return Status::Ok();
    return ErrnoError(N_("cannot remove %s"), path, errno);
  }

  std::optional<std::uint64_t> FreeSpace(const std::string& directory) override {
    struct statvfs info {};
    if (::statvfs(directory.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
  }

  IdentifiedFile Identify(const std::string& path) override {
    struct stat info {};
    IdentifiedFile identified = Identified(::stat(path.c_str(), &info), info, path);
    if (identified.status.ok() && identified.identity.type == FileType::kCharacterDevice)
      identified.identity.terminal = IsTerminal(path);
    return identified;
  }

  IdentifiedFile IdentifyDescriptor(int fd) override {
    struct stat info {};
    IdentifiedFile identified = Identified(::fstat(fd, &info), info, "descriptor " + std::to_string(fd));
    if (identified.status.ok()) identified.identity.terminal = ::isatty(fd) == 1;
    return identified;
  }
};

}  // namespace

namespace posix {

FileIdentity IdentityOf(const struct stat& info) {
  FileType type = FileType::kOther;
  if (S_ISREG(info.st_mode)) type = FileType::kRegular;
  if (S_ISDIR(info.st_mode)) type = FileType::kDirectory;
  if (S_ISLNK(info.st_mode)) type = FileType::kSymbolicLink;
  if (S_ISFIFO(info.st_mode)) type = FileType::kFifo;
  if (S_ISCHR(info.st_mode)) type = FileType::kCharacterDevice;
  if (S_ISBLK(info.st_mode)) type = FileType::kBlockDevice;
  if (S_ISSOCK(info.st_mode)) type = FileType::kSocket;
  return {.device = static_cast<std::uint64_t>(info.st_dev),
          .inode = static_cast<std::uint64_t>(info.st_ino),
          .type = type,
          .size = type == FileType::kRegular ? static_cast<std::uint64_t>(info.st_size) : 0};
}

}  // namespace posix

FileSystem& PosixFileSystem() {
  static RealFileSystem file_system;
  return file_system;
}

}  // namespace kolvento
