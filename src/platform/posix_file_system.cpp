#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"

namespace kolvento {
namespace {

class PosixOutputFile final : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Status Write(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return ErrnoError("write", path_, errno);
      }
      if (written == 0) return Status::Error("write " + path_ + ": nothing written");
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return Status::Ok();
  }

  Status Close() override {
    const int fd = fd_;
    fd_ = -1;
    // close() may report a delayed write error (NFS, quota); it must not be lost.
    if (::close(fd) != 0 && errno != EINTR) return ErrnoError("close", path_, errno);
    return Status::Ok();
  }

  void Discard() override {
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  std::string path_;
};

class RealFileSystem final : public FileSystem {
 public:
  CreatedFile CreateExclusive(const std::string& path) override {
    // Another run may unlink the file between our open() and flock(): then we
    // hold the lock on an orphan. Check that the locked file is still the one
    // at `path`, and try again with the new one if not.
    for (int attempt = 0; attempt < 8; ++attempt) {
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) return {nullptr, ErrnoError("open", path, errno)};
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return {nullptr, Status::Error(path + " is in use by another run")};
        return {nullptr, ErrnoError("lock", path, error)};
      }
      struct stat locked {};
      struct stat named {};
      if (::fstat(fd, &locked) != 0) {
        const int error = errno;
        ::close(fd);
        return {nullptr, ErrnoError("stat", path, error)};
      }
      if (::stat(path.c_str(), &named) != 0 || named.st_ino != locked.st_ino || named.st_dev != locked.st_dev) {
        ::close(fd);
        continue;
      }
      if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return {nullptr, ErrnoError("truncate", path, error)};
      }
      return {std::make_unique<PosixOutputFile>(fd, path), Status::Ok()};
    }
    return {nullptr, Status::Error(path + " keeps being replaced by another run")};
  }
};

}  // namespace

FileSystem& PosixFileSystem() {
  static RealFileSystem file_system;
  return file_system;
}

}  // namespace kolvento
