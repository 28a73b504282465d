#pragma once

// Names on Windows: UTF-8 above the seam, UTF-16 at the system's calls. No
// windows.h here: its macros stay in the files that call the system.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/reserved_names.h"
#include "platform/status.h"

namespace kolvento::windows {

// `text` in UTF-16; false when it is not valid UTF-8.
bool WideFromUtf8(std::string_view text, std::wstring& wide);
// `wide` in UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

// A path as the system's calls take it.
struct SystemPath {
  std::wstring path;                      // empty when `status` is not ok
  DeviceName device = DeviceName::kNone;  // NUL and CON are opened as the devices
  std::string device_name;                // "AUX" for a name Windows takes for that device
  Status status = Status::Ok();
};

// `path` made absolute (relative names keep their meaning: they are taken
// from the current directory), '/' made '\\', "." and ".." resolved, and
// given the "\\?\" prefix, so that a path of any length works; NUL and CON as
// the devices. A name that is not UTF-8, or one Windows takes for a device
// other than those two, is refused in a message naming `name` after `action`
// (a message with one %s).
SystemPath ToSystemPath(const std::string& path, const char* action, const std::string& name);

// The system's own words for the error `code`, in the user's language.
std::string SystemMessage(std::uint32_t code);
// A failed call on `name`: `action`, a message with one %s for the name,
// then the system's words for `code`.
Status SystemError(const char* action, const std::string& name, std::uint32_t code);
// `action` on `name` and the reason, one of ours.
Status Refusal(const char* action, const std::string& name, const std::string& reason);

}  // namespace kolvento::windows
