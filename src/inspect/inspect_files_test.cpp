// The real kolvento-inspect and the files it writes: an output that is one of
// its inputs, links planted where it writes, pipes, closed or full standard
// streams, and signals in the middle of an export and an extraction.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/file_system.h"
#include "platform/temporary_names.h"
#include "test_support/program_run.h"
#include "test_support/temporary_directory.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Bytes;

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using test::Finished;
using test::ReadAll;

// Runs kolvento-inspect in work/, a directory of the test's own; what it
// prints lands beside work/, not in it.
class InspectFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    binary_ = fs::path(build) / "kolvento-inspect";
    fs::create_directories(dir_ / "work");
    plain_ = test::PlainFileOf(
        std::vector{test::SoundRecord(CallKind::k0, "123456789"), test::SoundRecord(CallKind::k3, "19123")});
    with_recordings_ = test::FileWithRecordingsOf(
        {test::SoundRecord(CallKind::k1, "19123"), test::SoundRecord(CallKind::k0, "123456780")});
  }

  pid_t Start(std::vector<std::string> args, const std::function<void()>& in_child = {}) {
    return test::StartProgram(binary_, std::move(args), Work(""), outputs_, in_child);
  }

  Finished Wait(pid_t child) { return test::WaitForProgram(child, outputs_); }

  Finished Run(std::vector<std::string> args, const std::function<void()>& in_child = {}) {
    return Wait(Start(std::move(args), in_child));
  }

  fs::path Work(const std::string& name) const { return dir_ / "work" / name; }

  std::vector<std::string> Names(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Work(sub))) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path binary_;
  test::TemporaryDirectory dir_{"kolvento-inspect-files"};
  test::Outputs outputs_{dir_ / "out", dir_ / "err"};
  Bytes plain_;
  Bytes with_recordings_;
};

TEST_F(InspectFilesTest, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
  Write(Work("calls.XR6"), plain_);
  Write(Work("other.XR6"), plain_);
  fs::create_symlink("calls.XR6", Work("symbolic"));
  fs::create_hard_link(Work("calls.XR6"), Work("hard"));
  struct Case {
    const char* comment;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"the same name", {"--csv", "--output", "calls.XR6", "other.XR6", "calls.XR6"}},
      {"a symbolic link to it", {"--json", "-o", "symbolic", "calls.XR6"}},
      {"a hard link to it", {"--csv", "--output=hard", "calls.XR6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    const Finished run = Run(c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("is the same file as the input calls.XR6"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadAll(Work("calls.XR6")), std::string(plain_.begin(), plain_.end()));
    EXPECT_EQ(Names(), (std::vector<std::string>{"calls.XR6", "hard", "other.XR6", "symbolic"}));
    EXPECT_TRUE(fs::is_symlink(Work("symbolic")));
  }
}

// A directory that holds anything but an earlier extraction (here a link
// planted under a recording's name) is not the tool's to replace: refused,
// with nothing in it touched and the link never followed.
TEST_F(InspectFilesTest, ExtractionLeavesADirectoryOfOtherFilesAlone) {
  Write(Work("calls.XA6"), with_recordings_);
  Write(Work("victim"), Bytes{'k', 'e', 'e', 'p'});
  fs::create_directory(Work("wav"));
  fs::create_symlink("../victim", Work("wav/00001_19123.wav"));
  const Finished run = Run({"--extract-wav", "wav", "calls.XA6"});
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_NE(run.err.find("wav holds 00001_19123.wav, which is not part of an earlier output"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadAll(Work("victim")), "keep");
  EXPECT_TRUE(fs::is_symlink(Work("wav/00001_19123.wav")));
  EXPECT_EQ(Names("wav"), (std::vector<std::string>{"00001_19123.wav"}));
  EXPECT_EQ(Names(""), (std::vector<std::string>{"calls.XA6", "victim", "wav"})) << "no temporary directory left";
}

// An extraction over an earlier one replaces it whole: no recording of the
// earlier, longer file stays beside the new ones, and the manifest lists
// exactly what is there.
TEST_F(InspectFilesTest, ExtractionOverAnEarlierOneReplacesItWhole) {
  Write(Work("calls.XA6"), with_recordings_);
  ASSERT_EQ(Run({"--extract-wav", "wav", "calls.XA6"}).exit_code, 0);
  Write(Work("wav/00099_5.wav"), Bytes{'R', 'I', 'F', 'F'});
  std::ofstream(Work("wav/manifest.jsonl"), std::ios::app) << R"({"audio_filepath":"00099_5.wav"})"
                                                           << "\n";
  const std::vector<std::string> earlier = Names("wav");
  ASSERT_EQ(earlier.size(), 9u);
  const Finished run = Run({"--extract-wav", "wav", "calls.XA6"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Names("wav"), (std::vector<std::string>{"00001_19123.wav", "00002_123456780.wav", "alignment.ctm",
                                                    "manifest.jsonl", "spk2utt", "text", "utt2spk", "wav.scp"}));
  EXPECT_EQ(Names(""), (std::vector<std::string>{"calls.XA6", "wav"})) << "no temporary directory left";
}

// With --absolute-paths the labels name the directory where it ends up, and
// a manifest that names its recordings so still counts them as its own: the
// next extraction replaces the directory. One that names files elsewhere
// does not, and the directory is left alone.
TEST_F(InspectFilesTest, AbsolutePathsNameTheFinalDirectoryAndAreReplacedLikeNames) {
  Write(Work("calls.XA6"), with_recordings_);
  const std::string final_directory = fs::canonical(Work("")).string() + "/wav/";
  for (int run_number = 1; run_number <= 2; ++run_number) {
    SCOPED_TRACE(run_number);
    const Finished run = Run({"--absolute-paths", "--extract-wav", "wav", "calls.XA6"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string scp = "00001_19123 " + final_directory;
    scp += "00001_19123.wav\n00002_123456780 ";
    scp += final_directory;
    scp += "00002_123456780.wav\n";
    EXPECT_EQ(ReadAll(Work("wav/wav.scp")), scp);
    EXPECT_EQ(
        ReadAll(Work("wav/manifest.jsonl")).rfind("{\"audio_filepath\":\"" + final_directory + "00001_19123.wav\",", 0),
        0u);
    EXPECT_EQ(Names(""), (std::vector<std::string>{"calls.XA6", "wav"})) << "no temporary directory left";
  }
  std::ofstream(Work("wav/manifest.jsonl"), std::ios::app) << R"({"audio_filepath":"/elsewhere/00001_19123.wav"})"
                                                           << "\n";
  Write(Work("wav/00003_5.wav"), Bytes{'R', 'I', 'F', 'F'});
  const Finished run = Run({"--extract-wav", "wav", "calls.XA6"});
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_NE(run.err.find("wav holds 00003_5.wav, which is not part of an earlier output"), std::string::npos)
      << run.err;
}

// wav.scp and the other line files hold a path a line: an absolute path
// with a line break in it is refused before anything is written.
TEST_F(InspectFilesTest, AnAbsolutePathWithALineBreakIsRefused) {
  Write(Work("calls.XA6"), with_recordings_);
  const Finished run = Run({"--absolute-paths", "--extract-wav", "two\nlines", "calls.XA6"});
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_NE(run.err.find("line break"), std::string::npos) << run.err;
  EXPECT_EQ(Names(""), (std::vector<std::string>{"calls.XA6"}));
  EXPECT_EQ(Run({"--extract-wav", "two\nlines", "calls.XA6"}).exit_code, 0) << "relative names have no line break";
}

// Closed or full standard streams: no message lands in the export, and
// results that cannot be written are an error.
TEST_F(InspectFilesTest, StandardStreamsThatCannotBeWrittenAreAnErrorAndNeverTheExport) {
  Write(Work("calls.XR6"), plain_);
  ASSERT_EQ(Run({"--csv", "--output", "expected.csv", "calls.XR6"}).exit_code, 0);
  const std::string expected = ReadAll(Work("expected.csv"));
  struct Case {
    const char* comment;
    std::function<void()> in_child;
  };
  const Case cases[] = {
      {"standard output closed", [] { ::close(STDOUT_FILENO); }},
      {"standard output and error closed",
       [] {
         ::close(STDOUT_FILENO);
         ::close(STDERR_FILENO);
       }},
      {"every standard stream closed",
       [] {
         ::close(STDIN_FILENO);
         ::close(STDOUT_FILENO);
         ::close(STDERR_FILENO);
       }},
      {"standard output full", [] { ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    fs::remove(Work("out.csv"));
    const Finished run = Run({"--csv", "--output", "out.csv", "calls.XR6"}, c.in_child);
    EXPECT_EQ(run.exit_code, 1) << "the summary was lost";
    EXPECT_TRUE(ReadAll(Work("out.csv")) == expected) << ReadAll(Work("out.csv"));
  }
  const Finished full = Run({"calls.XR6"}, [] { ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO); });
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
}

// A FIFO or standard output takes the export as it comes, with no temporary
// file and nothing truncated.
TEST_F(InspectFilesTest, PipesAndStandardOutputAreWrittenInPlace) {
  Write(Work("calls.XR6"), plain_);
  ASSERT_EQ(Run({"--csv", "--output", "expected.csv", "calls.XR6"}).exit_code, 0);
  const std::string expected = ReadAll(Work("expected.csv"));

  ASSERT_EQ(::mkfifo(Work("fifo").c_str(), 0600), 0);
  std::string through_fifo;
  std::thread reader([&] { through_fifo = ReadAll(Work("fifo")); });
  const Finished run = Run({"--csv", "--output", "fifo", "calls.XR6"});
  reader.join();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(through_fifo, expected);
  EXPECT_EQ(Names(), (std::vector<std::string>{"calls.XR6", "expected.csv", "fifo"}));

  for (const char* output : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(output);
    const Finished to_stdout = Run({"--csv", "--output", output, "calls.XR6"});
    EXPECT_EQ(to_stdout.exit_code, 0) << to_stdout.err;
    EXPECT_EQ(to_stdout.out, expected);
    EXPECT_EQ(to_stdout.err.rfind("calls.XR6: valid\n", 0), 0u) << to_stdout.err;
  }
}

// The input comes through a FIFO that the test fills: the first recording
// whole, the second begun. A signal then stops the inspector as it waits for
// the rest: the previous export and the previous extraction stay untouched,
// and nothing of the new extraction is left, since a directory of
// recordings exists only whole.
TEST_F(InspectFilesTest, ASignalLeavesNoPartialExportAndNoPartialRecording) {
  const std::size_t first_entry = 512 + 46 + 21445;
  const std::size_t into_second = first_entry + 512 + 46 + 1000;
  ASSERT_GT(with_recordings_.size(), into_second);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    fs::remove_all(Work(""));
    fs::create_directories(Work(""));
    Write(Work("all.csv"), Bytes{'o', 'l', 'd'});
    fs::create_directory(Work("wav"));
    Write(Work("wav/manifest.jsonl"), Bytes{});
    ASSERT_EQ(::mkfifo(Work("calls.XA6").c_str(), 0600), 0);
    const pid_t child = Start({"--csv", "--output", "all.csv", "--extract-wav", "wav", "calls.XA6"});
    const int fifo = ::open(Work("calls.XA6").c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    ASSERT_EQ(::write(fifo, with_recordings_.data(), into_second), static_cast<ssize_t>(into_second));
    // A FIFO's size is unknown: its names are ten places wide. The first
    // recording is whole, in the directory being built, once the inspector
    // has read the first entry; it then waits for the second.
    const fs::path first = Work(TemporaryPathFor("wav")) / "0000000001_19123.wav";
    bool extracted = false;
    for (int i = 0; i < 20000 && !extracted; ++i) {
      std::error_code error;
      extracted = fs::exists(first, error);
      if (!extracted) std::this_thread::sleep_for(100us);
    }
    ASSERT_TRUE(extracted) << "the first recording was never extracted";
    ::kill(child, signal_number);
    const Finished run = Wait(child);
    ::close(fifo);

    EXPECT_EQ(run.exit_code, 128 + signal_number) << run.err;
    EXPECT_NE(run.err.find("stopped"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(Work("all.csv")), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"all.csv", "calls.XA6", "wav"}));
    EXPECT_EQ(Names("wav"), std::vector<std::string>{"manifest.jsonl"}) << "the earlier extraction, untouched";
  }
}

}  // namespace
}  // namespace kolvento
