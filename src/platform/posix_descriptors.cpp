#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/gathered_writes.h"
#include "platform/posix_files.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"

namespace kolvento::posix {
namespace {

// Standard output's failures are the program's to report at its end, whoever
// wrote and then ignored them.
Status NoteIfStandardOutput(int fd, Status status) {
  if (fd == kStandardOutput && !status.ok() && !status.stopped()) NoteStandardOutputLost(status);
  return status;
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, std::string name, bool owned) : fd_(fd), name_(std::move(name)), owned_(owned) {}
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;
  ~PosixInputFile() override {
    if (owned_) ::close(fd_);
  }

  bool CanRewind() const override {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  }

  std::optional<std::uint64_t> Size() const override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
  }

  Status Rewind() override {
    if (!CanRewind()) return InputFile::Rewind();
    if (::lseek(fd_, 0, SEEK_SET) != 0) return ErrnoError(N_("cannot read %s"), name_, errno);
    return Status::Ok();
  }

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

class PosixDescriptorOutput final : public OutputFile {
 public:
  PosixDescriptorOutput(int fd, std::string name, bool owned) : fd_(fd), name_(std::move(name)), owned_(owned) {}
  PosixDescriptorOutput(const PosixDescriptorOutput&) = delete;
  PosixDescriptorOutput& operator=(const PosixDescriptorOutput&) = delete;
  ~PosixDescriptorOutput() override { Discard(); }

  Status Write(std::span<const std::uint8_t> bytes) override {
    return NoteIfStandardOutput(fd_, WriteAll(fd_, bytes, name_));
  }

  Status Close() override {
    if (!owned_) return Status::Ok();
    owned_ = false;
    if (::close(fd_) != 0 && errno != EINTR) return ErrnoError(N_("cannot close %s"), name_, errno);
    return Status::Ok();
  }

  void Discard() override {
    if (owned_) ::close(fd_);
    owned_ = false;
  }

 private:
  int fd_;
  std::string name_;
  bool owned_;
};

// A stream passed on in large pieces. What a stream has passed on cannot be
// taken back, so a discarded one only forgets what it still holds.
class GatheredOutput final : public OutputFile {
 public:
  GatheredOutput(int fd, std::string name, bool owned)
      : fd_(fd), name_(name), writes_(fd, std::move(name)), owned_(owned) {}
  GatheredOutput(const GatheredOutput&) = delete;
  GatheredOutput& operator=(const GatheredOutput&) = delete;
  ~GatheredOutput() override { Discard(); }

  Status Write(std::span<const std::uint8_t> bytes) override {
    if (StopSignal() != 0) return Status::Stopped();
    return NoteIfStandardOutput(fd_, writes_.Write(bytes));
  }
  Status Close() override {
    Status flushed = NoteIfStandardOutput(fd_, writes_.Flush());
    if (!owned_) return flushed;
    owned_ = false;
    if (::close(fd_) != 0 && errno != EINTR && flushed.ok()) return ErrnoError(N_("cannot close %s"), name_, errno);
    return flushed;
  }
  void Discard() override {
    writes_.Drop();
    if (owned_) ::close(fd_);
    owned_ = false;
  }

 private:
  int fd_;
  std::string name_;
  GatheredWrites writes_;
  bool owned_;
};

}  // namespace

Status WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& name) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EPIPE) NoteBrokenPipe(fd);
      if (errno != EINTR) return ErrnoError(N_("cannot write %s"), name, errno);
      if (StopSignal() != 0) return Status::Stopped();
      continue;
    }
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

std::unique_ptr<OutputFile> DescriptorOutput(int fd, std::string name, bool owned) {
  return std::make_unique<PosixDescriptorOutput>(fd, std::move(name), owned);
}

std::unique_ptr<OutputFile> GatheredDescriptorOutput(int fd, std::string name, bool owned) {
  return std::make_unique<GatheredOutput>(fd, std::move(name), owned);
}

}  // namespace kolvento::posix
