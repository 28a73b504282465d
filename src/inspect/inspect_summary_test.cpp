// kolvento-inspect --summary json against counts this test derives itself
// from the same file's --json export, with its own calendar (std::chrono).
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class InspectSummaryTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    build_ = build;
  }

  // Each run overwrites out and err, so a test must take what it needs from them before it runs
  // the next program.
  int Run(const char* program, const std::string& args) const {
    const std::string command = "cd '" + dir_.path().string() + "' && LC_ALL=C LANGUAGE= '" +
                                (build_ / program).string() + "' " + args + " >out 2>err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Read(const char* name) const {
    std::ifstream in(dir_ / name);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path build_;
  test::TemporaryDirectory dir_{"kolvento-inspect-summary"};
};

// What the test works out from the export, record by record.
struct Counts {
  // Indexed by the kind's number in the export, 0 to 3.
  std::array<std::uint64_t, 4> kinds{};
  // Monday is row 0 and Sunday row 6; the columns are the hours 0 to 23.
  std::array<std::array<std::uint64_t, 24>, 7> by_weekday_and_hour{};
  std::map<std::string, std::uint64_t> per_day;
  // Keyed by text because the keys of a JSON object are strings, so the map compares directly with
  // the summary's.
  std::map<std::string, std::uint64_t> lengths;
  std::map<std::string, std::uint64_t> calls_by_number;
  std::map<std::uint64_t, std::uint64_t> durations;  // by bin start, ms
};

Counts CountsOf(const std::string& export_lines) {
  Counts counts;
  std::istringstream lines(export_lines);
  for (std::string line; std::getline(lines, line);) {
    const json call = json::parse(line);
    // The index is not checked: a kind above 3 would write past the array.
    counts.kinds[call["kind"].get<std::size_t>()] += 1;
    const std::string when = call["timestamp"];  // 2003-05-18T15:02:00
    // The fields are cut at fixed places: of 2003-05-18T15:02:00, 0 to 3 hold the year, 5 and 6
    // the month, 8 and 9 the day, and 11 and 12 the hour.
    const std::chrono::year_month_day date{std::chrono::year(std::stoi(when.substr(0, 4))),
                                           std::chrono::month(static_cast<unsigned>(std::stoi(when.substr(5, 2)))),
                                           std::chrono::day(static_cast<unsigned>(std::stoi(when.substr(8, 2))))};
    // c_encoding counts from Sunday as 0, so adding 6 modulo 7 makes Monday 0 and Sunday 6. The
    // 18th of May 2003, a Sunday, gives (0 + 6) % 7 = 6.
    const unsigned monday_first = (std::chrono::weekday(std::chrono::sys_days(date)).c_encoding() + 6) % 7;
    counts.by_weekday_and_hour[monday_first][static_cast<std::size_t>(std::stoi(when.substr(11, 2)))] += 1;
    ++counts.per_day[when.substr(0, 10)];
    const std::string number = call["number"];
    ++counts.lengths[std::to_string(number.size())];
    ++counts.calls_by_number[number];
    const std::uint64_t length = call["recording_length"];
    // The integer divisions run from left to right and round down to a bin of 250 ms: a length of
    // 19046 gives 19000 * 1000 / 8000 = 2375, then 9 * 250 = 2250. A length of 0 is skipped, as
    // the unsigned subtraction would wrap around.
    if (length > 0) ++counts.durations[(length - 46) * 1000 / 8000 / 250 * 250];
  }
  return counts;
}

TEST_F(InspectSummaryTest, TheSummaryEqualsCountsDerivedFromTheExportInBothFormats) {
  for (const char* recordings : {"", " --recordings"}) {
    SCOPED_TRACE(recordings);
    ASSERT_EQ(Run("kolvento-cli", std::string("-q --seed 42 --count 3000 -o f") + recordings), 0);
    ASSERT_EQ(Run("kolvento-inspect", "--json f"), 0);
    // Counted before the next run, which writes its summary over the export in out.
    const Counts counts = CountsOf(Read("out"));
    ASSERT_EQ(Run("kolvento-inspect", "--summary json f"), 0) << Read("err");
    const json verdict = json::parse(Read("out"));
    EXPECT_EQ(verdict["valid"], true);
    const json& summary = verdict["summary"];
    EXPECT_EQ(summary["partial"], false);
    EXPECT_EQ(summary["kinds"].get<std::vector<std::uint64_t>>(),
              std::vector<std::uint64_t>(counts.kinds.begin(), counts.kinds.end()));
    for (std::size_t d = 0; d < 7; ++d) {
      for (std::size_t h = 0; h < 24; ++h) {
        EXPECT_EQ(summary["by_weekday_and_hour"][d][h], counts.by_weekday_and_hour[d][h]) << d << " " << h;
      }
    }
    EXPECT_EQ(summary["period"], "day");
    std::map<std::string, std::uint64_t> per_day;
    // The summary lists pairs of a label and a count. Equal maps need equal keys, so a day listed
    // with 0 calls would fail, as the export gives it no entry.
    for (const json& day : summary["calls_per_period"]) per_day[day[0]] = day[1];
    EXPECT_EQ(per_day, counts.per_day);
    using Tally = std::map<std::string, std::uint64_t>;
    EXPECT_EQ(summary["number_lengths"].get<Tally>(), counts.lengths);

    const json& recurrence = summary["recurrence"];
    EXPECT_EQ(recurrence["exact"], true);
    EXPECT_EQ(recurrence["distinct"], counts.calls_by_number.size());
    std::map<std::uint64_t, std::uint64_t> histogram;
    // How many numbers were called how often: three numbers with 1, 1 and 3 calls give {1: 2, 3:
    // 1}.
    for (const auto& [number, calls] : counts.calls_by_number) ++histogram[calls];
    std::map<std::uint64_t, std::uint64_t> reported;
    for (const json& bar : recurrence["calls_per_number"]) reported[bar[0]] = bar[1];
    EXPECT_EQ(reported, histogram);
    for (const json& caller : recurrence["top"]) {
      // at throws for a number the export does not hold, so an unknown caller fails the test too.
      EXPECT_EQ(counts.calls_by_number.at(caller[0]), caller[1]) << caller.dump();
    }

    if (*recordings != '\0') {
      std::map<std::uint64_t, std::uint64_t> durations;
      for (const json& bin : summary["recording_durations"]["counts"]) durations[bin[0]] = bin[1];
      EXPECT_EQ(durations, counts.durations);
    } else {
      // Without recordings the key itself is absent, not present with an empty list.
      EXPECT_FALSE(summary.contains("recording_durations"));
    }
  }
}

// Over more than 4000 days the calls are counted per month.
TEST_F(InspectSummaryTest, ALongSpanIsCountedPerMonth) {
  // These 31 years are 11323 days, well over the limit.
  std::ofstream(dir_ / "long.toml") << "[time]\nfrom = 1990-01-01\nto = 2020-12-31\n";
  ASSERT_EQ(Run("kolvento-cli", "-q --scenario long.toml --seed 8 --count 3000 -o f"), 0) << Read("err");
  ASSERT_EQ(Run("kolvento-inspect", "--scenario long.toml --json f"), 0) << Read("err");
  std::map<std::string, std::uint64_t> per_month;
  // The first seven characters of a day are its month, as "1990-01" of "1990-01-01". The loop's
  // reference to the member keeps the whole temporary Counts alive.
  for (const auto& [day, calls] : CountsOf(Read("out")).per_day) per_month[day.substr(0, 7)] += calls;
  ASSERT_EQ(Run("kolvento-inspect", "--scenario long.toml --summary json f"), 0) << Read("err");
  // Copied out, since the parsed document is a temporary that ends with this statement.
  const json summary = json::parse(Read("out"))["summary"];
  EXPECT_EQ(summary["period"], "month");
  std::map<std::string, std::uint64_t> reported;
  for (const json& month : summary["calls_per_period"]) reported[month[0]] = month[1];
  EXPECT_EQ(reported, per_month);
}

TEST_F(InspectSummaryTest, AnInvalidFileGetsTheSummaryOfTheEntriesBeforeTheBreak) {
  ASSERT_EQ(Run("kolvento-damage", "--seed 1 --count 50 --rule kind-out-of-range --entry 21 -o bad.XR6"), 0);
  EXPECT_EQ(Run("kolvento-inspect", "--summary json bad.XR6"), 1);
  const json verdict = json::parse(Read("out"));
  EXPECT_EQ(verdict["valid"], false);
  EXPECT_EQ(verdict["rule"], "kind-out-of-range");
  EXPECT_EQ(verdict["summary"]["partial"], true);
  // Entries are numbered from 1: with entry 21 broken, the 20 before it are counted.
  EXPECT_EQ(verdict["summary"]["entries"], 20);
}

TEST_F(InspectSummaryTest, TheSummaryTakesOneFileAndTheStandardOutputAlone) {
  // The file is a good one, so the status 2 below comes from the arguments alone.
  ASSERT_EQ(Run("kolvento-cli", "-q --seed 1 --count 10 -o f"), 0);
  // In turn: two files, even if the same one twice, two other outputs that would share standard
  // output with the summary, and an unknown format.
  for (const char* args :
       {"--summary json f f", "--summary json --verdict json f", "--summary json --csv f", "--summary xml f"}) {
    EXPECT_EQ(Run("kolvento-inspect", args), 2) << args;
    EXPECT_EQ(Read("out"), "") << args;
  }
  // With -o the CSV has a file of its own, which leaves standard output to the summary.
  EXPECT_EQ(Run("kolvento-inspect", "--summary json --csv -o f.csv f"), 0) << Read("err");
}

}  // namespace
}  // namespace kolvento
