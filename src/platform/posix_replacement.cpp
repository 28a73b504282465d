// A new file under a temporary name beside its final name, renamed over the
// final name only once it is whole. The temporary name is fixed for a final
// name, and its lock is what keeps two writers of one name apart.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/gathered_writes.h"
#include "platform/posix_files.h"

namespace kolvento::posix {
namespace {

class PosixReplacement final : public OutputFile {
 public:
  PosixReplacement(int fd, std::string temporary_path, std::string final_path)
      : fd_(fd),
        temporary_path_(std::move(temporary_path)),
        final_path_(std::move(final_path)),
        writes_(fd, temporary_path_) {}
  PosixReplacement(const PosixReplacement&) = delete;
  PosixReplacement& operator=(const PosixReplacement&) = delete;
  ~PosixReplacement() override { Discard(); }

  Status Write(std::span<const std::uint8_t> bytes) override { return writes_.Write(bytes); }

  Status Close() override {
    if (Status flushed = writes_.Flush(); !flushed.ok()) return Fail(std::move(flushed));
    // close() may report a delayed write error (NFS, quota) and then the file
    // is not whole; it must still be removed under the lock, so the lock is
    // held through a second descriptor until the file has its final name.
    const int lock = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (lock < 0) return Fail(ErrnoError(N_("cannot duplicate the descriptor of %s"), temporary_path_, errno));
    const int fd = std::exchange(fd_, lock);
    if (::close(fd) != 0 && errno != EINTR) return Fail(ErrnoError(N_("cannot close %s"), temporary_path_, errno));
    if (::rename(temporary_path_.c_str(), final_path_.c_str()) != 0) {
      return Fail(
          Status::Error(FormatMessage(Tr("cannot rename %s to %s"), temporary_path_.c_str(), final_path_.c_str()) +
                        ": " + std::strerror(errno)));
    }
    ::close(std::exchange(fd_, -1));
    return Status::Ok();
  }

  void Discard() override {
    writes_.Drop();
    if (fd_ < 0) return;
    ::unlink(temporary_path_.c_str());
    ::close(std::exchange(fd_, -1));
  }

 private:
  Status Fail(Status status) {
    Discard();
    return status;
  }

  int fd_;
  std::string temporary_path_;
  std::string final_path_;
  GatheredWrites writes_;  // what is written, on its way to fd_
};

// A link to one of this process's standard streams (/dev/stdout and the
// like) belongs to the system, not to the user who named it.
bool LinksToAStandardStream(const std::string& final_path) {
  struct stat target {};
  if (::stat(final_path.c_str(), &target) != 0) return false;
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && stream.st_dev == target.st_dev && stream.st_ino == target.st_ino) return true;
  }
  return false;
}

// What stands at the final name that must not be replaced: a directory; an
// existing file the user may not write, even though the directory would allow
// the rename; a link to a standard stream.
Status RefuseFinalName(const std::string& final_path) {
  struct stat info {};
  if (::lstat(final_path.c_str(), &info) != 0) return Status::Ok();
  if (S_ISDIR(info.st_mode)) return ErrnoError(N_("cannot open %s"), final_path, EISDIR);
  if (S_ISREG(info.st_mode) && ::access(final_path.c_str(), W_OK) != 0)
    return ErrnoError(N_("cannot open %s"), final_path, errno);
  if (S_ISLNK(info.st_mode) && LinksToAStandardStream(final_path)) {
    return Status::Error(
        FormatMessage(Tr("%s is a standard stream: it can be written to, not replaced"), final_path.c_str()));
  }
  return Status::Ok();
}

}  // namespace

CreatedFile CreateReplacement(const std::string& final_path) {
  if (Status refused = RefuseFinalName(final_path); !refused.ok()) return {nullptr, refused};
  const std::string temporary_path = TemporaryPathFor(final_path);
  // Another writer may remove the temporary file between our open() and
  // flock(): then the lock is on an orphan. Check that the locked file is
  // still the one at the name, and try again with the new one if not.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // O_NONBLOCK: something other than a file planted at the name must not
    // hold us up when opened; a regular file ignores it.
    const int fd = ::open(temporary_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return {nullptr, ErrnoError(N_("cannot open %s"), temporary_path, errno)};
    const auto fail = [&](Status status) -> CreatedFile {
      ::close(fd);
      return {nullptr, std::move(status)};
    };
    struct stat locked {};
    if (::fstat(fd, &locked) != 0) return fail(ErrnoError(N_("cannot read the status of %s"), temporary_path, errno));
    if (!S_ISREG(locked.st_mode))
      return fail(Status::Error(FormatMessage(Tr("%s is not a regular file"), temporary_path.c_str())));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK)
        return fail(Status::Error(FormatMessage(Tr("%s is being written by another run"), final_path.c_str())));
      return fail(ErrnoError(N_("cannot lock %s"), temporary_path, errno));
    }
    struct stat named {};
    if (::lstat(temporary_path.c_str(), &named) != 0 || named.st_ino != locked.st_ino ||
        named.st_dev != locked.st_dev) {
      ::close(fd);
      continue;
    }
    // What is there is a leftover of a run that was killed: it starts afresh.
    if (::ftruncate(fd, 0) != 0) return fail(ErrnoError(N_("cannot empty %s"), temporary_path, errno));
    return {std::make_unique<PosixReplacement>(fd, temporary_path, final_path), Status::Ok()};
  }
  return {nullptr, Status::Error(FormatMessage(Tr("%s keeps being replaced by another run"), temporary_path.c_str()))};
}

}  // namespace kolvento::posix
