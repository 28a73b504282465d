/*
 * Parses a scenario from text, and drains a GeneratedCalls into memory to get the bytes of the
 * file its run makes. Failures are recorded as non-fatal expectations, so both helpers still
 * return a value to the test.
 */
#include "test_support/scenario_file_bytes.h"

#include <gtest/gtest.h>

#include <array>

#include "scenario/scenario_file.h"
#include "synthesis/generated_calls.h"

namespace kolvento::test {

scenario::Scenario ScenarioOf(std::string_view toml) {
  scenario::ScenarioResult read = scenario::ParseScenario(toml, "test.toml");
  EXPECT_TRUE(read.scenario) << read.error;
  return read.scenario.value_or(scenario::Scenario{});
}

std::vector<std::uint8_t> ScenarioFileBytes(const scenario::Scenario& scenario, std::uint32_t seed, OutputMode mode,
                                            std::int64_t count) {
  GeneratedCalls calls(seed, mode, {0, count}, count, scenario);
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> buffer{};
  for (;;) {
    const ReadResult read = calls.Read(buffer);
    EXPECT_TRUE(read.status.ok());
    // A count of zero marks the end. A failed read also stops the loop, or it could go on forever;
    // the bytes gathered before it are kept.
    if (read.count == 0 || !read.status.ok()) break;
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.count));
  }
  return bytes;
}

}  // namespace kolvento::test
