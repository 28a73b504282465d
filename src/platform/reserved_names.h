#pragma once

#include <string>
#include <string_view>

namespace kolvento {

// What the last part of a path stands for on Windows, where some names are
// devices in every directory and whatever follows them after a dot: "NUL",
// "c:\\out\\nul" and "Nul .txt" are all the null device.
enum class DeviceName {
  kNone,     // an ordinary name
  kNull,     // NUL: takes anything written, as /dev/null does
  kConsole,  // CON: the console
  kOther,    // AUX, PRN, COM1-9, LPT1-9, or NUL or CON with an extension: never a file
};

struct ReservedName {
  DeviceName device = DeviceName::kNone;
  std::string name;  // the device's name as Windows spells it ("NUL", "COM1"); empty for kNone
};

// How Windows reads the last part of `path` (split at '/' and '\\'): a
// reserved name, in any case, with trailing spaces and dots ignored, names
// its device, also with an extension after it. Only the bare "NUL" and
// "CON" are devices a program writes to; a reserved name with an extension
// ("aux.XR6", "con.txt") is a file name that Windows would take for the
// device, and so is refused.
ReservedName ReservedNameOf(std::string_view path);

}  // namespace kolvento
