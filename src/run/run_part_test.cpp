#include "synthesis/run_part.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "run/generation_run.h"
#include "test_support/fake_file_system.h"
#include "test_support/fake_window_services.h"

namespace kolvento {
namespace {

TEST(RunPartTest, PartsTakeWholeBlocks) {
  struct Case {
    const char* comment;
    std::int64_t calls;
    RunPart part;
    CallRange expected;
  };
  const Case cases[] = {
      {"one part is the whole run", 70001, {1, 1}, {0, 70001}},
      {"8 blocks in 7 parts: the first has one", 70001, {1, 7}, {0, 10000}},
      {"8 blocks in 7 parts: the last has two, the short one last", 70001, {7, 7}, {60000, 70001}},
      {"8 blocks in 3 parts: floor(8/3) = 2", 70001, {1, 3}, {0, 20000}},
      {"8 blocks in 3 parts: blocks 2 to 4", 70001, {2, 3}, {20000, 50000}},
      {"8 blocks in 3 parts: blocks 5 to 7", 70001, {3, 3}, {50000, 70001}},
      {"one block, three parts: the first two are empty", 5, {1, 3}, {0, 0}},
      {"one block, three parts: the second is empty", 5, {2, 3}, {0, 0}},
      {"one block, three parts: the last has it", 5, {3, 3}, {0, 5}},
      {"a billion calls, the middle of a thousand parts", 1'000'000'000, {500, 1000}, {499'000'000, 500'000'000}},
      {"the largest N", 1'000'000'000, {4294967295, 4294967295}, {999'990'000, 1'000'000'000}},
  };
  for (const Case& c : cases) {
    const CallRange got = CallsOfPart(c.calls, c.part);
    EXPECT_EQ(got.first, c.expected.first) << c.comment;
    EXPECT_EQ(got.end, c.expected.end) << c.comment;
  }
}

// Whatever the count and N, the parts in order tile the run exactly, and each
// starts at a block, which is where a part's generator can start.
TEST(RunPartTest, PartsInOrderAreTheWholeRun) {
  for (std::int64_t calls : {1, 9999, 10000, 10001, 70001, 123456}) {
    for (std::int64_t n = 1; n <= 17; ++n) {
      std::int64_t next = 0;
      for (std::int64_t k = 1; k <= n; ++k) {
        const CallRange range = CallsOfPart(calls, {k, n});
        ASSERT_EQ(range.first, next) << calls << " calls, part " << k << "/" << n;
        ASSERT_LE(range.first, range.end);
        if (range.size() > 0) {
          ASSERT_EQ(range.first % 10000, 0);
        }
        next = range.end;
      }
      ASSERT_EQ(next, calls) << calls << " calls in " << n << " parts";
    }
  }
}

// Files too large to keep (70001 calls with recordings are 2.3 GB) are
// folded into a digest as they are written: one digest over several files,
// written in turn, is the digest of their concatenation. Every write of the
// run is hashed whole; std::hash of a string_view runs in the standard
// library's own optimised code, which keeps the sanitizer build fast too.
class DigestFileSystem final : public FileSystem {
 public:
  std::uint64_t digest = 0;
  std::uint64_t bytes = 0;

  CreatedFile CreateReplacement(const std::string& /*final_path*/) override {
    return {std::make_unique<DigestFile>(*this), Status::Ok()};
  }

  OpenedInput OpenForReading(const std::string& path) override { return {nullptr, Unused(path)}; }
  std::unique_ptr<InputFile> ReadDescriptor(int /*fd*/, std::string /*name*/) override { return nullptr; }
  std::unique_ptr<OutputFile> WriteDescriptor(int /*fd*/, std::string /*name*/) override { return nullptr; }
  std::unique_ptr<OutputFile> WriteStream(int /*fd*/, std::string /*name*/) override { return nullptr; }
  CreatedFile OpenForWriting(const std::string& path) override { return {nullptr, Unused(path)}; }
  Status MakeDirectory(const std::string& path) override { return Unused(path); }
  Status Remove(const std::string& path) override { return Unused(path); }
  IdentifiedFile Identify(const std::string& path) override { return {{}, Unused(path)}; }
  IdentifiedFile IdentifyDescriptor(int /*fd*/) override { return {{}, Unused("descriptor")}; }

 private:
  static Status Unused(const std::string& what) { return Status::Error(what + ": not used by a run"); }

  class DigestFile final : public OutputFile {
   public:
    explicit DigestFile(DigestFileSystem& fs) : fs_(fs) {}
    Status Write(std::span<const std::uint8_t> piece) override {
      const std::string_view text(reinterpret_cast<const char*>(piece.data()), piece.size());
      fs_.digest = (fs_.digest ^ std::hash<std::string_view>{}(text)) * 0x100000001b3u + piece.size();
      fs_.bytes += piece.size();
      return Status::Ok();
    }
    Status Close() override { return Status::Ok(); }
    void Discard() override {}

   private:
    DigestFileSystem& fs_;
  };
};

// 70001 calls are 8 blocks, the last of one call, so that with every N here
// each part has at least one block.
TEST(RunPartTest, PartsConcatenatedAreTheWholeFile) {
  const int calls = 70001;
  for (OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    SCOPED_TRACE(std::string(OutputFileName(mode)));
    RunSettings settings;
    settings.count = calls;
    settings.mode = mode;
    settings.seed = 31;
    test::FakeWindowServices services;
    DigestFileSystem whole;
    ASSERT_EQ(GenerationRun(settings, services, whole).result, RunResult::kCompleted);

    for (std::int64_t n : {1, 2, 3, 4, 7}) {
      DigestFileSystem parts;
      int calls_made = 0;
      for (std::int64_t k = 1; k <= n; ++k) {
        settings.part = RunPart{k, n};
        const RunOutcome outcome = GenerationRun(settings, services, parts);
        ASSERT_EQ(outcome.result, RunResult::kCompleted);
        EXPECT_GE(outcome.calls_generated, 10000) << "part " << k << "/" << n << " has a block";
        EXPECT_EQ(services.maximum(), outcome.calls_generated) << "the bar counts the part's calls";
        calls_made += outcome.calls_generated;
      }
      EXPECT_EQ(calls_made, calls) << n << " parts";
      EXPECT_EQ(parts.bytes, whole.bytes) << n << " parts";
      EXPECT_EQ(parts.digest, whole.digest) << n << " parts";
    }
  }
}

TEST(RunPartTest, APartWithoutABlockIsAnEmptyFile) {
  FakeFileSystem files;
  test::FakeWindowServices services;
  RunSettings settings;
  settings.count = 5;
  settings.seed = 1;
  settings.part = RunPart{2, 3};
  const RunOutcome outcome = GenerationRun(settings, services, files);
  EXPECT_EQ(outcome.result, RunResult::kCompleted);
  EXPECT_EQ(outcome.calls_generated, 0);
  ASSERT_TRUE(files.files.contains("./Rozmowy.XR6"));
  EXPECT_TRUE(files.files.at("./Rozmowy.XR6").empty());
  EXPECT_EQ(services.maximum(), 0);
}

}  // namespace
}  // namespace kolvento
