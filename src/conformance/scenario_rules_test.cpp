#include "conformance/scenario_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "callfile/ole_date.h"
#include "callfile/record_layout.h"
#include "platform/memory_input_file.h"
#include "test_support/scenario_file_bytes.h"

namespace kolvento {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Office hours on weekdays and Saturday, none on Sunday; two kinds; numbers
// of two patterns from five digits, five of them in all.
constexpr std::string_view kOffice = R"(
duplicates = 0.01
[time]
from = 2024-03-01
to = 2024-03-31
step = "second"
hours = [0,0,0,0,0,0,1,3,8,10,10,9,6,8,9,9,8,5,3,2,1,1,0,0]
weekdays = [10,10,10,10,10,2,0]
order = "chronological"
[kinds]
weights = [50, 50, 0, 0]
[numbers]
digits = "12345"
patterns = [ { pattern = "#########", weight = 90 }, { pattern = "0048#########", weight = 10 } ]
population = 5
popularity = "zipf"
zipf_exponent = 1.1
)";

constexpr std::uint32_t kSeed = 7;
constexpr std::int64_t kCount = 2000;

WalkResult Walk(const Bytes& bytes, ContentRules& rules) {
  MemoryInputFile input(bytes);
  EntryVisitor nothing;
  return WalkCallFile(input, nothing, &rules);
}

CallRecord RecordAt(const Bytes& bytes, std::size_t index) {
  return CallRecord(std::span(bytes).subspan(index * layout::kRecordSize).first<layout::kRecordSize>());
}

void PutRecord(Bytes& bytes, std::size_t index, const CallRecord& record) {
  std::ranges::copy(record.bytes(), bytes.begin() + static_cast<std::ptrdiff_t>(index * layout::kRecordSize));
}

double TimestampOf(int year, int month, int day, std::int64_t millisecond_of_day) {
  return OleTimestampOfMillisecond(OleDayNumber({year, month, day}) * kMillisecondsPerDay + millisecond_of_day);
}

TEST(ScenarioRulesTest, FilesOfTheScenarioKeepEveryRuleInBothFormatsWithAndWithoutTheSeed) {
  const scenario::Scenario scenario = test::ScenarioOf(kOffice);
  const PopulationIndex population(*scenario.numbers, kSeed);
  for (const OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    const Bytes bytes = test::ScenarioFileBytes(scenario, kSeed, mode, kCount);
    for (const PopulationIndex* seeded : {static_cast<const PopulationIndex*>(nullptr), &population}) {
      ScenarioRules rules(scenario, seeded);
      const WalkResult walk = Walk(bytes, rules);
      EXPECT_EQ(walk.end, WalkEnd::kValid) << (walk.violation ? DescribeViolation(*walk.violation) : "");
      EXPECT_EQ(walk.entries, static_cast<std::uint64_t>(kCount));
    }
  }
}

// The default law's rules stop such a file at once: its seconds, its days
// after the 28th and its numbers are not the default's.
TEST(ScenarioRulesTest, WithoutTheScenarioTheDefaultRulesRefuseItsFile) {
  const Bytes bytes = test::ScenarioFileBytes(test::ScenarioOf(kOffice), kSeed, OutputMode::kPlain, kCount);
  MemoryInputFile input(bytes);
  EntryVisitor nothing;
  EXPECT_EQ(WalkCallFile(input, nothing).end, WalkEnd::kViolation);
}

struct Breakage {
  const char* what;
  std::function<void(Bytes&)> damage;  // of a plain file of the office scenario
  bool seeded;                         // the walk knows the seed
  Rule rule;
  std::size_t entry;  // from 1; 0: the entry the damage chose, found by comparing
  std::size_t offset_in_record;
};

void SetTimestamp(Bytes& bytes, std::size_t index, double timestamp) {
  CallRecord record = RecordAt(bytes, index);
  record.set_timestamp(timestamp);
  PutRecord(bytes, index, record);
}

void SetNumber(Bytes& bytes, std::size_t index, std::string_view number) {
  CallRecord record = RecordAt(bytes, index);
  record.set_text(layout::kNumber, number);
  PutRecord(bytes, index, record);
}

// The first call of the file later than the one before it.
std::size_t FirstLaterCall(const Bytes& bytes) {
  for (std::size_t i = 1;; ++i) {
    if (RecordAt(bytes, i).timestamp() > RecordAt(bytes, i - 1).timestamp()) return i;
  }
}

TEST(ScenarioRulesTest, EachBrokenPromiseIsFoundWithItsRuleEntryAndByte) {
  const scenario::Scenario scenario = test::ScenarioOf(kOffice);
  const PopulationIndex population(*scenario.numbers, kSeed);
  constexpr std::size_t kLate = 1500;  // by then every member of the population has called
  const Breakage cases[] = {
      {"a day after the span", [](Bytes& b) { SetTimestamp(b, 10, TimestampOf(2024, 4, 1, 36000000)); }, false,
       Rule::kScenarioTimeWindow, 11, layout::kTimestamp},
      {"a second before the span", [](Bytes& b) { SetTimestamp(b, 0, TimestampOf(2024, 2, 29, 86399000)); }, false,
       Rule::kScenarioTimeWindow, 1, layout::kTimestamp},
      {"half a second", [](Bytes& b) { SetTimestamp(b, 10, TimestampOf(2024, 3, 4, 36000500)); }, false,
       Rule::kScenarioTimeStep, 11, layout::kTimestamp},
      {"03:00, an hour of weight 0", [](Bytes& b) { SetTimestamp(b, 10, TimestampOf(2024, 3, 5, 10800000)); }, false,
       Rule::kScenarioTimeWeight, 11, layout::kTimestamp},
      {"a Sunday, of weight 0", [](Bytes& b) { SetTimestamp(b, 10, TimestampOf(2024, 3, 3, 36000000)); }, false,
       Rule::kScenarioTimeWeight, 11, layout::kTimestamp},
      {"a timestamp one bit off its millisecond",
       [](Bytes& b) { SetTimestamp(b, 10, std::nextafter(RecordAt(b, 10).timestamp(), INFINITY)); }, false,
       Rule::kTimestampRounding, 11, layout::kTimestamp},
      {"kind 2, of weight 0",
       [](Bytes& b) {
         // A kind-0 call, so that kind 2 asks for no other field.
         std::size_t i = 10;
         while (RecordAt(b, i).kind() != CallKind::k0) ++i;
         CallRecord record = RecordAt(b, i);
         record.set_kind(CallKind::k2);
         PutRecord(b, i, record);
       },
       false, Rule::kScenarioKindWeight, 0, layout::kKind},
      {"a 9, not among the digits",
       [](Bytes& b) {
         std::string number(RecordAt(b, 10).number());
         number.back() = '9';
         SetNumber(b, 10, number);
       },
       false, Rule::kScenarioNumberDigit, 11, 0},
      {"a number of no pattern", [](Bytes& b) { SetNumber(b, 10, "12345"); }, false, Rule::kScenarioNumberPattern, 11,
       layout::kNumber.offset},
      {"two calls out of order",
       [](Bytes& b) {
         const std::size_t i = FirstLaterCall(b);
         const double earlier = RecordAt(b, i - 1).timestamp();
         SetTimestamp(b, i - 1, RecordAt(b, i).timestamp());
         SetTimestamp(b, i, earlier);
       },
       false, Rule::kScenarioOrder, 0, layout::kTimestamp},
      {"a sixth number", [](Bytes& b) { SetNumber(b, kLate - 1, "111111111"); }, false, Rule::kScenarioPopulationSize,
       kLate, layout::kNumber.offset},
      {"a number outside the seed's population", [](Bytes& b) { SetNumber(b, 10, "111111111"); }, true,
       Rule::kScenarioPopulationMember, 11, layout::kNumber.offset},
  };
  const Bytes sound = test::ScenarioFileBytes(scenario, kSeed, OutputMode::kPlain, kCount);
  for (const Breakage& c : cases) {
    Bytes bytes = sound;
    c.damage(bytes);
    // Where the case searched for its entry, the first record that differs is it.
    std::size_t entry = c.entry;
    if (entry == 0) {
      std::size_t i = 0;
      while (std::ranges::equal(RecordAt(bytes, i).bytes(), RecordAt(sound, i).bytes())) ++i;
      entry = c.rule == Rule::kScenarioOrder ? i + 2 : i + 1;
    }
    std::size_t offset = c.offset_in_record;
    if (c.rule == Rule::kScenarioNumberDigit)
      offset = layout::kNumber.offset + RecordAt(bytes, entry - 1).number().size();
    ScenarioRules rules(scenario, c.seeded ? &population : nullptr);
    const WalkResult walk = Walk(bytes, rules);
    ASSERT_EQ(walk.end, WalkEnd::kViolation) << c.what;
    EXPECT_EQ(RuleId(walk.violation->rule), RuleId(c.rule)) << c.what << ": " << walk.violation->message;
    EXPECT_EQ(walk.violation->entry, entry) << c.what;
    EXPECT_EQ(walk.violation->offset, (entry - 1) * layout::kRecordSize + offset) << c.what;
    EXPECT_FALSE(walk.violation->message.empty()) << c.what;
  }
}

// A scenario of [kinds] alone keeps the default law for the rest: its times
// and numbers are judged as ever.
TEST(ScenarioRulesTest, ATableLeftOutKeepsTheDefaultRules) {
  const scenario::Scenario scenario = test::ScenarioOf("[kinds]\nweights = [1, 1, 0, 0]\n");
  Bytes bytes = test::ScenarioFileBytes(scenario, kSeed, OutputMode::kPlain, 100);
  ScenarioRules sound_rules(scenario, nullptr);
  ASSERT_EQ(Walk(bytes, sound_rules).end, WalkEnd::kValid);

  SetTimestamp(bytes, 3, OleTimestamp({2005, 1, 29}, 10, 0));
  ScenarioRules rules(scenario, nullptr);
  const WalkResult walk = Walk(bytes, rules);
  ASSERT_EQ(walk.end, WalkEnd::kViolation);
  EXPECT_EQ(RuleId(walk.violation->rule), "timestamp-day-after-28");
  EXPECT_EQ(walk.violation->entry, 4U);
}

}  // namespace
}  // namespace kolvento
