// The seam through the Win32 API. Windows has no exchange of two
// directories: it is made of moves (directory_exchange.h), and the next run
// recovers one that a kill cut short.
#include <windows.h>
#undef FormatMessage

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/directory_exchange.h"
#include "platform/stop_signals.h"
#include "platform/windows_files.h"
#include "platform/windows_paths.h"
#include "platform/windows_retries.h"

namespace kolvento {
namespace {

using windows::SystemError;
using windows::SystemPath;
using windows::ToSystemPath;

static_assert(windows::kAccessDenied == ERROR_ACCESS_DENIED && windows::kInvalidFunction == ERROR_INVALID_FUNCTION &&
              windows::kSharingViolation == ERROR_SHARING_VIOLATION &&
              windows::kLockViolation == ERROR_LOCK_VIOLATION && windows::kNotSupported == ERROR_NOT_SUPPORTED &&
              windows::kInvalidParameter == ERROR_INVALID_PARAMETER);

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// How long a name another program holds (an antivirus, the indexer, a
// viewer) is waited for: 40 tries, 50 ms apart.
constexpr int kHeldTries = 40;
constexpr DWORD kHeldPause = 50;

DWORD StandardHandleOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput:
      return STD_INPUT_HANDLE;
    case StandardStream::kOutput:
      return STD_OUTPUT_HANDLE;
    case StandardStream::kError:
      return STD_ERROR_HANDLE;
  }
  return STD_ERROR_HANDLE;
}

bool IsReadOnly(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Runs `call` again for as long as another program holds `target`, within
// the bounded time; a stop ends the wait.
template <typename Call>
DWORD RetriedWhileHeld(const std::wstring& target, Call call) {
  return windows::RetriedWhileHeld(
      kHeldTries, call, [&] { return IsReadOnly(target); }, [] { ::Sleep(kHeldPause); },
      [] { return StopSignal() != 0; });
}

Status HeldOrFailed(const char* action, const std::string& name, const std::wstring& target, DWORD error) {
  if (windows::IsHeldByAnother(error, IsReadOnly(target))) {
    return Status::Error(FormatMessage(Tr("cannot create %s: another program holds it open"), name.c_str()));
  }
  return SystemError(action, name, error);
}

// Set once the rename by handle is known to be missing.
std::atomic<bool> g_posix_rename_missing{false};

// FileRenameInfoEx, by its number: mingw-w64's header gives the name only
// for a _WIN32_WINNT past Windows 10's.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The "\\?\" form's NT counterpart, which a rename by handle takes.
std::wstring NtPath(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\")) return L"\\??\\" + path.substr(4);
  return path;
}

DWORD RenameByHandle(const std::wstring& from, const std::wstring& to) {
  const HANDLE source = ::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (source == INVALID_HANDLE_VALUE) return ::GetLastError();
  const std::wstring target = NtPath(to);
  std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::copy(target.begin(), target.end(), info->FileName);
  info->FileName[target.size()] = L'\0';
  const BOOL renamed = ::SetFileInformationByHandle(source, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size()));
  const DWORD error = renamed != 0 ? 0 : ::GetLastError();
  ::CloseHandle(source);
  return error;
}

DWORD RenameFile(const std::wstring& from, const std::wstring& to) {
  return windows::PosixOrFallback(
      g_posix_rename_missing, [&] { return RenameByHandle(from, to); },
      [&] {
        return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
                   ? DWORD{0}
                   : ::GetLastError();
      });
}

// A directory this process holds open. Its lock is a second opening that
// lets others read and move it but not open it as this lock does, so that a
// second run's lock on it fails until this handle goes, with the process
// however it ends.
class WindowsDirectory final : public HeldFile {
 public:
  WindowsDirectory(HANDLE handle, std::wstring path, std::string name)
      : handle_(handle), path_(std::move(path)), name_(std::move(name)) {}
  WindowsDirectory(const WindowsDirectory&) = delete;
  WindowsDirectory& operator=(const WindowsDirectory&) = delete;
  ~WindowsDirectory() override {
    if (lock_ != INVALID_HANDLE_VALUE) ::CloseHandle(lock_);
    ::CloseHandle(handle_);
  }

  IdentifiedFile Identify() const override { return windows::IdentifyHandle(handle_, name_); }

  LockAttempt TryLock() override {
    if (lock_ != INVALID_HANDLE_VALUE) return {LockResult::kLocked};
    const HANDLE lock = OpenDirectoryLock(path_);
    if (lock == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_SHARING_VIOLATION) return {LockResult::kHeldElsewhere};
      return {LockResult::kFailed, SystemError(N_("cannot create %s"), name_, error)};
    }
    // The lock must be on the directory this holds, not one put at its name
    // meanwhile.
    const IdentifiedFile held = Identify();
    const IdentifiedFile locked = windows::IdentifyHandle(lock, name_);
    if (!held.status.ok() || !locked.status.ok() || !held.identity.SameFileAs(locked.identity)) {
      ::CloseHandle(lock);
      return {LockResult::kFailed, SystemError(N_("cannot create %s"), name_, ERROR_FILE_INVALID)};
    }
    lock_ = lock;
    return {LockResult::kLocked};
  }

  static HANDLE OpenDirectoryLock(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  }

 private:
  HANDLE handle_;
  HANDLE lock_ = INVALID_HANDLE_VALUE;
  std::wstring path_;
  std::string name_;
};

FileType TypeOf(const WIN32_FIND_DATAW& found) {
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT)) {
    return FileType::kSymbolicLink;
  }
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileType::kDirectory;
  return FileType::kRegular;
}

// The entries of the directory at `path`, "." and ".." left out; the
// error, or 0.
DWORD FindEntries(const std::wstring& path, std::vector<WIN32_FIND_DATAW>& entries) {
  std::wstring pattern = path;
  if (!pattern.ends_with(L'\\')) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
  }
  DWORD error = 0;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back(found);
  } while (::FindNextFileW(search, &found) != 0);
  if (::GetLastError() != ERROR_NO_MORE_FILES) error = ::GetLastError();
  ::FindClose(search);
  return error;
}

// FileDispositionInfoEx, by its number, for the same reason.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// Set once the removal by handle is known to be missing.
std::atomic<bool> g_posix_delete_missing{false};

// Removes the file at `path` with POSIX semantics where the system has
// them: the name goes at once, though a program (this one too) still has
// the file open, so that a new file can be made there; DeleteFileW, whose
// name stays until the last handle goes, elsewhere (Wine, FAT).
DWORD DeleteFileByHandle(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError();
  FILE_DISPOSITION_INFO_EX disposition{};
  disposition.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                      FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE;
  const BOOL removed = ::SetFileInformationByHandle(file, kFileDispositionInfoEx, &disposition, sizeof disposition);
  const DWORD error = removed != 0 ? 0 : ::GetLastError();
  ::CloseHandle(file);
  return error;
}

DWORD DeleteFileNamed(const std::wstring& path, DWORD attributes) {
  return windows::PosixOrFallback(
      g_posix_delete_missing, [&] { return DeleteFileByHandle(path); },
      [&] {
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
          ::SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        }
        return ::DeleteFileW(path.c_str()) != 0 ? DWORD{0} : ::GetLastError();
      });
}

std::wstring Child(const std::wstring& directory, const wchar_t* name) {
  return directory.ends_with(L'\\') ? directory + name : directory + L'\\' + name;
}

// Removes one name: a file (read-only too, as unlink does), a link to a
// directory (never what it names), a directory with everything in it. The
// error, or 0.
DWORD RemoveName(const std::wstring& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return RetriedWhileHeld(path, [&] { return DeleteFileNamed(path, attributes); });
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    std::vector<WIN32_FIND_DATAW> entries;
    if (const DWORD error = FindEntries(path, entries); error != 0) return error;
    for (const WIN32_FIND_DATAW& entry : entries) {
      if (const DWORD error = RemoveName(Child(path, entry.cFileName), entry.dwFileAttributes); error != 0)
        return error;
    }
  }
  return RetriedWhileHeld(path, [&] {
    if (::RemoveDirectoryW(path.c_str()) != 0) return DWORD{0};
    // A file removed a moment ago may still hold its name while a program
    // (an antivirus) has it open.
    const DWORD error = ::GetLastError();
    return error == ERROR_DIR_NOT_EMPTY ? DWORD{ERROR_SHARING_VIOLATION} : error;
  });
}

class WindowsFileSystem final : public FileSystem {
 public:
  OpenedInput OpenForReading(const std::string& path) override {
    if (StopSignal() != 0) return {nullptr, Status::Stopped()};
    const SystemPath system = ToSystemPath(path, N_("cannot open %s"), path);
    if (!system.status.ok()) return {nullptr, system.status};
    const wchar_t* name = system.device == DeviceName::kConsole ? L"CONIN$" : system.path.c_str();
    const HANDLE handle =
        ::CreateFileW(name, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      const DWORD attributes = ::GetFileAttributesW(system.path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {nullptr, ErrnoError(N_("cannot open %s"), path, EISDIR)};
      }
      return {nullptr, SystemError(N_("cannot open %s"), path, error)};
    }
    const IdentifiedFile identified = windows::IdentifyHandle(handle, path);
    if (identified.status.ok() && identified.identity.type == FileType::kDirectory) {
      ::CloseHandle(handle);
      return {nullptr, ErrnoError(N_("cannot open %s"), path, EISDIR)};
    }
    return {windows::HandleInput(handle, path, true)};
  }

  std::unique_ptr<InputFile> ReadStandardInput() override {
    return windows::HandleInput(::GetStdHandle(STD_INPUT_HANDLE), StandardStreamName(StandardStream::kInput), false);
  }

  std::unique_ptr<WritableFile> WriteStandardStream(StandardStream stream, Pace pace,
                                                    const std::string& name) override {
    return windows::HandleFile(::GetStdHandle(StandardHandleOf(stream)), name, windows::Held::kBorrowed, pace,
                               StandardStreamNumber(stream));
  }

  OpenedFile OpenForWriting(const std::string& path, Opening opening, const std::string& name) override {
    if (opening == Opening::kMadeOrFound) {
      const SystemPath system = ToSystemPath(path, N_("cannot create %s"), name);
      if (!system.status.ok()) return {nullptr, system.status};
      if (system.device != DeviceName::kNone) {
        return {nullptr, SystemError(N_("cannot create %s"), name, ERROR_INVALID_NAME)};
      }
      // Made only when the name is free; whatever is there is opened as it
      // is, a link as the link, for the caller to judge. Every sharing is
      // allowed, so that this process can rename the file it holds open.
      HANDLE handle = ::CreateFileW(system.path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE &&
          (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_ALREADY_EXISTS)) {
        handle = ::CreateFileW(system.path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      }
      if (handle == INVALID_HANDLE_VALUE) return {nullptr, SystemError(N_("cannot create %s"), name, ::GetLastError())};
      return {windows::HandleFile(handle, name, windows::Held::kMade, Pace::kGathered, -1)};
    }
    const SystemPath system = ToSystemPath(path, N_("cannot open %s"), name);
    if (!system.status.ok()) return {nullptr, system.status};
    // The console's output is opened for reading too: its mode, by which it
    // is known, needs that.
    const DWORD access = system.device == DeviceName::kConsole ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
    const HANDLE handle = ::CreateFileW(system.path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {nullptr, SystemError(N_("cannot open %s"), name, ::GetLastError())};
    // A device or a pipe takes the data in large pieces, as a file does; the
    // console, where a person reads as it comes, as it is written.
    DWORD mode = 0;
    const Pace pace = ::GetConsoleMode(handle, &mode) != 0 ? Pace::kAsWritten : Pace::kGathered;
    return {windows::HandleFile(handle, name, windows::Held::kOpenedExisting, pace, -1)};
  }

  Status Rename(const std::string& from, const std::string& to, const std::string& name) override {
    const SystemPath source = ToSystemPath(from, N_("cannot create %s"), name);
    if (!source.status.ok()) return source.status;
    const SystemPath target = ToSystemPath(to, N_("cannot create %s"), name);
    if (!target.status.ok()) return target.status;
    if (source.device != DeviceName::kNone || target.device != DeviceName::kNone) {
      return SystemError(N_("cannot create %s"), name, ERROR_INVALID_NAME);
    }
    const DWORD error = RetriedWhileHeld(target.path, [&] { return RenameFile(source.path, target.path); });
    if (error != 0) return HeldOrFailed(N_("cannot create %s"), name, target.path, error);
    return Status::Ok();
  }

  OpenedDirectory MakeDirectory(const std::string& path, const std::string& name) override {
    const SystemPath system = ToSystemPath(path, N_("cannot create %s"), name);
    if (!system.status.ok()) return {nullptr, system.status};
    if (system.device != DeviceName::kNone) return {nullptr, ErrnoError(N_("cannot create %s"), name, ENOTDIR)};
    if (::CreateDirectoryW(system.path.c_str(), nullptr) == 0 && ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return {nullptr, SystemError(N_("cannot create %s"), name, ::GetLastError())};
    }
    const HANDLE handle = ::CreateFileW(system.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {nullptr, SystemError(N_("cannot create %s"), name, ::GetLastError())};
    auto directory = std::make_unique<WindowsDirectory>(handle, system.path, name);
    const IdentifiedFile identified = directory->Identify();
    if (!identified.status.ok()) return {nullptr, identified.status};
    if (identified.identity.type != FileType::kDirectory)
      return {nullptr, ErrnoError(N_("cannot create %s"), name, ENOTDIR)};
    return {std::move(directory)};
  }

  Status PublishDirectory(const std::string& from, const std::string& to, DirectoryPublish how,
                          const std::string& name) override {
    if (how == DirectoryPublish::kExchange) {
      SeamDirectoryMoves moves(*this);
      return ExchangeByMovingAside(moves, from, to, name);
    }
    const SystemPath source = ToSystemPath(from, N_("cannot create %s"), name);
    if (!source.status.ok()) return source.status;
    const SystemPath target = ToSystemPath(to, N_("cannot create %s"), name);
    if (!target.status.ok()) return target.status;
    if (source.device != DeviceName::kNone || target.device != DeviceName::kNone) {
      return SystemError(N_("cannot create %s"), name, ERROR_INVALID_NAME);
    }
    // Never over what is there: a directory is moved to a free name only.
    const DWORD error = RetriedWhileHeld(source.path, [&] {
      return ::MoveFileExW(source.path.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH) != 0 ? DWORD{0}
                                                                                                  : ::GetLastError();
    });
    if (error != 0) return HeldOrFailed(N_("cannot create %s"), name, source.path, error);
    return Status::Ok();
  }

  Status RecoverDirectoryPublish(const std::string& from, const std::string& to) override {
    // A run that is building or publishing at `from` holds its lock: what it
    // has moved aside is its own, and it finishes or undoes that itself.
    const SystemPath building = ToSystemPath(from, N_("cannot create %s"), to);
    if (!building.status.ok()) return building.status;
    const HANDLE lock = WindowsDirectory::OpenDirectoryLock(building.path);
    if (lock == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION) return Status::Ok();
    if (lock != INVALID_HANDLE_VALUE) ::CloseHandle(lock);
    SeamDirectoryMoves moves(*this);
    return RecoverMovedAside(moves, from, to);
  }

  ListedDirectory ListDirectory(const std::string& path) override {
    ListedDirectory listed;
    const SystemPath system = ToSystemPath(path, N_("cannot read %s"), path);
    if (!system.status.ok()) {
      listed.status = system.status;
      return listed;
    }
    std::vector<WIN32_FIND_DATAW> entries;
    if (const DWORD error = FindEntries(system.path, entries); error != 0) {
      listed.status = SystemError(N_("cannot read %s"), path, error);
      return listed;
    }
    const DWORD attributes = ::GetFileAttributesW(system.path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      listed.status = ErrnoError(N_("cannot read %s"), path, ENOTDIR);
      return listed;
    }
    for (const WIN32_FIND_DATAW& entry : entries) {
      listed.entries.push_back({windows::Utf8FromWide(entry.cFileName), TypeOf(entry)});
    }
    return listed;
  }

  Status Remove(const std::string& path) override {
    const SystemPath system = ToSystemPath(path, N_("cannot remove %s"), path);
    if (!system.status.ok()) return system.status;
    if (system.device != DeviceName::kNone) return SystemError(N_("cannot remove %s"), path, ERROR_INVALID_NAME);
    const DWORD attributes = ::GetFileAttributesW(system.path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return SystemError(N_("cannot remove %s"), path, ::GetLastError());
    if (const DWORD error = RemoveName(system.path, attributes); error != 0) {
      return SystemError(N_("cannot remove %s"), path, error);
    }
    return Status::Ok();
  }

  IdentifiedFile Identify(const std::string& path, Links links) override {
    const SystemPath system = ToSystemPath(path, N_("cannot read the status of %s"), path);
    // A name Windows takes for a device is one, never a file: the rules
    // above refuse to write or replace it.
    if (!system.device_name.empty()) return {windows::DeviceIdentity(system.device)};
    if (!system.status.ok()) return {{}, system.status};
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (links == Links::kNoFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle =
        ::CreateFileW(system.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      return {{}, SystemError(N_("cannot read the status of %s"), path, ::GetLastError())};
    }
    IdentifiedFile identified = windows::IdentifyHandle(handle, path);
    ::CloseHandle(handle);
    if (identified.status.ok() && identified.identity.type == FileType::kRegular && IsReadOnly(system.path)) {
      identified.identity.write_denied = Tr("the file is read-only");
    }
    return identified;
  }

  IdentifiedFile IdentifyStandardStream(StandardStream stream) override {
    return windows::IdentifyHandle(::GetStdHandle(StandardHandleOf(stream)), StandardStreamName(stream));
  }

  std::optional<std::uint64_t> FreeSpace(const std::string& directory) override {
    const SystemPath system = ToSystemPath(directory, N_("cannot read the status of %s"), directory);
    if (!system.status.ok() || system.device != DeviceName::kNone) return std::nullopt;
    std::wstring path = system.path;
    if (!path.ends_with(L'\\')) path += L'\\';
    ULARGE_INTEGER available{};
    if (::GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr) == 0) return std::nullopt;
    return static_cast<std::uint64_t>(available.QuadPart);
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static WindowsFileSystem file_system;
  return file_system;
}

}  // namespace kolvento
