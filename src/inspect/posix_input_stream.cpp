#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "inspect/input_stream.h"

namespace kolvento {
namespace {

class PosixInputStream final : public InputStream {
 public:
  PosixInputStream(int fd, std::string path, bool owns_fd) : fd_(fd), path_(std::move(path)), owns_fd_(owns_fd) {}
  PosixInputStream(const PosixInputStream&) = delete;
  PosixInputStream& operator=(const PosixInputStream&) = delete;
  ~PosixInputStream() override {
    if (owns_fd_) ::close(fd_);
  }

  ReadResult Read(std::span<std::uint8_t> buffer) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
      if (got >= 0) return {static_cast<std::size_t>(got), Status::Ok()};
      if (errno != EINTR) return {0, ErrnoError("read", path_, errno)};
    }
  }

 private:
  int fd_;
  std::string path_;
  bool owns_fd_;
};

}  // namespace

OpenedInput OpenInputFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {nullptr, ErrnoError("open", path, errno)};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return {nullptr, ErrnoError("stat", path, error)};
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return {nullptr, ErrnoError("open", path, EISDIR)};
  }
  // The file is read once, front to back: let the kernel read ahead and drop
  // what has been read, so inspecting a large file does not crowd the cache.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return {std::make_unique<PosixInputStream>(fd, path, true), Status::Ok()};
}

std::unique_ptr<InputStream> StandardInputStream() {
  return std::make_unique<PosixInputStream>(STDIN_FILENO, "(stdin)", false);
}

}  // namespace kolvento
