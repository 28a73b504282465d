// Whatever step of writing a run's file fails, and in either mode, the name
// keeps the previous file byte for byte and no temporary file is left. On
// the real file system, with each fault put in by a shim.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "run/generation_run.h"
#include "test_support/fake_run_observer.h"
#include "test_support/faulty_file_system.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

enum class Step { kCreate, kWrite, kClose, kRename, kStop };

struct Fault {
  Step step;
  std::size_t write = 0;  // for kWrite: which write fails, from 0
};

std::string Describe(OutputMode mode, const Fault& fault) {
  const char* steps[] = {"create", "write", "close", "rename", "stop"};
  std::string text = std::string(mode == OutputMode::kPlain ? "plain" : "with recordings") + ", failing " +
                     steps[static_cast<int>(fault.step)];
  if (fault.step == Step::kWrite) {
    text += ' ';
    text += std::to_string(fault.write);
  }
  return text;
}

RunSettings Settings(OutputMode mode, const fs::path& directory) {
  RunSettings settings;
  settings.count = 6;
  settings.mode = mode;
  settings.seed = 7;
  settings.directory = directory.string();
  return settings;
}

Bytes Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  return names;
}

// The writes a run of Settings(mode) makes, counted on a run that succeeds.
std::size_t WritesOfARun(OutputMode mode) {
  const test::TemporaryDirectory dir("kolvento-faults");
  FaultyFileSystem files(PosixFileSystem());
  test::FakeRunObserver observer;
  EXPECT_EQ(GenerationRun(Settings(mode, dir.path()), observer, files).result, RunResult::kCompleted);
  return files.write_calls;
}

TEST(ReplacementFaultsTest, EveryFailedStepLeavesThePreviousFileAndNoTemporary) {
  const Bytes previous = {'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
  for (const OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    const std::size_t writes = WritesOfARun(mode);
    ASSERT_GE(writes, 6u) << "at least one write a call";
    std::vector<Fault> faults = {{Step::kCreate}, {Step::kClose}, {Step::kRename}, {Step::kStop}};
    for (std::size_t k = 0; k < writes; ++k) faults.push_back({Step::kWrite, k});

    for (const Fault& fault : faults) {
      SCOPED_TRACE(Describe(mode, fault));
      const test::TemporaryDirectory dir("kolvento-faults");
      const std::string path = (dir / std::string(OutputFileName(mode))).string();
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(previous.data()), static_cast<std::streamsize>(previous.size()));
      FaultyFileSystem files(PosixFileSystem());
      files.fail_create = fault.step == Step::kCreate;
      files.fail_flush = fault.step == Step::kClose;
      if (fault.step == Step::kRename) files.fail_rename_number = 0;
      if (fault.step == Step::kWrite) files.fail_write_number = fault.write;
      test::FakeRunObserver observer;
      if (fault.step == Step::kStop) observer.stop_after_calls = 2;

      const RunOutcome outcome = GenerationRun(Settings(mode, dir.path()), observer, files);

      const RunResult expected = fault.step == Step::kCreate ? RunResult::kCreateFailed
                                 : fault.step == Step::kStop ? RunResult::kStopped
                                                             : RunResult::kWriteFailed;
      EXPECT_EQ(outcome.result, expected);
      EXPECT_EQ(outcome.path, path);
      EXPECT_EQ(Contents(path), previous);
      EXPECT_EQ(Names(dir.path()), std::vector<std::string>{std::string(OutputFileName(mode))})
          << "no temporary file may be left";
      EXPECT_TRUE(files.open_names.empty());
      if (fault.step == Step::kWrite) {
        EXPECT_EQ(files.write_calls, fault.write + 1) << "nothing is written after the failure";
      }
    }
  }
}

}  // namespace
}  // namespace kolvento
