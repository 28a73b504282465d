#include "damage/rule_damage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "damage/damage_plans.h"
#include "test_support/damage_in_memory.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

struct Source {
  OutputMode mode;
  std::uint32_t seed;
  int count;
};

std::string Describe(const Source& source) {
  return std::string(source.mode == OutputMode::kPlain ? "plain" : "recordings") + " seed " +
         std::to_string(source.seed) + " count " + std::to_string(source.count);
}

OutputMode FormatOf(OutputMode mode) { return mode; }

// Every rule, in every format it applies to, at its first entry, one in the
// middle and the last, of files from a few seeds: the inspector's reader
// reports exactly the rule, the entry and the offset the damage recorded,
// and the file is its source but for the recorded bytes. The pass reads the
// source in odd-sized pieces, so entries straddle the pass's reads.
TEST(RuleDamageTest, EveryRuleIsReportedWhereItWasBrokenAndNothingElseChanges) {
  const Source sources[] = {
      {OutputMode::kPlain, 1, 40},
      {OutputMode::kPlain, 2026, 9},
      {OutputMode::kWithRecordings, 7, 30},
      {OutputMode::kWithRecordings, 42, 12},
  };
  for (const Source& source : sources) {
    const Bytes bytes = test::GeneratedFile(source.mode, source.count, source.seed);
    const ReadOutcome sound = test::ReadToEnd(bytes);
    ASSERT_EQ(sound.end, ReadEnd::kValid);
    const std::uint64_t entries = sound.entries;
    for (const RuleName& name : kRuleNames) {
      const RuleReach reach = ReachOf(name.rule);
      if (!reach.Covers(FormatOf(source.mode))) continue;
      for (const std::uint64_t entry : {reach.first_entry, (entries + 1) / 2, entries}) {
        SCOPED_TRACE(Describe(source) + ", " + std::string(name.id) + " at entry " + std::to_string(entry));
        RulePlan plan(name.rule, entry);
        DamagePlan* plans[] = {&plan};
        const test::Damaged damaged = test::DamageInMemory(bytes, plans, 4093);
        ASSERT_EQ(damaged.pass.read.end, ReadEnd::kValid);
        const MadeFile& made = damaged.pass.made[0];
        ASSERT_TRUE(made.violation);
        EXPECT_EQ(made.violation->rule, name.rule);
        EXPECT_EQ(made.violation->entry, entry);

        const ReadOutcome read = test::ReadToEnd(damaged.files[0]);
        ASSERT_EQ(read.end, ReadEnd::kViolation);
        EXPECT_EQ(RuleId(read.violation->rule), name.id) << read.violation->message;
        EXPECT_EQ(read.violation->entry, made.violation->entry);
        EXPECT_EQ(read.violation->offset, made.violation->offset) << read.violation->message;
        // A first record cut short says no format at all; no other damage
        // may change the one it says.
        if (read.format_known) {
          EXPECT_EQ(read.format, FormatOf(source.mode)) << "the format recognised changed";
        }
        EXPECT_TRUE(test::OnlyTheRecordedEdits(bytes, made, damaged.files[0]));
      }
    }
  }
}

// The offsets worked out by hand from the layout, independently of both the
// damage and the inspector. Plain files: entry K's record starts at 512 (K-1).
// Files with recordings: seed 7's first entry has number "400320446" (read
// from the file with od), whose recording is 46 and the clips of its digits,
// 46 + 4401 + 4417 + 4417 + 2908 + 3318 + 4417 + 4401 + 4401 + 4837 = 37563
// bytes, so entry 2's record starts at 512 + 37563 = 38075.
TEST(RuleDamageTest, OffsetsWorkedOutByHand) {
  struct Row {
    OutputMode mode;
    std::uint32_t seed;
    int count;
    const char* rule;
    std::uint64_t entry;
    std::uint64_t offset;
  };
  const Row rows[] = {
      {OutputMode::kPlain, 1, 10, "reserved-byte-not-zero", 1, 0},
      {OutputMode::kPlain, 1, 10, "kind-out-of-range", 3, 2 * 512 + 22},
      {OutputMode::kPlain, 1, 10, "timestamp-rounding", 10, 9 * 512 + 25},
      {OutputMode::kPlain, 1, 10, "text-padding-not-zero", 4, 3 * 512 + 34 + 3},  // code2: length, 2 digits, pad
      {OutputMode::kPlain, 1, 10, "recording-length-in-plain", 2, 512 + 211},
      {OutputMode::kPlain, 1, 10, "incomplete-record", 5, 4 * 512 + 256},
      {OutputMode::kWithRecordings, 7, 10, "recording-length-mismatch", 1, 211},
      {OutputMode::kWithRecordings, 7, 10, "recording-header", 1, 512 + 20},  // the format code
      {OutputMode::kWithRecordings, 7, 10, "recording-samples", 1, 512 + 46},
      {OutputMode::kWithRecordings, 7, 10, "incomplete-recording", 1, 512 + 37563 / 2},
      {OutputMode::kWithRecordings, 7, 10, "text-not-digit", 2, 38075 + 68 + 1},
      {OutputMode::kWithRecordings, 7, 10, "value-copy-mismatch", 2, 38075 + 138},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.rule) + " at entry " + std::to_string(row.entry));
    const Bytes bytes = test::GeneratedFile(row.mode, row.count, row.seed);
    RulePlan plan(*RuleFromId(row.rule), row.entry);
    DamagePlan* plans[] = {&plan};
    const test::Damaged damaged = test::DamageInMemory(bytes, plans);
    ASSERT_TRUE(damaged.pass.made[0].violation);
    EXPECT_EQ(damaged.pass.made[0].violation->offset, row.offset);
    const ReadOutcome read = test::ReadToEnd(damaged.files[0]);
    ASSERT_EQ(read.end, ReadEnd::kViolation);
    EXPECT_EQ(read.violation->offset, row.offset);
  }
}

// The corpus: its real-life damage and valid edge files get the verdicts
// recorded for them, and each is its source but for the recorded edits.
TEST(CorpusTest, EveryFileGetsItsRecordedVerdict) {
  const Source sources[] = {
      {OutputMode::kPlain, 5, 25}, {OutputMode::kWithRecordings, 5, 25}, {OutputMode::kPlain, 3, 1}};
  for (const Source& source : sources) {
    const Bytes bytes = test::GeneratedFile(source.mode, source.count, source.seed);
    const std::uint64_t entries = test::ReadToEnd(bytes).entries;
    Mt19937Source draws(0);
    Corpus corpus = CorpusFor(FormatOf(source.mode), entries, draws);
    std::vector<DamagePlan*> plans;
    for (const CorpusFile& file : corpus.files) plans.push_back(file.plan.get());
    const test::Damaged damaged = test::DamageInMemory(bytes, plans, 1000);
    ASSERT_EQ(damaged.pass.read.end, ReadEnd::kValid);
    for (std::size_t i = 0; i < corpus.files.size(); ++i) {
      SCOPED_TRACE(Describe(source) + ", " + corpus.files[i].name);
      const MadeFile& made = damaged.pass.made[i];
      const ReadOutcome read = test::ReadToEnd(damaged.files[i]);
      if (!made.violation) {
        EXPECT_EQ(read.end, ReadEnd::kValid) << (read.violation ? read.violation->message : "");
        continue;
      }
      ASSERT_EQ(read.end, ReadEnd::kViolation);
      EXPECT_EQ(read.violation->rule, made.violation->rule) << read.violation->message;
      EXPECT_EQ(read.violation->entry, made.violation->entry);
      EXPECT_EQ(read.violation->offset, made.violation->offset);
      if (corpus.files[i].plan->ListsEdits()) {
        EXPECT_TRUE(test::OnlyTheRecordedEdits(bytes, made, damaged.files[i]));
      }
    }
  }
}

TEST(CorpusTest, NamesOneFilePerRuleOfTheFormatAndTheRestInAFixedOrder) {
  Mt19937Source draws(0);
  const Corpus plain = CorpusFor(OutputMode::kPlain, 1, draws);
  std::vector<std::string> names;
  for (const CorpusFile& file : plain.files) names.push_back(file.name);
  // Of 21 rules, 5 are of recordings only, and recording-length-in-plain
  // needs a second entry.
  ASSERT_EQ(plain.left_out, std::vector<Rule>{Rule::kRecordingLengthInPlain});
  EXPECT_EQ(names.size(), 15u + 7u);
  EXPECT_EQ(names.front(), "incomplete-record.XR6");
  EXPECT_EQ(
      std::vector<std::string>(names.end() - 7, names.end()),
      (std::vector<std::string>{"cut-in-record.XR6", "trailing-bytes.XR6", "zero-tail.XR6", "other-format-record.XR6",
                                "valid-empty.XA6", "valid-single-call.XR6", "valid-three-shapes.XR6"}));
  const Corpus recordings = CorpusFor(OutputMode::kWithRecordings, 100, draws);
  EXPECT_TRUE(recordings.left_out.empty());
  EXPECT_EQ(recordings.files.size(), 20u + 9u);
}

TEST(CorpusTest, ThreeShapesHoldsANumberOfEachShape) {
  const Bytes bytes = test::GeneratedFile(OutputMode::kWithRecordings, 3, 7);
  Mt19937Source draws(0);
  Corpus corpus = CorpusFor(OutputMode::kWithRecordings, test::ReadToEnd(bytes).entries, draws);
  DamagePlan* plan = corpus.files.back().plan.get();
  ASSERT_EQ(corpus.files.back().name, "valid-three-shapes.XA6");
  const test::Damaged damaged = test::DamageInMemory(bytes, std::span(&plan, 1));
  json::Value described = json::Value::object();
  plan->Describe(described);
  EXPECT_EQ(json::Text(described), R"({"source_entries":[1],"numbers":["19400","400320446","0040032044640"]})");
  const ReadOutcome read = test::ReadToEnd(damaged.files[0]);
  EXPECT_EQ(read.end, ReadEnd::kValid);
  EXPECT_EQ(read.entries, 3u);
}

}  // namespace
}  // namespace kolvento
