#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "callfile/output_mode.h"
#include "scenario/scenario.h"

// For the tests: a scenario from its text, and the file its run makes.
namespace kolvento::test {

scenario::Scenario ScenarioOf(std::string_view toml);

std::vector<std::uint8_t> ScenarioFileBytes(const scenario::Scenario& scenario, std::uint32_t seed, OutputMode mode,
                                            std::int64_t count);

}  // namespace kolvento::test
