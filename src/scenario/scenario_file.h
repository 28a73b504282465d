#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "scenario/scenario.h"

// A scenario file: TOML, every key optional, each absent one taking the
// default written beside it in scenario/scenario.h.
//
//   count = 50000            # integer 1..1000000000
//   seed = 42                # integer 0..4294967295
//   recordings = false
//   duplicates = 0.01        # in [0, 1): calls that repeat the previous call's record (default 0)
//
//   [time]
//   from = 2024-03-01T00:00:00   # local date-time or local date, inclusive (default 2001-01-01)
//   to = 2024-03-31T23:59:59     # inclusive (default 2010-12-31)
//   step = "second"              # "minute" (default), "second" or "millisecond"
//   hours = [0,0,0,0,0,0,1,3,8,10,10,9,6,8,9,9,8,5,3,2,1,1,0,0]  # 24 weights (default all 1)
//   weekdays = [10,10,10,10,10,2,1]                              # 7 weights, Monday first (default all 1)
//   order = "chronological"      # or "random" (default)
//
//   [kinds]
//   weights = [50, 50, 0, 0]     # kinds 0 to 3 (default 61, 20, 4, 15)
//
//   [numbers]
//   digits = "0123456789"        # what '#' stands for (default all ten)
//   patterns = [ { pattern = "#########", weight = 90 }, { pattern = "0048#########", weight = 10 } ]
//   population = 300             # 0 (default): a fresh number for every call
//   popularity = "zipf"          # or "uniform" (default)
//   zipf_exponent = 1.1          # > 0 (default 1)
//   include = ["600100200"]      # always in the population (default none)
//
//   [codes]
//   optional = 0.011             # in [0, 1]: calls that carry opt_code4 (default 11/999)
//
// A bare date as `from` is its midnight; as `to`, its last tick: 23:59,
// 23:59:59 or 23:59:59.999 by the step. A time finer than the step is
// refused rather than rounded, since either rounding would move the span the
// user wrote. Integers are taken wherever numbers are. A pattern's weight is
// 1 unless given; `patterns` itself has no default (see NumberLaw). The
// population is checked against the distinct numbers all the patterns of
// positive weight can make together, counting a number two patterns share
// twice (the population then comes out smaller than asked: "1#" and "#1"
// make 19 numbers, and a population of 20 is taken), plus the include
// numbers that only patterns of weight 0 make.
namespace kolvento::scenario {

struct ScenarioResult {
  std::optional<Scenario> scenario;  // empty when the file is refused
  std::string error;                 // why, in one line: "office.toml:12:9: weight must be 0 or more"
  std::string sha256;                // of the file's bytes, 64 lowercase hex digits; empty when unread
  std::string text;                  // the file's bytes, when read and taken: what the digest is of
};

// Reads and checks the scenario file at `path`, through `file_system`.
ScenarioResult ReadScenarioFile(FileSystem& file_system, const std::string& path);
ScenarioResult ReadScenarioFile(const std::string& path);

// Checks the text of a scenario; `name` stands for its file in messages.
ScenarioResult ParseScenario(std::string_view text, std::string_view name);

// A scenario as TOML that ParseScenario reads back as the same scenario:
// every key of each part that is present, with the value in effect, defaults
// filled in. What is absent (count, seed and recordings, which the command
// line settles, and the parts that keep the default generator's law) is a
// comment, since no value written there would mean the same.
std::string PrintScenario(const Scenario& scenario);

}  // namespace kolvento::scenario
