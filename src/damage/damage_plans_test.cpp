#include "damage/damage_plans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "damage/damage_pass.h"
#include "damage/rule_damage.h"
#include "platform/memory_input_file.h"
#include "synthesis/random_source.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

// An output that counts what it is given.
struct CountingOutput final : OutputFile {
  Status Write(std::span<const std::uint8_t> written) override {
    bytes += written.size();
    return Status::Ok();
  }
  Status Close() override { return Status::Ok(); }
  void Discard() override {}
  std::uint64_t bytes = 0;
};

// The size each file of a corpus is estimated at before it is made, for the
// room the corpus needs, against the size the pass then makes, whatever its
// damage (a few bytes changed, a file cut short, bytes added, a file of one
// entry or of none): off by less than one of the source's mean entry, also
// where entries vary in length (recordings of 5 to 13 digits, none for
// calls of kinds 2 and 3) and a file cut at an entry is estimated from the
// mean. The outputs are counted, not kept: the larger source makes 1.5 GB.
TEST(DamagePlansTest, EachFileIsEstimatedWithinAnEntryOfItsSize) {
  const struct {
    OutputMode mode;
    int count;
    std::uint32_t seed;
  } sources[] = {
      {OutputMode::kPlain, 40, 1},
      {OutputMode::kPlain, 1, 2},
      {OutputMode::kWithRecordings, 2000, 7},
      {OutputMode::kWithRecordings, 1, 42},
  };
  for (const auto& source : sources) {
    const Bytes bytes = test::GeneratedFile(source.mode, source.count, source.seed);
    // A file with recordings holds only the calls of kinds 0 and 1.
    const SourceSize size{bytes.size(), test::ReadToEnd(bytes).entries};
    const std::string name =
        std::string(source.mode == OutputMode::kPlain ? "plain" : "recordings") + " of " + std::to_string(source.count);
    Mt19937Source draws(3);
    Corpus corpus = CorpusFor(source.mode, size.entries, draws);
    // The cut rules once more, at the first entry and at the last.
    for (const Rule rule : {Rule::kIncompleteRecord, Rule::kIncompleteRecording}) {
      if (!ReachOf(rule).Covers(source.mode)) continue;
      for (const std::uint64_t entry : {std::uint64_t{1}, size.entries}) {
        corpus.files.push_back(
            {std::string(RuleId(rule)) + " at " + std::to_string(entry), "", std::make_unique<RulePlan>(rule, entry)});
      }
    }
    std::vector<DamagePlan*> plans;
    for (const CorpusFile& file : corpus.files) plans.push_back(file.plan.get());
    std::vector<CountingOutput> outputs(plans.size());
    std::vector<PassOutput> pass_outputs;
    for (std::size_t i = 0; i < plans.size(); ++i) pass_outputs.push_back({plans[i], &outputs[i]});
    MemoryInputFile input(bytes);
    const PassResult pass = RunDamagePass(input, pass_outputs);
    ASSERT_EQ(pass.read.end, ReadEnd::kValid) << name;

    std::uint64_t made_total = 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
      const std::uint64_t made = outputs[i].bytes;
      ASSERT_EQ(made, pass.made[i].size) << name << ", " << corpus.files[i].name;
      const std::uint64_t estimated = plans[i]->EstimatedSize(size);
      made_total += made;
      EXPECT_LT(std::abs(static_cast<double>(estimated) - static_cast<double>(made)),
                static_cast<double>(size.MeanEntry()))
          << name << ", " << corpus.files[i].name << ": estimated " << estimated << " bytes, made " << made;
    }
    const std::vector<const DamagePlan*> all(plans.begin(), plans.end());
    const std::uint64_t estimated_total = EstimatedTotalSize(all, size);
    EXPECT_NEAR(static_cast<double>(estimated_total), static_cast<double>(made_total),
                static_cast<double>(made_total) * 0.02)
        << name << ": the corpus is estimated at " << estimated_total << " bytes, made " << made_total;
  }
}

}  // namespace
}  // namespace kolvento
