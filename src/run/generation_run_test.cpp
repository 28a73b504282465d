#include "run/generation_run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "platform/temporary_names.h"
#include "provenance/provenance.h"
#include "synthesis/call_synthesis.h"
#include "test_support/fake_file_system.h"
#include "test_support/fake_run_observer.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;
using test::FakeRunObserver;
using Log = std::vector<std::string>;

const std::string kPlainPath = "./Rozmowy.XR6";
const std::string kRecordingsPath = "./Rozmowy.XA6";

RunSettings Plain(int count, std::uint32_t seed = 1) {
  RunSettings settings;
  settings.count = count;
  settings.seed = seed;
  return settings;
}

TEST(GenerationRunTest, TheObserverHearsTheStartAndEveryCallInOrder) {
  FakeFileSystem files;
  FakeRunObserver observer;
  observer.log_every_call = true;
  const RunOutcome outcome = GenerationRun(Plain(3), observer, files);
  EXPECT_EQ(outcome.result, RunResult::kCompleted);
  EXPECT_EQ(outcome.seed, 1u);
  EXPECT_EQ(observer.log, (Log{"started, seed 1, 3 calls", "call 1", "call 2", "call 3"}));
  EXPECT_TRUE(files.open_paths.empty()) << "the file must be closed";
}

TEST(GenerationRunTest, PlainFileHoldsOneRecordPerCallWrittenOneWriteEach) {
  for (int count : {1, 10000}) {
    FakeFileSystem files;
    FakeRunObserver observer;
    const RunOutcome outcome = GenerationRun(Plain(count), observer, files);
    ASSERT_EQ(outcome.result, RunResult::kCompleted);
    EXPECT_EQ(outcome.calls_generated, count);
    EXPECT_EQ(files.files.at(kPlainPath).size(), 512u * count);
    EXPECT_EQ(files.write_sizes, std::vector<std::size_t>(count, 512));
    EXPECT_EQ(observer.calls_made(), count);
    EXPECT_EQ(observer.calls(), count);
    const auto& bytes = files.files.at(kPlainPath);
    for (int i = 0; i < count; ++i) {
      for (int b = 0; b < 22; ++b) ASSERT_EQ(bytes[512 * i + b], 0) << "record " << i;
      for (int b = 211; b < 215; ++b) ASSERT_EQ(bytes[512 * i + b], 0) << "recording_length, record " << i;
    }
  }
}

TEST(GenerationRunTest, ACreateFailureNeverStartsTheCalls) {
  FakeFileSystem files;
  files.fail_create = true;
  FakeRunObserver observer;
  const RunOutcome outcome = GenerationRun(Plain(50), observer, files);
  EXPECT_EQ(outcome.result, RunResult::kCreateFailed);
  EXPECT_FALSE(outcome.detail.ok());
  EXPECT_TRUE(observer.log.empty());
  EXPECT_TRUE(files.files.empty());
  EXPECT_EQ(files.write_calls, 0u);
}

// A failed write must not pass for a smaller run: the file goes, and the user is told.
TEST(GenerationRunTest, FailedWriteStopsTheRunAndRemovesTheFile) {
  struct Case {
    OutputMode mode;
    std::size_t failing_write;  // counted from 0
    std::optional<int> calls_written;
  };
  const int count = 20;
  const Case cases[] = {
      {OutputMode::kPlain, 0, 0},
      {OutputMode::kPlain, 7, 7},  // one write per call
      {OutputMode::kPlain, count - 1, count - 1},
      {OutputMode::kWithRecordings, 0, std::nullopt},  // the first entry: its record and recording in one write
      {OutputMode::kWithRecordings, 5, std::nullopt},  // a later entry
  };
  for (const Case& c : cases) {
    const bool plain = c.mode == OutputMode::kPlain;
    SCOPED_TRACE(std::string(plain ? "plain" : "with recordings") + ", failing write " +
                 std::to_string(c.failing_write));
    FakeFileSystem files;
    files.fail_write_number = c.failing_write;
    FakeRunObserver observer;
    RunSettings settings = Plain(count, 2);
    settings.mode = c.mode;
    const RunOutcome outcome = GenerationRun(settings, observer, files);
    const std::string& path = plain ? kPlainPath : kRecordingsPath;
    EXPECT_EQ(outcome.result, RunResult::kWriteFailed);
    EXPECT_FALSE(outcome.detail.ok());
    if (c.calls_written) {
      EXPECT_EQ(outcome.calls_generated, *c.calls_written);
    }
    EXPECT_LT(outcome.calls_generated, count);
    EXPECT_EQ(files.write_calls, c.failing_write + 1) << "nothing may be written after the failure";
    EXPECT_FALSE(files.files.contains(path));
    EXPECT_EQ(files.discarded, Log{path});
    EXPECT_EQ(observer.calls_made(), outcome.calls_generated) << "every call written was reported, no other";
    EXPECT_EQ(observer.log, (Log{"started, seed 2, 20 calls"}));
  }
}

TEST(GenerationRunTest, FailedCloseIsAFailedWrite) {
  FakeFileSystem files;
  files.fail_close = true;
  FakeRunObserver observer;
  const RunOutcome outcome = GenerationRun(Plain(5), observer, files);
  EXPECT_EQ(outcome.result, RunResult::kWriteFailed);
  EXPECT_FALSE(files.files.contains(kPlainPath));
  EXPECT_FALSE(outcome.detail.ok());
}

// A stop before the first call (the terminal could not tell the seed) or
// after some: the name keeps what it held.
TEST(GenerationRunTest, AStopLeavesTheNameAsItWas) {
  for (int stop_after : {0, 4}) {
    SCOPED_TRACE("stop after " + std::to_string(stop_after) + " calls");
    FakeFileSystem files;
    files.files[kPlainPath] = {1, 2, 3};
    FakeRunObserver observer;
    observer.stop_after_calls = stop_after;
    const RunOutcome outcome = GenerationRun(Plain(100), observer, files);
    EXPECT_EQ(outcome.result, RunResult::kStopped);
    EXPECT_EQ(outcome.calls_generated, stop_after);
    EXPECT_EQ(files.write_calls, static_cast<std::size_t>(stop_after));
    EXPECT_EQ(files.files.at(kPlainPath), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(files.files.size(), 1u) << "no temporary file is left";
    EXPECT_EQ(observer.calls_made(), stop_after);
  }
}

TEST(GenerationRunTest, SameSeedSameFileOtherSeedOtherFile) {
  FakeFileSystem a, b, c;
  FakeRunObserver observer;
  EXPECT_EQ(GenerationRun(Plain(200, 5), observer, a).seed, 5u);
  GenerationRun(Plain(200, 5), observer, b);
  GenerationRun(Plain(200, 6), observer, c);
  EXPECT_EQ(a.files.at(kPlainPath), b.files.at(kPlainPath));
  EXPECT_NE(a.files.at(kPlainPath), c.files.at(kPlainPath));
}

TEST(GenerationRunTest, RunsWithoutASeedAreSeededAfresh) {
  FakeFileSystem a, b;
  FakeRunObserver observer;
  RunSettings settings;
  settings.count = 50;
  const RunOutcome first = GenerationRun(settings, observer, a);
  const RunOutcome second = GenerationRun(settings, observer, b);
  EXPECT_NE(first.seed, second.seed);
  EXPECT_NE(a.files.at(kPlainPath), b.files.at(kPlainPath));
}

// The same calls go wherever the front end points them.
TEST(GenerationRunTest, TheFileGoesToItsDefaultNameAnyNameOrStandardOutput) {
  struct Case {
    const char* comment;
    std::string output_path;
    bool to_standard_output;
    std::string lands_in;  // where the fake keeps the bytes
    std::string told;      // the outcome's path
  };
  const Case cases[] = {
      {"the mode's name in the directory", "", false, "dir/Rozmowy.XR6", "dir/Rozmowy.XR6"},
      {"a name of the user's", "elsewhere/calls.bin", false, "elsewhere/calls.bin", "elsewhere/calls.bin"},
      {"standard output, as written", "", true, "/dev/stdout", "(stdout)"},
  };
  FakeFileSystem reference;
  FakeRunObserver observer;
  GenerationRun(Plain(40, 8), observer, reference);
  for (const Case& c : cases) {
    FakeFileSystem files;
    RunSettings settings = Plain(40, 8);
    settings.directory = "dir";
    settings.output_path = c.output_path;
    settings.to_standard_output = c.to_standard_output;
    const RunOutcome outcome = GenerationRun(settings, observer, files);
    EXPECT_EQ(outcome.result, RunResult::kCompleted) << c.comment;
    EXPECT_EQ(outcome.path, c.told) << c.comment;
    EXPECT_EQ(files.files.size(), 1u) << c.comment << ": no other file, no temporary file left";
    EXPECT_EQ(files.files[c.lands_in], reference.files.at(kPlainPath)) << c.comment;
  }
}

// The provenance is one more output: beside the file, what the run was, with
// the seed the clock gave and the scenario whole; the file's bytes are those
// of a run without it.
TEST(GenerationRunTest, AProvenanceSaysHowTheFileWasMade) {
  constexpr std::string_view kScenario = "[kinds]\nweights = [1, 1, 0, 0]\n";
  FakeFileSystem without;
  FakeRunObserver observer;
  RunSettings settings = Plain(20001);
  settings.seed.reset();
  settings.part = RunPart{3, 3};  // the one call of the third block
  settings.mode = OutputMode::kWithRecordings;
  settings.scenario = scenario::Scenario{};
  settings.scenario->kinds = scenario::KindLaw{{1, 1, 0, 0}};
  settings.scenario_sha256 = "5b2ab6f8b6e3c4c4ad12bd6a8ddb8f6f3a5e1cf56ad2f5c1aeb6e6f0a6c5d2e1";
  settings.scenario_text = std::string(kScenario);
  settings.provenance_path = "made.json";
  FakeFileSystem files;
  const RunOutcome outcome = GenerationRun(settings, observer, files);
  ASSERT_EQ(outcome.result, RunResult::kCompleted) << outcome.detail.message();
  EXPECT_EQ(files.files.size(), 2u) << "the file and its provenance, no temporary file";

  settings.provenance_path.clear();
  settings.seed = outcome.seed;
  ASSERT_EQ(GenerationRun(settings, observer, without).result, RunResult::kCompleted);
  EXPECT_EQ(files.files.at(kRecordingsPath), without.files.at(kRecordingsPath));
  EXPECT_EQ(without.files.size(), 1u) << "no provenance unless asked for";

  EXPECT_EQ(files.Text("made.json"),
            "{\"program\":\"kolvento-cli\",\"version\":\"" + std::string(provenance::BuildVersion()) +
                "\",\"seed\":" + std::to_string(outcome.seed) +
                ",\"count\":20001,\"part\":{\"index\":3,\"of\":3},\"mode\":\"recordings\",\"scenario\":{\"sha256\":\"" +
                settings.scenario_sha256 + "\",\"text\":\"[kinds]\\u000Aweights = [1, 1, 0, 0]\\u000A\"}}\n");
}

// A provenance that cannot be opened stops the run before its first call,
// and the file is not made either; a usage error stays one.
TEST(GenerationRunTest, AProvenanceThatCannotBeOpenedMakesNoFile) {
  for (const FileType type : {FileType::kSocket, FileType::kBlockDevice}) {
    FakeFileSystem files;
    files.files["made.json"] = {};
    files.types["made.json"] = type;
    FakeRunObserver observer;
    RunSettings settings = Plain(10);
    settings.provenance_path = "made.json";
    const RunOutcome outcome = GenerationRun(settings, observer, files);
    EXPECT_EQ(outcome.result, RunResult::kCreateFailed);
    EXPECT_TRUE(outcome.refused);
    EXPECT_NE(outcome.detail.message().find("made.json"), std::string::npos) << outcome.detail.message();
    EXPECT_TRUE(observer.log.empty()) << "no call was started";
    EXPECT_EQ(files.files.size(), 1u) << "neither the file nor a temporary one";
    EXPECT_TRUE(files.open_paths.empty());
  }
}

// A device or a pipe named as the output is written as it is, never renamed
// over; anything else that is not a file is refused.
TEST(GenerationRunTest, ANameThatIsNotAFileIsWrittenOrRefusedNeverReplaced) {
  struct Case {
    FileType type;
    bool written;
  };
  for (const Case c : {Case{FileType::kCharacterDevice, true}, Case{FileType::kFifo, true},
                       Case{FileType::kSocket, false}, Case{FileType::kBlockDevice, false}}) {
    FakeFileSystem files;
    files.files["/dev/x"] = {};
    files.types["/dev/x"] = c.type;
    FakeRunObserver observer;
    RunSettings settings = Plain(10);
    settings.output_path = "/dev/x";
    const RunOutcome outcome = GenerationRun(settings, observer, files);
    EXPECT_EQ(outcome.result, c.written ? RunResult::kCompleted : RunResult::kCreateFailed);
    EXPECT_EQ(outcome.refused, !c.written);
    EXPECT_EQ(files.files.size(), 1u) << "no temporary file either";
    EXPECT_EQ(files.files.at("/dev/x").size(), c.written ? 10u * 512u : 0u);
    EXPECT_EQ(files.types.at("/dev/x"), c.type);
  }
}

TEST(GenerationRunTest, AFailedWriteToStandardOutputIsAFailedWrite) {
  FakeFileSystem files;
  files.failing_streams = {StandardStream::kOutput};
  FakeRunObserver observer;
  RunSettings settings = Plain(10);
  settings.to_standard_output = true;
  const RunOutcome outcome = GenerationRun(settings, observer, files);
  EXPECT_EQ(outcome.result, RunResult::kWriteFailed);
  EXPECT_EQ(outcome.calls_generated, 0);
  EXPECT_FALSE(outcome.detail.ok());
}

// A run seeded from the clock tells the seed it drew, to the observer before
// the first call and in the outcome, and that seed makes the same file again:
// the only way to remake a file made from the window.
TEST(GenerationRunTest, TheSeedTheClockGaveIsToldAndRemakesTheFile) {
  FakeFileSystem first, again;
  FakeRunObserver observer;
  RunSettings settings;
  settings.count = 30;
  const RunOutcome outcome = GenerationRun(settings, observer, first);
  ASSERT_EQ(observer.log, Log{"started, seed " + std::to_string(outcome.seed) + ", 30 calls"});
  settings.seed = outcome.seed;
  GenerationRun(settings, observer, again);
  EXPECT_EQ(first.files.at(kPlainPath), again.files.at(kPlainPath));
}

// The blocks of calls as docs/file-format.md derives them, written out here
// with the standard library alone: std::mt19937 seeded with the seed (block 0)
// or with std::seed_seq{seed, block}, and the bounded draw: the high half of
// output x bound, drawn again while the low half is below 2^32 mod bound.
class DocumentedBlockSource final : public RandomSource {
 public:
  DocumentedBlockSource(std::uint32_t seed, std::uint32_t block) {
    if (block == 0) {
      engine_.seed(seed);
    } else {
      std::seed_seq seeds{seed, block};
      engine_.seed(seeds);
    }
  }
  std::uint32_t Draw(std::uint32_t bound) override {
    const std::uint32_t rejected_below = (0u - bound) % bound;
    for (;;) {
      const std::uint64_t product = std::uint64_t{engine_()} * bound;
      if (static_cast<std::uint32_t>(product) >= rejected_below) return static_cast<std::uint32_t>(product >> 32);
    }
  }

 private:
  std::mt19937 engine_;
};

TEST(GenerationRunTest, CallsAreDrawnInBlocksOfTenThousand) {
  for (std::uint32_t seed : {20261215u, 4294967295u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    FakeFileSystem long_run, short_run;
    FakeRunObserver observer;
    ASSERT_EQ(GenerationRun(Plain(25000, seed), observer, long_run).result, RunResult::kCompleted);
    ASSERT_EQ(GenerationRun(Plain(10000, seed), observer, short_run).result, RunResult::kCompleted);
    const auto& whole = long_run.files.at(kPlainPath);
    const auto& first_block = short_run.files.at(kPlainPath);
    ASSERT_EQ(whole.size(), 25000u * 512);
    EXPECT_TRUE(std::equal(first_block.begin(), first_block.end(), whole.begin()))
        << "the 10000-call file is the first block of any longer run";

    for (std::uint32_t block : {1u, 2u}) {
      DocumentedBlockSource source(seed, block);
      const int calls_in_block = block == 1 ? 10000 : 5000;
      CallRecord record;
      for (std::ptrdiff_t i = 0; i < calls_in_block; ++i) {
        SynthesizeCall(source, record);
        const auto at = whole.begin() + (std::ptrdiff_t{block} * 10000 + i) * 512;
        ASSERT_TRUE(std::equal(record.bytes().begin(), record.bytes().end(), at))
            << "block " << block << ", call " << i;
      }
    }
  }
}

// A part's run makes that part's calls only, and tells the observer so.
TEST(GenerationRunTest, APartsRunMakesThePartsCallsAlone) {
  struct Case {
    int count;
    RunPart part;
    std::int64_t calls;
  };
  // 25000 calls are blocks of 10000, 10000 and 5000; five calls are one block.
  for (const Case c : {Case{25000, {2, 3}, 10000}, Case{25000, {3, 3}, 5000}, Case{5, {2, 3}, 0}}) {
    SCOPED_TRACE("part " + std::to_string(c.part.index) + " of " + std::to_string(c.count) + " calls");
    FakeFileSystem files;
    FakeRunObserver observer;
    RunSettings settings = Plain(c.count, 3);
    settings.part = c.part;
    const RunOutcome outcome = GenerationRun(settings, observer, files);
    EXPECT_EQ(outcome.result, RunResult::kCompleted);
    EXPECT_EQ(outcome.calls_generated, c.calls);
    EXPECT_EQ(observer.calls(), c.calls);
    ASSERT_TRUE(files.files.contains(kPlainPath)) << "a part without a block is an empty file";
    EXPECT_EQ(files.files.at(kPlainPath).size(), 512u * static_cast<std::size_t>(c.calls));
  }
}

// On the real disk, in a directory of the test's own.
class RealDiskRunTest : public testing::Test {
 protected:
  RunOutcome RunPlain(int count, std::uint32_t seed = 1) {
    RunSettings settings = Plain(count, seed);
    settings.directory = dir_.path().string();
    return GenerationRun(settings, observer_, SystemFileSystem());
  }
  fs::path PlainFile() const { return dir_ / "Rozmowy.XR6"; }

  test::TemporaryDirectory dir_{"kolvento-run"};
  FakeRunObserver observer_;
};

TEST_F(RealDiskRunTest, SecondRunReplacesTheFirst) {
  ASSERT_EQ(RunPlain(10).result, RunResult::kCompleted);
  EXPECT_EQ(fs::file_size(PlainFile()), 5120u);
  ASSERT_EQ(RunPlain(2).result, RunResult::kCompleted);
  EXPECT_EQ(fs::file_size(PlainFile()), 1024u);
}

TEST_F(RealDiskRunTest, DirectoryInTheWayIsACreateFailure) {
  fs::create_directory(PlainFile());
  EXPECT_EQ(RunPlain(3).result, RunResult::kCreateFailed);
  EXPECT_TRUE(fs::is_directory(PlainFile()));
}

// Another run is writing the same name: this one must neither touch its
// temporary file nor the previous file.
TEST_F(RealDiskRunTest, ANameBeingWrittenByAnotherProcessIsLeftAlone) {
  { std::ofstream(PlainFile()) << "the previous file"; }
  const std::string temporary = TemporaryPathFor(PlainFile().string());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT, 0644);
    ::flock(fd, LOCK_EX);
    (void)!::write(fd, "another run's data", 18);
    const char byte = 1;
    (void)!::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const RunOutcome outcome = RunPlain(3);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);

  EXPECT_EQ(outcome.result, RunResult::kCreateFailed);
  const auto contents = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(contents(PlainFile().string()), "the previous file");
  EXPECT_EQ(contents(temporary), "another run's data");

  // The lock dies with its holder; the next run takes over what it left.
  EXPECT_EQ(RunPlain(3).result, RunResult::kCompleted);
  EXPECT_EQ(fs::file_size(PlainFile()), 1536u);
  EXPECT_FALSE(fs::exists(temporary));
}

// Guards the meaning of a seed across versions: a change to what a seed
// produces (draw order, encodings, the generator, the blocks) changes these
// digests and must be made on purpose. 10000 calls are the whole first block.
TEST_F(RealDiskRunTest, PinnedSeedsGiveThePinnedFiles) {
  struct Case {
    OutputMode mode;
    int count;
    const char* sha256;
  };
  const Case cases[] = {
      {OutputMode::kPlain, 1000, "0178d3140955e5c183b2bc542aaada0e2cb41ae89d88c7468a4a73630421a4a5"},
      {OutputMode::kPlain, 10000, "5428ab04c6e9fbd3982216aaba359fbc3f4ced8a1e4ef066300968f944ed8bd1"},
      {OutputMode::kWithRecordings, 1000, "6e03378a81f269aff2d06517c2c30befa0756fe5431f3467f2d6ca92a5053102"},
  };
  for (const Case& c : cases) {
    RunSettings settings = Plain(c.count, 20261215);
    settings.mode = c.mode;
    settings.directory = dir_.path().string();
    ASSERT_EQ(GenerationRun(settings, observer_, SystemFileSystem()).result, RunResult::kCompleted);
    const fs::path file = dir_ / OutputFileName(c.mode);
    const std::string command = "sha256sum '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char digest[65] = {};
    ASSERT_EQ(std::fread(digest, 1, 64, pipe), 64u);
    ::pclose(pipe);
    EXPECT_STREQ(digest, c.sha256) << OutputFileName(c.mode) << ", " << c.count << " calls";
  }
}

}  // namespace
}  // namespace kolvento
