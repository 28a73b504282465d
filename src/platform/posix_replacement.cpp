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
#include "platform/input_files.h"
#include "platform/live_temporaries.h"
#include "platform/posix_files.h"
#include "platform/stop_signals.h"

namespace kolvento::posix {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

class PosixReplacement final : public OutputFile, public LiveTemporary {
 public:
  PosixReplacement(int fd, std::string temporary_path, std::string final_path)
      : fd_(fd),
        temporary_path_(std::move(temporary_path)),
        final_path_(std::move(final_path)),
        writes_(fd, final_path_) {
    RegisterLiveTemporary(*this);
  }
  PosixReplacement(const PosixReplacement&) = delete;
  PosixReplacement& operator=(const PosixReplacement&) = delete;
  ~PosixReplacement() override { Discard(); }

  Status Write(std::span<const std::uint8_t> bytes) override {
    if (completed_) return Status::Error(FormatMessage(Tr("cannot write %s"), final_path_.c_str()));
    // Every tool's writes come here, so a stop is seen between any two of
    // them, whether or not the tool looks for it itself.
    if (StopSignal() != 0) return Status::Stopped();
    return writes_.Write(bytes);
  }

  Status Complete() override {
    if (completed_) return Status::Ok();
    if (fd_ < 0) return Status::Error(FormatMessage(Tr("cannot write %s"), final_path_.c_str()));
    if (Status flushed = writes_.Flush(); !flushed.ok()) return Fail(std::move(flushed));
    // close() may report a delayed write error (NFS, quota) and then the file
    // is not whole; it must still be removed under the lock, so the lock is
    // held through a second descriptor until the file has its final name.
    const int lock = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (lock < 0) return Fail(ErrnoError(N_("cannot write %s"), final_path_, errno));
    const int fd = std::exchange(fd_, lock);
    if (::close(fd) != 0 && errno != EINTR) return Fail(ErrnoError(N_("cannot write %s"), final_path_, errno));
    if (Status held = StillAtTemporaryName(); !held.ok()) return Fail(std::move(held));
    completed_ = true;
    return Status::Ok();
  }

  Status Close() override {
    if (Status completed = Complete(); !completed.ok()) return completed;
    if (!MayPublish()) return Fail(Status::Stopped());
    // Checked once more just before the rename: whatever stands at the
    // temporary name now would take the final name.
    if (Status held = StillAtTemporaryName(); !held.ok()) return Fail(std::move(held));
    if (::rename(temporary_path_.c_str(), final_path_.c_str()) != 0)
      return Fail(ErrnoError(N_("cannot create %s"), final_path_, errno));
    UnregisterLiveTemporary(*this);
    ::close(std::exchange(fd_, -1));
    return Status::Ok();
  }

  void Discard() override {
    writes_.Drop();
    if (fd_ < 0) return;
    UnregisterLiveTemporary(*this);
    // Only the file this run created and still holds locked is removed: one
    // that another run has put at the name since is that run's.
    if (StillAtTemporaryName().ok()) ::unlink(temporary_path_.c_str());
    ::close(std::exchange(fd_, -1));
  }

 private:
  // The temporary name must still stand for the file this run holds locked;
  // someone may have removed it and another run made a new one there.
  Status StillAtTemporaryName() const {
    struct stat held {};
    struct stat named {};
    if (::fstat(fd_, &held) == 0 && ::lstat(temporary_path_.c_str(), &named) == 0 && SameFile(held, named))
      return Status::Ok();
    return Status::Error(FormatMessage(
        Tr("cannot create %s: its temporary file %s was removed or replaced by someone else while it was written"),
        final_path_.c_str(), temporary_path_.c_str()));
  }

  Status Fail(Status status) {
    Discard();
    return status;
  }

  int fd_;
  std::string temporary_path_;
  std::string final_path_;
  GatheredWrites writes_;  // what is written, on its way to fd_
  bool completed_ = false;
};

// A link to one of this process's standard streams (/dev/stdout and the
// like) belongs to the system, not to the user who named it.
bool LinksToAStandardStream(const std::string& final_path) {
  struct stat target {};
  if (::stat(final_path.c_str(), &target) != 0) return false;
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && SameFile(stream, target)) return true;
  }
  return false;
}

CreatedFile Refused(std::string message) { return {nullptr, Status::Error(std::move(message)), true}; }

// What stands at the final name that must not be replaced: a directory; an
// existing file the user may not write, even though the directory would allow
// the rename; a link to a standard stream; an input of the program; a name
// of the temporary form, which a later run would take for its leftover.
CreatedFile RefuseFinalName(const std::string& final_path) {
  if (IsTemporaryPath(final_path)) {
    return Refused(
        FormatMessage(Tr("%s has the form of a temporary file's name, which is never an output"), final_path.c_str()));
  }
  struct stat info {};
  if (::lstat(final_path.c_str(), &info) != 0) return {nullptr, Status::Ok()};
  if (S_ISDIR(info.st_mode)) return {nullptr, ErrnoError(N_("cannot create %s"), final_path, EISDIR)};
  if (S_ISREG(info.st_mode) && ::access(final_path.c_str(), W_OK) != 0)
    return {nullptr, ErrnoError(N_("cannot create %s"), final_path, errno)};
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    // A device or a pipe renamed over would be lost, and as root that takes
    // the device with it.
    return Refused(FormatMessage(Tr("%s is not a regular file, and only a file is replaced"), final_path.c_str()));
  }
  if (S_ISLNK(info.st_mode) && LinksToAStandardStream(final_path)) {
    return Refused(
        FormatMessage(Tr("%s is a standard stream: it can be written to, not replaced"), final_path.c_str()));
  }
  struct stat target {};
  if (::stat(final_path.c_str(), &target) == 0) {
    if (const auto input = InputThatIs(IdentityOf(target))) {
      return Refused(FormatMessage(Tr("%s is the same file as the input %s"), final_path.c_str(), input->c_str()));
    }
  }
  return {nullptr, Status::Ok()};
}

}  // namespace

CreatedFile CreateReplacement(const std::string& final_path) {
  if (CreatedFile refused = RefuseFinalName(final_path); !refused.status.ok()) return refused;
  const std::string temporary_path = TemporaryPathFor(final_path);
  // Another writer may remove the temporary file between our open() and
  // flock(): then the lock is on an orphan. Check that the locked file is
  // still the one at the name, and try again with the new one if not.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // O_NONBLOCK: something other than a file planted at the name must not
    // hold us up when opened; a regular file ignores it.
    const int fd = ::open(temporary_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return {nullptr, ErrnoError(N_("cannot create %s"), final_path, errno)};
    const auto fail = [&](Status status) -> CreatedFile {
      ::close(fd);
      return {nullptr, std::move(status)};
    };
    struct stat locked {};
    if (::fstat(fd, &locked) != 0) return fail(ErrnoError(N_("cannot create %s"), final_path, errno));
    // A leftover is taken over only when it can be nothing but a killed
    // run's file: a regular file with no other name, and not one this
    // program reads. Emptying anything else would destroy someone's data.
    if (!S_ISREG(locked.st_mode) || locked.st_nlink != 1) {
      return fail(Status::Error(
          FormatMessage(Tr("cannot create %s: %s is in the way and is not a leftover of an earlier run (remove it)"),
                        final_path.c_str(), temporary_path.c_str())));
    }
    if (const auto input = InputThatIs(IdentityOf(locked))) {
      return fail(Status::Error(FormatMessage(Tr("cannot create %s: its temporary name %s is the input %s"),
                                              final_path.c_str(), temporary_path.c_str(), input->c_str())));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK)
        return fail(Status::Error(FormatMessage(Tr("%s is being written by another run"), final_path.c_str())));
      return fail(ErrnoError(N_("cannot create %s"), final_path, errno));
    }
    struct stat named {};
    if (::lstat(temporary_path.c_str(), &named) != 0 || !SameFile(named, locked)) {
      ::close(fd);
      continue;
    }
    // What is there is a leftover of a run that was killed: it starts afresh.
    if (::ftruncate(fd, 0) != 0) return fail(ErrnoError(N_("cannot create %s"), final_path, errno));
    return {std::make_unique<PosixReplacement>(fd, temporary_path, final_path), Status::Ok()};
  }
  return {nullptr, Status::Error(FormatMessage(Tr("%s keeps being replaced by another run"), final_path.c_str()))};
}

}  // namespace kolvento::posix
