// Whatever step of writing a run's file fails, and in either mode, the name
// keeps the previous file byte for byte and no temporary file is left; with
// a provenance beside it, so does the provenance's name, whichever of the two
// the step belonged to. On the real file system, with each fault put in by a
// shim.
#include <gtest/gtest.h>

#include <algorithm>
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

// The order is that of the names in Describe, which indexes them by value, so a new step goes into
// both at the same place. kStop is no fault of the file system: the observer asks for it.
enum class Step { kCreate, kWrite, kClose, kRename, kStop };

struct Fault {
  Step step;
  std::size_t write = 0;  // for kWrite: which write fails, from 0
};

// Makes the trace text of a case: plain mode with write 3 failing gives "plain, failing write 3",
// while the other steps carry no number.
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

constexpr const char* kProvenanceName = "made.json";

// A fixed seed and count make the runs repeatable, so the number of writes WritesOfARun finds
// holds for the failing runs too. The provenance goes into the same directory, where Names sees
// its leftovers as well.
RunSettings Settings(OutputMode mode, const fs::path& directory, bool with_provenance) {
  RunSettings settings;
  settings.count = 6;
  settings.mode = mode;
  settings.seed = 7;
  settings.directory = directory.string();
  if (with_provenance) settings.provenance_path = (directory / kProvenanceName).string();
  return settings;
}

// A missing file reads as no bytes, which differs from both planted contents, as neither is empty.
Bytes Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a run starts.
void Plant(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The writes a run of Settings(...) makes, counted on a run that succeeds.
std::size_t WritesOfARun(OutputMode mode, bool with_provenance) {
  const test::TemporaryDirectory dir("kolvento-faults");
  FaultyFileSystem files(SystemFileSystem());
  test::FakeRunObserver observer;
  // EXPECT and not ASSERT, which returns without a value and would not compile in a function that
  // returns one.
  EXPECT_EQ(GenerationRun(Settings(mode, dir.path(), with_provenance), observer, files).result, RunResult::kCompleted);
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
      // One case for each write: 7 writes give 7 cases, 11 with the four steps above. The count
      // takes in the provenance's writes, so those fail in their turn too.
      for (std::size_t k = 0; k < writes; ++k) faults.push_back({Step::kWrite, k});

      for (const Fault& fault : faults) {
        SCOPED_TRACE(Describe(mode, fault) + (with_provenance ? ", with a provenance" : ""));
        // Fresh for each fault, so that nothing one case leaves behind shows up in the listing of
        // the next.
        const test::TemporaryDirectory dir("kolvento-faults");
        const std::string name(OutputFileName(mode));
        const std::string path = (dir / name).string();
        Plant(path, previous);
        if (with_provenance) Plant(dir / kProvenanceName, previous_provenance);
        FaultyFileSystem files(SystemFileSystem());
        files.fail_create = fault.step == Step::kCreate;
        files.fail_flush = fault.step == Step::kClose;
        if (fault.step == Step::kRename) files.fail_rename_number = 0;
        // Set only in its own case, as 0 is a real number here, that of the first write.
        if (fault.step == Step::kWrite) files.fail_write_number = fault.write;
        test::FakeRunObserver observer;
        // Two of the six calls, so that the stop comes with the output open and the run part made.
        if (fault.step == Step::kStop) observer.stop_after_calls = 2;

        const RunOutcome outcome = GenerationRun(Settings(mode, dir.path(), with_provenance), observer, files);

        // Creating and stopping have results of their own; a failed write, close or rename is
        // reported as the same kWriteFailed.
        const RunResult expected = fault.step == Step::kCreate ? RunResult::kCreateFailed
                                   : fault.step == Step::kStop ? RunResult::kStopped
                                                               : RunResult::kWriteFailed;
        EXPECT_EQ(outcome.result, expected);
        EXPECT_EQ(outcome.path, path);
        EXPECT_EQ(Contents(path), previous);
        if (with_provenance) {
          EXPECT_EQ(Contents(dir / kProvenanceName), previous_provenance);
        }
        std::vector<std::string> names = {name};
        if (with_provenance) names.emplace_back(kProvenanceName);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(Names(dir.path()), names) << "no temporary file may be left";
        EXPECT_TRUE(files.open_names.empty());
        if (fault.step == Step::kWrite) {
          // The failing write is counted too: with write 3 failing, writes 0 to 3 were asked for,
          // 4 in all.
          EXPECT_EQ(files.write_calls, fault.write + 1) << "nothing is written after the failure";
        }
      }
    }
  }
}

}  // namespace
}  // namespace kolvento
