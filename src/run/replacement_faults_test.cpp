// Whatever step of writing a run's file fails, and in either mode, the name
// keeps the previous file byte for byte and no temporary file is left; with
// a provenance beside it, so does the provenance's name, whichever of the two
// the step belonged to.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "run/generation_run.h"
#include "test_support/fake_file_system.h"
#include "test_support/fake_run_observer.h"

namespace kolvento {
namespace {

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

const std::string kProvenancePath = "./made.json";

RunSettings Settings(OutputMode mode, bool with_provenance) {
  RunSettings settings;
  settings.count = 6;
  settings.mode = mode;
  settings.seed = 7;
  if (with_provenance) settings.provenance_path = kProvenancePath;
  return settings;
}

// The writes a run of Settings(...) makes, counted on a run that succeeds.
std::size_t WritesOfARun(OutputMode mode, bool with_provenance) {
  FakeFileSystem files;
  test::FakeRunObserver observer;
  EXPECT_EQ(GenerationRun(Settings(mode, with_provenance), observer, files).result, RunResult::kCompleted);
  return files.write_calls;
}

TEST(ReplacementFaultsTest, EveryFailedStepLeavesThePreviousFileAndNoTemporary) {
  const Bytes previous = {'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
  const Bytes previous_provenance = {'{', '}'};
  for (const OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    for (const bool with_provenance : {false, true}) {
      const std::size_t writes = WritesOfARun(mode, with_provenance);
      ASSERT_GE(writes, with_provenance ? 7u : 6u) << "at least one write a call, and one of the provenance";
      std::vector<Fault> faults = {{Step::kCreate}, {Step::kClose}, {Step::kRename}, {Step::kStop}};
      for (std::size_t k = 0; k < writes; ++k) faults.push_back({Step::kWrite, k});

      for (const Fault& fault : faults) {
        SCOPED_TRACE(Describe(mode, fault) + (with_provenance ? ", with a provenance" : ""));
        const std::string path = "./" + std::string(OutputFileName(mode));
        FakeFileSystem files;
        files.files[path] = previous;
        if (with_provenance) files.files[kProvenancePath] = previous_provenance;
        files.fail_create = fault.step == Step::kCreate;
        files.fail_close = fault.step == Step::kClose;
        files.fail_rename = fault.step == Step::kRename;
        if (fault.step == Step::kWrite) files.fail_write_number = fault.write;
        test::FakeRunObserver observer;
        if (fault.step == Step::kStop) observer.stop_after_calls = 2;

        const RunOutcome outcome = GenerationRun(Settings(mode, with_provenance), observer, files);

        const RunResult expected = fault.step == Step::kCreate ? RunResult::kCreateFailed
                                   : fault.step == Step::kStop ? RunResult::kStopped
                                                               : RunResult::kWriteFailed;
        EXPECT_EQ(outcome.result, expected);
        EXPECT_EQ(outcome.path, path);
        EXPECT_EQ(files.files.at(path), previous);
        if (with_provenance) {
          EXPECT_EQ(files.files.at(kProvenancePath), previous_provenance);
        }
        EXPECT_EQ(files.files.size(), with_provenance ? 2u : 1u) << "no temporary file may be left";
        EXPECT_TRUE(files.open_paths.empty());
        if (fault.step == Step::kWrite) {
          EXPECT_EQ(files.write_calls, fault.write + 1) << "nothing is written after the failure";
        }
      }
    }
  }
}

}  // namespace
}  // namespace kolvento
