/*
 * Runs a table of paths through ReservedNameOf() and checks both the device and its upper-case
 * name, near misses included.
 */
#include "platform/reserved_names.h"

#include <gtest/gtest.h>

namespace kolvento {
namespace {

TEST(ReservedNamesTest, TellsTheDevicesFromTheNamesWindowsWouldTakeForThem) {
  struct Case {
    const char* path;
    DeviceName device;
    const char* name;
  };
  // "Nul .txt" is cut at its dot to "Nul ", then trimmed and upper-cased to "NUL"; the dot makes
  // it kOther, not kNull. "nul." loses its dot before one is looked for, so it stays kNull.
  // "COM10" is too long for a stem, "COM0" is outside 1 to 9, and ".nul.kolvento-tmp" has nothing
  // before its first dot.
  const Case cases[] = {
      {"NUL", DeviceName::kNull, "NUL"},
      {"nul", DeviceName::kNull, "NUL"},
      {"C:\\out\\Nul", DeviceName::kNull, "NUL"},
      {"out/nul", DeviceName::kNull, "NUL"},
      {"nul.", DeviceName::kNull, "NUL"},
      {"NUL  ", DeviceName::kNull, "NUL"},
      {"nul:", DeviceName::kNull, "NUL"},
      {"c:nul", DeviceName::kNull, "NUL"},
      {"con", DeviceName::kConsole, "CON"},
      {"dir\\CON", DeviceName::kConsole, "CON"},
      {"aux.XR6", DeviceName::kOther, "AUX"},
      {"out\\AUX", DeviceName::kOther, "AUX"},
      {"com1.txt", DeviceName::kOther, "COM1"},
      {"LPT1", DeviceName::kOther, "LPT1"},
      {"lpt9.wav", DeviceName::kOther, "LPT9"},
      {"prn", DeviceName::kOther, "PRN"},
      {"nul.XR6", DeviceName::kOther, "NUL"},
      {"Nul .txt", DeviceName::kOther, "NUL"},
      {"con.tar.gz", DeviceName::kOther, "CON"},
      {"null", DeviceName::kNone, ""},
      {"COM0", DeviceName::kNone, ""},
      {"COM10", DeviceName::kNone, ""},
      {"console.txt", DeviceName::kNone, ""},
      {"auxiliary", DeviceName::kNone, ""},
      {"nul\\out.XR6", DeviceName::kNone, ""},
      {".nul.kolvento-tmp", DeviceName::kNone, ""},
      {"Rozmowy.XR6", DeviceName::kNone, ""},
      {"", DeviceName::kNone, ""},
  };
  for (const Case& c : cases) {
    const ReservedName reserved = ReservedNameOf(c.path);
    // The path is printed because one loop runs every case.
    EXPECT_EQ(reserved.device, c.device) << c.path;
    EXPECT_EQ(reserved.name, c.name) << c.path;
  }
}

}  // namespace
}  // namespace kolvento
