/*
 * Checks the scenario's rules by making files from a scenario, changing some of their bytes and
 * reading them back. The helpers at the top take a record out of a plain file by its index, change
 * a field and put it back. One test expects untouched files to pass; another breaks one promise at
 * a time and expects the exact rule, entry and byte. The last compares the quick and the full
 * check of single records over many changed ones. Rules remember earlier calls, so each reading of
 * a file gets a new ScenarioRules.
 */
#include "conformance/scenario_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "callfile/ole_date.h"
#include "callfile/record_check.h"
#include "callfile/record_layout.h"
#include "callfile/recording_format.h"
#include "platform/memory_input_file.h"
#include "test_support/scenario_file_bytes.h"
#include "test_support/test_call_files.h"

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

// Makes the files and draws the PopulationIndex alike; with two different seeds, the numbers of a
// file need not be members of the index.
constexpr std::uint32_t kSeed = 7;
// Must stay above kLate in the test of broken promises, which changes a record that far into the
// file.
constexpr std::int64_t kCount = 2000;

// Takes the rules as non-const, as reading a file to its end changes what they remember.
ReadOutcome Read(const Bytes& bytes, ContentRules& rules) {
  MemoryInputFile input(bytes);
  return test::ReadToEnd(input, &rules);
}

// Finds the record by multiplying, which holds for a plain file alone: with recordings, the bytes
// of each recording stand between the records. `index` counts from 0, while the entries of a
// violation count from 1.
CallRecord RecordAt(const Bytes& bytes, std::size_t index) {
  return CallRecord(std::span(bytes).subspan(index * layout::kRecordSize).first<layout::kRecordSize>());
}

// Overwrites the record in place, so the file keeps its length and the other records their
// offsets.
void PutRecord(Bytes& bytes, std::size_t index, const CallRecord& record) {
  std::ranges::copy(record.bytes(), bytes.begin() + static_cast<std::ptrdiff_t>(index * layout::kRecordSize));
}

// Builds the timestamp from a whole millisecond, so it never fails for rounding: 36000000 is
// 10:00, and 86399000 is 23:59:59.
double TimestampOf(int year, int month, int day, std::int64_t millisecond_of_day) {
  return OleTimestampOfMillisecond(OleDayNumber({year, month, day}) * kMillisecondsPerDay + millisecond_of_day);
}

// The count of entries is checked as well as the end, so a reading that stopped early would not
// pass.
TEST(ScenarioRulesTest, FilesOfTheScenarioKeepEveryRuleInBothFormatsWithAndWithoutTheSeed) {
  const scenario::Scenario scenario = test::ScenarioOf(kOffice);
  const PopulationIndex population(*scenario.numbers, kSeed);
  for (const OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    const Bytes bytes = test::ScenarioFileBytes(scenario, kSeed, mode, kCount);
    for (const PopulationIndex* seeded : {static_cast<const PopulationIndex*>(nullptr), &population}) {
      ScenarioRules rules(scenario, seeded);
      const ReadOutcome read = Read(bytes, rules);
      EXPECT_EQ(read.end, ReadEnd::kValid) << (read.violation ? DescribeViolation(*read.violation) : "");
      EXPECT_EQ(read.entries, static_cast<std::uint64_t>(kCount));
    }
  }
}

// The default law's rules stop such a file at once: its seconds, its days
// after the 28th and its numbers are not the default's.
TEST(ScenarioRulesTest, WithoutTheScenarioTheDefaultRulesRefuseItsFile) {
  const Bytes bytes = test::ScenarioFileBytes(test::ScenarioOf(kOffice), kSeed, OutputMode::kPlain, kCount);
  EXPECT_EQ(test::ReadToEnd(bytes).end, ReadEnd::kViolation);
}

// One way to spoil a sound file, and the violation that must come of it. The reader stops at the
// first violation, so the damage must break nothing in an earlier record.
struct Breakage {
  const char* what;
  std::function<void(Bytes&)> damage;  // of a plain file of the office scenario
  bool seeded;                         // the reader's rules know the seed
  Rule rule;
  std::size_t entry;  // from 1; 0: the entry the damage chose, found by comparing
  // Not used for kScenarioNumberDigit, where the byte depends on the number's length and is worked
  // out in the test.
  std::size_t offset_in_record;
};

void SetTimestamp(Bytes& bytes, std::size_t index, double timestamp) {
  CallRecord record = RecordAt(bytes, index);
  record.set_timestamp(timestamp);
  PutRecord(bytes, index, record);
}

// Changes the number field alone, which is enough in a plain file; with recordings, the
// recording_length would have to follow the number.
void SetNumber(Bytes& bytes, std::size_t index, std::string_view number) {
  CallRecord record = RecordAt(bytes, index);
  record.set_text(layout::kNumber, number);
  PutRecord(bytes, index, record);
}

// The first call of the file later than the one before it.
std::size_t FirstLaterCall(const Bytes& bytes) {
  // Starts at 1 to have a call before it. The loop has no bound and relies on the file holding two
  // neighbouring calls of different times, in rising order.
  for (std::size_t i = 1;; ++i) {
    if (RecordAt(bytes, i).timestamp() > RecordAt(bytes, i - 1).timestamp()) return i;
  }
}

// Each case damages its own copy of one sound file. A record changed at index 10 is expected as
// entry 11.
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
         // The index is known only after the search, so the case gives entry 0 and the test finds
         // the record by comparing.
         CallRecord record = RecordAt(b, i);
         record.set_kind(CallKind::k2);
         PutRecord(b, i, record);
       },
       false, Rule::kScenarioKindWeight, 0, layout::kKind},
      {"a 9, not among the digits",
       [](Bytes& b) {
         // Both patterns end in '#', so a 9 in the last place leaves length and fixed digits
         // fitting. That makes it a broken digit and not a number of no pattern.
         std::string number(RecordAt(b, 10).number());
         number.back() = '9';
         SetNumber(b, 10, number);
       },
       false, Rule::kScenarioNumberDigit, 11, 0},
      {"a number of no pattern", [](Bytes& b) { SetNumber(b, 10, "12345"); }, false, Rule::kScenarioNumberPattern, 11,
       layout::kNumber.offset},
      {"two calls out of order",
       [](Bytes& b) {
         // Exchanges the times of two neighbours. Both times were in the file already and so stay
         // sound by themselves, which leaves the order as the one promise broken.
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
      // Ends because the damage has changed at least one record.
      std::size_t i = 0;
      while (std::ranges::equal(RecordAt(bytes, i).bytes(), RecordAt(sound, i).bytes())) ++i;
      // An exchange changes two records, and the second is the one found too early. If the records
      // at indexes 4 and 5 were exchanged, i is 4 and the violation is at entry 6; a single
      // changed record at index 4 would be entry 5.
      entry = c.rule == Rule::kScenarioOrder ? i + 2 : i + 1;
    }
    std::size_t offset = c.offset_in_record;
    // The changed digit is the last one. The characters begin one byte into the field, so for a
    // number of 9 digits it stands at the field's offset + 9.
    if (c.rule == Rule::kScenarioNumberDigit)
      offset = layout::kNumber.offset + RecordAt(bytes, entry - 1).number().size();
    // With a population given, CheckNext returns before it counts distinct numbers, so the case of
    // the sixth number has to run without one.
    ScenarioRules rules(scenario, c.seeded ? &population : nullptr);
    const ReadOutcome read = Read(bytes, rules);
    // Stops the test here, because the lines below read the violation.
    ASSERT_EQ(read.end, ReadEnd::kViolation) << c.what;
    EXPECT_EQ(RuleId(read.violation->rule), RuleId(c.rule)) << c.what << ": " << read.violation->message;
    EXPECT_EQ(read.violation->entry, entry) << c.what;
    // The offset counts from the start of the file: for entry 11, ten whole records come before
    // it.
    EXPECT_EQ(read.violation->offset, (entry - 1) * layout::kRecordSize + offset) << c.what;
    EXPECT_FALSE(read.violation->message.empty()) << c.what;
  }
}

// A scenario of [kinds] alone keeps the default law for the rest: its times
// and numbers are judged as ever.
TEST(ScenarioRulesTest, ATableLeftOutKeepsTheDefaultRules) {
  const scenario::Scenario scenario = test::ScenarioOf("[kinds]\nweights = [1, 1, 0, 0]\n");
  Bytes bytes = test::ScenarioFileBytes(scenario, kSeed, OutputMode::kPlain, 100);
  // The untouched file has to pass first, so that the violation below can come only from the
  // changed timestamp.
  ScenarioRules sound_rules(scenario, nullptr);
  ASSERT_EQ(Read(bytes, sound_rules).end, ReadEnd::kValid);

  // A 29th, which the default law refuses. The scenario has no [time], so judges_time() is false
  // and that law still holds.
  SetTimestamp(bytes, 3, OleTimestamp({2005, 1, 29}, 10, 0));
  ScenarioRules rules(scenario, nullptr);
  const ReadOutcome read = Read(bytes, rules);
  ASSERT_EQ(read.end, ReadEnd::kViolation);
  EXPECT_EQ(RuleId(read.violation->rule), "timestamp-day-after-28");
  // Index 3 is the fourth entry.
  EXPECT_EQ(read.violation->entry, 4U);
}

// The reader asks SoundRecordTime of every record and CheckRecord only of
// one it refuses: under a scenario's rules too, the two must agree on every
// record, changed or not, and on its time.
TEST(ScenarioRulesTest, TheQuickCheckAndTheFullCheckGiveTheSameAnswerUnderAScenario) {
  const scenario::Scenario office = test::ScenarioOf(kOffice);
  const scenario::Scenario kinds_only = test::ScenarioOf("[kinds]\nweights = [1, 1, 1, 0]\n");
  const PopulationIndex population(*office.numbers, kSeed);
  const std::uint8_t values[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x09, 0x0A, 0x0D,
                                 0x10, 0x1F, '0',  '1',  '5',  '6',  '9',  ':',  0xFF};
  std::mt19937 random(20240612);  // a fixed seed: the same records on every run
  // Both ends are included, so the random changes fall from the kind up to kOddDigit and leave the
  // bytes outside that range alone.
  std::uniform_int_distribution<std::size_t> field_byte(layout::kKind, layout::kOddDigit);
  std::uniform_int_distribution<int> byte_value(0, 255);
  struct Judged {
    const scenario::Scenario* scenario;
    const PopulationIndex* population;
    const char* name;
  };
  for (const Judged& judged : {Judged{&office, &population, "office"}, Judged{&office, nullptr, "office, no seed"},
                               Judged{&kinds_only, nullptr, "kinds only"}}) {
    for (const OutputMode format : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
      const Bytes file = test::ScenarioFileBytes(*judged.scenario, kSeed, format, 60);
      // One object judges thousands of unrelated records in no order of time. That works because
      // the checks of a single time, number or kind are const and remember nothing.
      ScenarioRules rules(*judged.scenario, judged.population);
      std::size_t accepted = 0;
      std::size_t refused = 0;
      // Sends one record through both checks. A failed ASSERT in here leaves the lambda and not
      // the test, so the records after it are still judged.
      const auto expect_same = [&](const CallRecord& record, const std::string& what) {
        const RecordVerdict verdict = CheckRecord(record, format, 0, 1, &rules);
        const std::optional<CallTime> sound = SoundRecordTime(record.bytes(), format, rules);
        // SoundRecordTime must give a time exactly when CheckRecord finds no violation.
        ASSERT_EQ(sound.has_value(), !verdict.violation.has_value())
            << judged.name << (format == OutputMode::kPlain ? ", plain, " : ", with recordings, ") << what << ": "
            << (verdict.violation ? verdict.violation->message : "CheckRecord finds nothing wrong");
        // Picks one of the two counters and adds 1 to it; the end of the test looks at both.
        ++(sound ? accepted : refused);
        if (sound) {
          EXPECT_EQ(IsoLocalTime(*sound), IsoLocalTime(*verdict.time)) << judged.name << ", " << what;
        }
      };
      std::size_t records = 0;
      // Walks the first six records in either format, and stops before a record that would not fit
      // in the file.
      for (std::size_t at = 0; at + layout::kRecordSize <= file.size() && records < 6; ++records) {
        const CallRecord base{std::span(file).subspan(at).first<layout::kRecordSize>()};
        // Steps over the record and the recording that follows it, using the length in the
        // untouched record.
        at += layout::kRecordSize + base.recording_length();
        const std::string where = "record " + std::to_string(records);
        expect_same(base, where);
        // Goes over the whole record, also the bytes that the random rounds below never touch.
        for (std::size_t offset = 0; offset < layout::kRecordSize; ++offset) {
          for (const std::uint8_t value : values) {
            // The record would be the same as the base, which has been judged already.
            if (base.u8(offset) == value) continue;
            CallRecord record = base;
            record.set_u8(offset, value);
            expect_same(record, where + ", byte " + std::to_string(offset) + " set to " + std::to_string(value));
          }
        }
        for (int round = 0; round < 2000; ++round) {
          CallRecord record = base;
          // Makes 2, 3 or 4 changes by turns: round 0 makes two, round 1 three, round 2 four. Two
          // of them may fall on the same byte.
          for (int i = 0; i < 2 + round % 3; ++i) {
            const int kind_of_value = byte_value(random) % 3;
            // About a third of the changes write a digit, a third a zero byte and a third any
            // byte. For a digit, a draw of 17 gives '0' + 7, the character '7'.
            const int value = kind_of_value == 0   ? '0' + byte_value(random) % 10
                              : kind_of_value == 1 ? 0
                                                   : byte_value(random);
            record.set_u8(field_byte(random), static_cast<std::uint8_t>(value));
          }
          // Now and then with the recording_length its number would have.
          if (round % 4 == 0 && format == OutputMode::kWithRecordings) {
            record.set_recording_length(RecordingLength(record.number()));
          }
          expect_same(record, where + ", round " + std::to_string(round));
        }
        // Times of the scenario's steps and out of them, and numbers of its patterns and not.
        for (const double timestamp : {TimestampOf(2024, 3, 4, 36000000), TimestampOf(2024, 3, 4, 36000500),
                                       TimestampOf(2024, 3, 3, 36000000), TimestampOf(2024, 3, 5, 10800000),
                                       TimestampOf(2024, 4, 1, 36000000), OleTimestamp({2004, 3, 7}, 14, 5)}) {
          // Under the office rules only the first of these times is sound: 4 March 2024 is a
          // Monday, and 10:00 has a weight. The others miss the step, the weekday, the hour or the
          // span.
          CallRecord record = base;
          record.set_timestamp(timestamp);
          expect_same(record, where + ", timestamp " + std::to_string(timestamp));
        }
        for (const char* number : {"123451234", "123456789", "0048123451234", "19123", "", "1234512345"}) {
          // Two of these numbers fit the office patterns: 123451234 and 0048123451234. Membership
          // in the seed's population is a matter for CheckNext, so it plays no part here.
          CallRecord record = base;
          record.set_text(layout::kNumber, number);
          // Sets the length that belongs to the new number, in place of the one left from the base
          // record.
          if (format == OutputMode::kWithRecordings) record.set_recording_length(RecordingLength(number));
          expect_same(record, where + ", number " + number);
        }
      }
      // Fails if the file held fewer than six records, when the walk would have ended early and
      // tested less.
      ASSERT_EQ(records, 6u) << judged.name;
      // Both answers given many times: the test says something of each.
      EXPECT_GT(accepted, 50u) << judged.name;
      EXPECT_GT(refused, 1000u) << judged.name;
    }
  }
}

}  // namespace
}  // namespace kolvento
