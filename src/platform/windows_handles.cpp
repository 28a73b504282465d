// Files, pipes, devices and the console through Win32 handles.
#include <windows.h>
#undef FormatMessage

#include <optional>
#include <utility>

#include "platform/gathered_writes.h"
#include "platform/stop_signals.h"
#include "platform/utf8_pieces.h"
#include "platform/windows_files.h"
#include "platform/windows_paths.h"

namespace kolvento::windows {
namespace {

// The largest piece one ReadFile or WriteFile takes (a DWORD's count).
constexpr std::size_t kLargestCall = std::size_t{1} << 30;

// The device and inode that the devices Windows has by name and the pipes
// are given: no volume has a serial number this large.
constexpr std::uint64_t kNoVolume = ~std::uint64_t{0};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
}

class HandleInputFile final : public InputFile {
 public:
  HandleInputFile(HANDLE handle, std::string name, bool owned)
      : handle_(handle), name_(std::move(name)), owned_(owned) {}
  HandleInputFile(const HandleInputFile&) = delete;
  HandleInputFile& operator=(const HandleInputFile&) = delete;
  ~HandleInputFile() override {
    if (owned_) ::CloseHandle(handle_);
  }

  bool CanRewind() const override { return ::GetFileType(handle_) == FILE_TYPE_DISK; }

  std::optional<std::uint64_t> Size() const override {
    LARGE_INTEGER size{};
    if (::GetFileType(handle_) != FILE_TYPE_DISK || ::GetFileSizeEx(handle_, &size) == 0) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  Status Rewind() override {
    if (!CanRewind()) return InputFile::Rewind();
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) == 0) {
      return SystemError(N_("cannot read %s"), name_, ::GetLastError());
    }
    return Status::Ok();
  }

  ReadResult Read(std::span<std::uint8_t> buffer) override {
    if (StopSignal() != 0) return {0, Status::Stopped()};
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
      return {0, SystemError(N_("cannot read %s"), name_, ERROR_INVALID_HANDLE)};
    }
    DWORD got = 0;
    const auto asked = static_cast<DWORD>(buffer.size() < kLargestCall ? buffer.size() : kLargestCall);
    if (::ReadFile(handle_, buffer.data(), asked, &got, nullptr) != 0) return {got, Status::Ok()};
    const DWORD error = ::GetLastError();
    // A pipe whose writer has gone has ended.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, Status::Ok()};
    // A read the stop cancelled (CancelSynchronousIo) is the stop.
    if (error == ERROR_OPERATION_ABORTED && StopSignal() != 0) return {0, Status::Stopped()};
    return {0, SystemError(N_("cannot read %s"), name_, error)};
  }

 private:
  HANDLE handle_;
  std::string name_;
  bool owned_;
};

class HandleWritableFile final : public WritableFile {
 public:
  HandleWritableFile(HANDLE handle, std::string name, Held held, Pace pace, int stream)
      : handle_(handle), name_(std::move(name)), held_(held), stream_(stream), console_(IsConsole(handle)) {
    if (pace == Pace::kGathered) {
      writes_.emplace([this](std::span<const std::uint8_t> bytes) { return WriteAll(bytes); });
    }
  }
  HandleWritableFile(const HandleWritableFile&) = delete;
  HandleWritableFile& operator=(const HandleWritableFile&) = delete;
  // What is still held is dropped: a file abandoned is not written out.
  ~HandleWritableFile() override {
    if (held_ != Held::kBorrowed && handle_ != nullptr) ::CloseHandle(handle_);
  }

  Status Write(std::span<const std::uint8_t> bytes) override {
    if (flushed_) return Status::Error(FormatMessage(Tr("cannot write %s"), name_.c_str()));
    return writes_ ? writes_->Write(bytes) : WriteAll(bytes);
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
        if (::CloseHandle(std::exchange(handle_, nullptr)) == 0) {
          return SystemError(N_("cannot close %s"), name_, ::GetLastError());
        }
        return Status::Ok();
      case Held::kMade:
        // On the disk before it takes the final name; the handle stays open
        // for the lock and the rename.
        if (::FlushFileBuffers(handle_) == 0) return SystemError(N_("cannot write %s"), name_, ::GetLastError());
        return Status::Ok();
    }
    return Status::Ok();
  }

  Status Truncate() override {
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) == 0 || ::SetEndOfFile(handle_) == 0) {
      return SystemError(N_("cannot create %s"), name_, ::GetLastError());
    }
    return Status::Ok();
  }

  IdentifiedFile Identify() const override { return IdentifyHandle(handle_, name_); }
  LockAttempt TryLock() override { return LockHandle(handle_, name_); }

 private:
  Status WriteAll(std::span<const std::uint8_t> bytes) {
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
      return SystemError(N_("cannot write %s"), name_, ERROR_INVALID_HANDLE);
    }
    if (console_) return WriteToConsole(bytes);
    while (!bytes.empty()) {
      DWORD written = 0;
      const auto size = static_cast<DWORD>(bytes.size() < kLargestCall ? bytes.size() : kLargestCall);
      if (::WriteFile(handle_, bytes.data(), size, &written, nullptr) == 0) return Failed(::GetLastError());
      if (written == 0) return Status::Error(FormatMessage(Tr("nothing was written to %s"), name_.c_str()));
      bytes = bytes.subspan(written);
      if (!bytes.empty() && StopSignal() != 0) return Status::Stopped();
    }
    return Status::Ok();
  }

  // The console shows UTF-16 whatever its code page: the text goes as whole
  // characters, one cut between two writes waiting for its end.
  Status WriteToConsole(std::span<const std::uint8_t> bytes) {
    const std::string text = pieces_.Take(bytes);
    if (text.empty()) return Status::Ok();
    const int size = static_cast<int>(text.size());
    const int needed = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
    if (needed > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), needed);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD written = 0;
      const auto count = static_cast<DWORD>(rest.size() < 16384 ? rest.size() : 16384);
      if (::WriteConsoleW(handle_, rest.data(), count, &written, nullptr) == 0) return Failed(::GetLastError());
      if (written == 0) return Status::Error(FormatMessage(Tr("nothing was written to %s"), name_.c_str()));
      rest.remove_prefix(written);
    }
    return Status::Ok();
  }

  Status Failed(DWORD error) {
    // The reader of a pipe has gone, as EPIPE says on POSIX.
    if ((error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) && stream_ >= 0) NoteBrokenPipe(stream_);
    if (error == ERROR_OPERATION_ABORTED && StopSignal() != 0) return Status::Stopped();
    return SystemError(N_("cannot write %s"), name_, error);
  }

  HANDLE handle_;
  std::string name_;
  Held held_;
  int stream_;
  bool console_;
  Utf8Pieces pieces_;
  std::optional<GatheredWrites> writes_;  // what is written, on its way to the handle
  bool flushed_ = false;
};

}  // namespace

std::unique_ptr<InputFile> HandleInput(Handle handle, std::string name, bool owned) {
  return std::make_unique<HandleInputFile>(static_cast<HANDLE>(handle), std::move(name), owned);
}

std::unique_ptr<WritableFile> HandleFile(Handle handle, std::string name, Held held, Pace pace, int stream) {
  return std::make_unique<HandleWritableFile>(static_cast<HANDLE>(handle), std::move(name), held, pace, stream);
}

// The lock is on the last byte a file can have, far past its data: a lock
// on bytes it holds would stop every other reader of them.
LockAttempt LockHandle(Handle handle, const std::string& name) {
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  if (::LockFileEx(static_cast<HANDLE>(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) !=
      0) {
    return {LockResult::kLocked};
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return {LockResult::kHeldElsewhere};
  return {LockResult::kFailed, SystemError(N_("cannot create %s"), name, error)};
}

FileIdentity DeviceIdentity(DeviceName device) {
  FileIdentity identity;
  identity.device = kNoVolume;
  identity.inode = static_cast<std::uint64_t>(device);
  identity.type = device == DeviceName::kOther ? FileType::kOther : FileType::kCharacterDevice;
  identity.terminal = device == DeviceName::kConsole;
  return identity;
}

IdentifiedFile IdentifyHandle(Handle opaque, const std::string& name) {
  const auto handle = static_cast<HANDLE>(opaque);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return {{}, SystemError(N_("cannot read the status of %s"), name, ERROR_INVALID_HANDLE)};
  }
  const DWORD kind = ::GetFileType(handle);
  if (kind == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
    return {{}, SystemError(N_("cannot read the status of %s"), name, ::GetLastError())};
  }
  if (kind == FILE_TYPE_CHAR) {
    return {DeviceIdentity(IsConsole(handle) ? DeviceName::kConsole : DeviceName::kNull)};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (kind == FILE_TYPE_PIPE) {
    FileIdentity identity;
    identity.type = FileType::kFifo;
    identity.device = kNoVolume - 1;
    // The two ends of one pipe, or one end seen twice, are one pipe when
    // the system gives them one index; otherwise this handle alone is it.
    if (::GetFileInformationByHandle(handle, &info) != 0 && (info.nFileIndexHigh | info.nFileIndexLow) != 0) {
      identity.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    } else {
      identity.inode = reinterpret_cast<std::uintptr_t>(handle);
    }
    return {identity};
  }
  if (kind != FILE_TYPE_DISK) {
    FileIdentity identity;
    identity.device = kNoVolume - 2;
    identity.inode = reinterpret_cast<std::uintptr_t>(handle);
    return {identity};
  }
  if (::GetFileInformationByHandle(handle, &info) == 0) {
    return {{}, SystemError(N_("cannot read the status of %s"), name, ::GetLastError())};
  }
  FileIdentity identity;
  identity.device = info.dwVolumeSerialNumber;
  identity.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  identity.links = info.nNumberOfLinks;
  identity.type = FileType::kRegular;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) identity.type = FileType::kDirectory;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // Only links are links: other reparse points (a file held in the cloud,
    // a deduplicated one) are what they hold.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) != 0 &&
        (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT)) {
      identity.type = FileType::kSymbolicLink;
    }
  }
  if (identity.type == FileType::kRegular) {
    identity.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  }
  return {identity};
}

}  // namespace kolvento::windows
