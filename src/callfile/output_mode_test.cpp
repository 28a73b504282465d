/*
 * Runs one table of paths, matching and not, through the lookup from name to mode.
 */
#include "callfile/output_mode.h"

#include <gtest/gtest.h>

namespace kolvento {
namespace {

TEST(OutputModeTest, TheExtensionOfANameSaysWhichFileItStandsFor) {
  struct Case {
    std::string_view path;
    std::optional<OutputMode> named;
  };
  // The last three paths are shorter than an extension, so they exercise the size check made
  // before the suffix is cut out.
  const Case cases[] = {
      {"Rozmowy.XR6", OutputMode::kPlain},
      {"Rozmowy.XA6", OutputMode::kWithRecordings},
      {"/tmp/run 7/kopia.xa6", OutputMode::kWithRecordings},  // any case, any name before it
      {"a.Xr6", OutputMode::kPlain},
      {".XR6", OutputMode::kPlain},
      {"Rozmowy.XR6.bak", std::nullopt},
      {"Rozmowy.XR7", std::nullopt},
      {"RozmowyXR6", std::nullopt},  // no dot, no extension
      {"XA6", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(OutputModeNamedBy(c.path), c.named) << c.path;
}

}  // namespace
}  // namespace kolvento
