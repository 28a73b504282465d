/*
 * Puts open descriptors behind the InputFile and WritableFile interfaces, and offers the locking
 * and stat translation that other POSIX code shares. Written bytes pass through a gathering
 * buffer, if the pace asks for one, to WriteAll, which loops until the descriptor has taken them.
 * Flush ends the writing: it hands over what was gathered, then closes or keeps the descriptor
 * according to how it is held. A read or write interrupted by a signal is repeated unless
 * StopSignal reports a stop.
 */
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <optional>
#include <utility>

#include "platform/gathered_writes.h"
#include "platform/posix_files.h"
#include "platform/stop_signals.h"

namespace kolvento::posix {
namespace {

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, std::string name, bool owned) : fd_(fd), name_(std::move(name)), owned_(owned) {}
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;
  ~PosixInputFile() override {
    // Standard input is lent rather than owned, and must stay open after this object is gone.
    if (owned_) ::close(fd_);
  }

  bool CanRewind() const override {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  }

  std::optional<std::uint64_t> Size() const override {
    struct stat info {};
    // For a pipe or a device st_size does not tell how much data will come, so no size is given.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
  }

  Status Rewind() override {
    if (!CanRewind()) return InputFile::Rewind();
    if (::lseek(fd_, 0, SEEK_SET) != 0) return ErrnoError(N_("cannot read %s"), name_, errno);
    return Status::Ok();
  }

  // Makes one successful read() a call, so fewer bytes than the buffer holds is normal; 0 with an
  // Ok status, for a buffer that is not empty, means the end of the input.
  ReadResult Read(std::span<std::uint8_t> buffer) override {
    if (StopSignal() != 0) return {0, Status::Stopped()};
    for (;;) {
      const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
      if (got >= 0) return {static_cast<std::size_t>(got), Status::Ok()};
      if (errno == EINTR && StopSignal() != 0) return {0, Status::Stopped()};
      if (errno != EINTR) return {0, ErrnoError(N_("cannot read %s"), name_, errno)};
    }
  }

 private:
  int fd_;
  std::string name_;
  bool owned_;
};

class PosixWritableFile final : public WritableFile {
 public:
  PosixWritableFile(int fd, std::string name, Held held, Pace pace) : fd_(fd), name_(std::move(name)), held_(held) {
    if (pace == Pace::kGathered) {
      // The callback keeps `this`, so the object must stay at its address; the deleted copy
      // operations, which rule out moves too, see to that.
      writes_.emplace([this](std::span<const std::uint8_t> bytes) { return WriteAll(fd_, bytes, name_); });
    }
  }
  PosixWritableFile(const PosixWritableFile&) = delete;
  PosixWritableFile& operator=(const PosixWritableFile&) = delete;
  // What is still held is dropped: a file abandoned is not written out.
  ~PosixWritableFile() override {
    if (held_ != Held::kBorrowed && fd_ >= 0) ::close(fd_);
  }

  Status Write(std::span<const std::uint8_t> bytes) override {
    // After Flush, fd_ may be -1 or a duplicate kept for its lock, so no more bytes may go to it.
    if (flushed_) return Status::Error(FormatMessage(Tr("cannot write %s"), name_.c_str()));
    return writes_ ? writes_->Write(bytes) : WriteAll(fd_, bytes, name_);
  }

  Status Flush() override {
    if (flushed_) return Status::Ok();
    flushed_ = true;
    if (writes_) {
      if (Status flushed = writes_->Flush(); !flushed.ok()) return flushed;
    }
    switch (held_) {
      case Held::kBorrowed:
        return Status::Ok();
      case Held::kOpenedExisting:
        // fd_ becomes -1 whatever close() returns: Linux frees the number even on an error, and
        // closing it again could hit a descriptor opened since.
        if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR)
          return ErrnoError(N_("cannot close %s"), name_, errno);
        return Status::Ok();
      case Held::kMade: {
        // close() may report a delayed write error (NFS, quota), and then the
        // file is not whole. It must still be removed under its lock, so the
        // lock and the file are held through a second descriptor.
        const int kept = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        // Nothing is closed yet at this point: fd_ still holds the lock, and the destructor closes
        // it.
        if (kept < 0) return ErrnoError(N_("cannot write %s"), name_, errno);
        if (::close(std::exchange(fd_, kept)) != 0 && errno != EINTR)
          return ErrnoError(N_("cannot write %s"), name_, errno);
        return Status::Ok();
      }
    }
    return Status::Ok();
  }

  // Belongs before the first Write: ftruncate leaves the file offset alone, so after 100 written
  // bytes the next ones would land behind a gap of 100 zeros.
  Status Truncate() override {
    if (::ftruncate(fd_, 0) != 0) return ErrnoError(N_("cannot create %s"), name_, errno);
    return Status::Ok();
  }

  IdentifiedFile Identify() const override {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return {{}, ErrnoError(N_("cannot read the status of %s"), name_, errno)};
    IdentifiedFile identified{IdentityOf(info)};
    identified.identity.terminal = ::isatty(fd_) == 1;
    return identified;
  }

  LockAttempt TryLock() override { return LockDescriptor(fd_, name_); }

 private:
  int fd_;
  std::string name_;
  Held held_;
  std::optional<GatheredWrites> writes_;  // what is written, on its way to fd_
  bool flushed_ = false;
};

}  // namespace

LockAttempt LockDescriptor(int fd, const std::string& name) {
  // The lock belongs to the open file, not to the process: a second open of the same file is
  // refused even here, while a duplicate descriptor shares the lock and keeps it until the last
  // one is closed.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {LockResult::kLocked};
  if (errno == EWOULDBLOCK) return {LockResult::kHeldElsewhere};
  return {LockResult::kFailed, ErrnoError(N_("cannot create %s"), name, errno)};
}

Status WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& name) {
  // A write may take only part: of 10000 bytes with 4096 taken, the next round offers the
  // remaining 5904. Empty input succeeds without a system call.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EPIPE) NoteBrokenPipe(fd);
      if (errno != EINTR) return ErrnoError(N_("cannot write %s"), name, errno);
      if (StopSignal() != 0) return Status::Stopped();
      continue;
    }
    // Without this exit, a descriptor that keeps taking nothing would hold the loop forever.
    if (written == 0) return Status::Error(FormatMessage(Tr("nothing was written to %s"), name.c_str()));
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    // A signal that cuts a write into a pipe short leaves no EINTR behind,
    // only a short count: without this look, a writer blocked on a stalled
    // reader would need a second signal to stop.
    if (!bytes.empty() && StopSignal() != 0) return Status::Stopped();
  }
  return Status::Ok();
}

std::unique_ptr<InputFile> DescriptorInput(int fd, std::string name, bool owned) {
  return std::make_unique<PosixInputFile>(fd, std::move(name), owned);
}

std::unique_ptr<WritableFile> DescriptorFile(int fd, std::string name, Held held, Pace pace) {
  return std::make_unique<PosixWritableFile>(fd, std::move(name), held, pace);
}

// A symbolic link shows up here only if `info` came from lstat, since stat follows it. Whether a
// device is a terminal, or a file denies writing, cannot be told from `info`; callers that need it
// add it afterwards.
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
          .size = type == FileType::kRegular ? static_cast<std::uint64_t>(info.st_size) : 0,
          .links = static_cast<std::uint64_t>(info.st_nlink),
          .write_denied = {}};
}

}  // namespace kolvento::posix
