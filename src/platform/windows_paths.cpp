// UTF-8 and UTF-16, and the path forms that the Win32 calls take.
#include <windows.h>
#undef FormatMessage

#include "platform/windows_paths.h"

#include <cwchar>

namespace kolvento::windows {

// Turns UTF-8 names into the UTF-16 paths that Win32 calls take, and error codes into messages.
// ToSystemPath() widens the name, settles device names, then has the system make the rest absolute
// and adds the long prefix; a failure on the way returns early with the status set and the path
// empty. SystemError() and Refusal() build those statuses, the first with the words of
// SystemMessage(). No state is kept between calls, but a relative name depends on the process's
// current directory.
bool WideFromUtf8(std::string_view text, std::wstring& wide) {
  wide.clear();
  // MultiByteToWideChar fails on a length of zero, which would pass for invalid text below.
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  // The first call counts and the second fills. The flag makes a malformed sequence fail; without
  // it a replacement character would slip in and name another file.
  const int needed = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (needed <= 0) return false;
  wide.resize(static_cast<std::size_t>(needed));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), needed) == needed;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string text(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), needed, nullptr, nullptr);
  return text;
}

SystemPath ToSystemPath(const std::string& path, const char* action, const std::string& name) {
  SystemPath system;
  std::wstring wide;
  // A zero character is refused too: the calls below take c_str() and would stop at it, opening a
  // shorter name.
  if (!WideFromUtf8(path, wide) || wide.find(L'\0') != std::wstring::npos) {
    system.status = Refusal(action, name, Tr("the name is not valid UTF-8"));
    return system;
  }
  if (wide.empty()) {
    system.status = SystemError(action, name, ERROR_PATH_NOT_FOUND);
    return system;
  }
  // Device names are settled before the prefix is looked at, and the device fields are filled even
  // when the name is then refused.
  const ReservedName reserved = ReservedNameOf(path);
  system.device = reserved.device;
  system.device_name = reserved.name;
  switch (reserved.device) {
    case DeviceName::kNull:
      system.path = L"\\\\.\\NUL";
      return system;
    case DeviceName::kConsole:
      system.path = L"CONOUT$";
      return system;
    case DeviceName::kOther:
      system.status =
          Refusal(action, name, FormatMessage(Tr("Windows keeps the name %s for a device"), reserved.name.c_str()));
      return system;
    case DeviceName::kNone:
      break;
  }
  // Already in the system's own form: left as it is.
  if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) {
    system.path = wide;
    return system;
  }
  const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) {
    system.status = SystemError(action, name, ::GetLastError());
    return system;
  }
  std::wstring full(needed, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  // The first call counts the terminator and a successful second one does not: C:\a gives 5, then
  // 4. A result of 5 or more means the path grew in between, as when the current directory
  // changes.
  if (written == 0 || written >= needed) {
    system.status = SystemError(action, name, written == 0 ? ::GetLastError() : ERROR_BUFFER_OVERFLOW);
    return system;
  }
  full.resize(written);
  // A name written //?/C:/a misses the earlier test and gets its backslashes from the system, so
  // the prefix is looked for again.
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) {
    system.path = full;
  } else if (full.starts_with(L"\\\\")) {
    system.path = L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  } else {
    system.path = L"\\\\?\\" + full;
  }
  return system;
}

std::string SystemMessage(std::uint32_t code) {
  wchar_t* text = nullptr;
  const DWORD size = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (size != 0 && text != nullptr) message = Utf8FromWide(std::wstring_view(text, size));
  if (text != nullptr) ::LocalFree(text);
  // The system ends its text with a full stop and a line break; callers put it at the end of a
  // one-line message.
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = FormatMessage(Tr("error %u"), static_cast<unsigned>(code));
  return message;
}

Status SystemError(const char* action, const std::string& name, std::uint32_t code) {
  return Status::Error(FormatMessage(Tr(action), name.c_str()) + ": " + SystemMessage(code));
}

Status Refusal(const char* action, const std::string& name, const std::string& reason) {
  return Status::Error(FormatMessage(Tr(action), name.c_str()) + ": " + reason);
}

}  // namespace kolvento::windows
