// Every program keeps the file promise whatever ends it: the built programs,
// run as a user runs them, stopped while their temporary files already hold
// data, limited in file size, or writing to a full disk. Every name they
// write then holds its old bytes or the new whole file, and nothing is left
// but what SIGKILL leaves, which the next run takes over.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/file_system.h"
#include "platform/temporary_names.h"
#include "test_support/program_run.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ReadAll;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What a program writes: a file, or a directory of files.
struct Program {
  const char* name;
  const char* binary;
  std::vector<std::string> args;  // in the work directory; inputs are in its parent
  const char* output;             // the name it writes
  bool directory;                 // the output is a directory of files
};

// The calls are many enough that every program is still writing when the
// test looks, and few enough that a run to the end takes a second or two.
const Program kPrograms[] = {
    {"cli plain", "kolvento-cli", {"--count", "400000", "--seed", "2", "-o", "out.XR6"}, "out.XR6", false},
    {"cli with recordings",
     "kolvento-cli",
     {"--count", "6000", "--seed", "2", "--recordings", "-o", "out.XA6"},
     "out.XA6",
     false},
    // Its provenance is published with the file or not at all: the work
    // directory's names are the same after every ending but SIGKILL.
    {"cli with a provenance",
     "kolvento-cli",
     {"--count", "400000", "--seed", "2", "-o", "out.XR6", "--provenance", "out.json"},
     "out.XR6",
     false},
    {"inspect --output", "kolvento-inspect", {"--csv", "--output", "all.csv", "../big.XR6"}, "all.csv", false},
    {"inspect --extract-wav", "kolvento-inspect", {"--quiet", "--extract-wav", "wav", "../big.XA6"}, "wav", true},
    {"damage --rule",
     "kolvento-damage",
     {"--from", "../big.XR6", "--rule", "kind-out-of-range", "--entry", "5", "-o", "d.XR6"},
     "d.XR6",
     false},
    {"damage --all", "kolvento-damage", {"--from", "../big.XA6", "--all", "corpus"}, "corpus", true},
};

class FilePromiseTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    build_ = new fs::path(build);
    inputs_ = new test::TemporaryDirectory("kolvento-promise-inputs");
    ASSERT_EQ(Shell(*inputs_ / "", "kolvento-cli", "-q --seed 7 --count 200000 -o big.XR6"), 0);
    ASSERT_EQ(Shell(*inputs_ / "", "kolvento-cli", "-q --seed 7 --count 1500 --recordings -o big.XA6"), 0);
    std::ofstream(*inputs_ / "scenario.toml") << "[time]\nstep = \"second\"\n";
  }
  static void TearDownTestSuite() {
    delete inputs_;
    delete build_;
  }

  static int Shell(const fs::path& directory, const char* program, const std::string& args) {
    const std::string command =
        "cd '" + directory.string() + "' && '" + (*build_ / program).string() + "' " + args + " >out 2>err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A fresh work directory inside the inputs' one, holding an earlier output
  // of `program` (so that "old bytes" are something to lose).
  fs::path FreshWork(const Program& program) {
    fs::path work = *inputs_ / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    if (program.output == nullptr) return work;
    if (!program.directory) {
      Write(work / program.output, "the old bytes");
    } else {
      std::vector<std::string> args = program.args;
      // A small earlier output of the same kind, from the small file.
      for (std::string& arg : args) {
        if (arg == "../big.XA6") arg = "../small.XA6";
      }
      if (!fs::exists(*inputs_ / "small.XA6")) {
        EXPECT_EQ(Shell(*inputs_ / "", "kolvento-cli", "-q --seed 3 --count 3 --recordings -o small.XA6"), 0);
      }
      EXPECT_EQ(Run(program.binary, args, work).exit_code, 0) << "the earlier output";
    }
    return work;
  }

  test::Finished Run(const char* binary, const std::vector<std::string>& args, const fs::path& work,
                     const std::function<void()>& in_child = {}) {
    const pid_t child = Start(binary, args, work, in_child);
    return test::WaitForProgram(child, Outputs(work));
  }

  pid_t Start(const char* binary, const std::vector<std::string>& args, const fs::path& work,
              const std::function<void()>& in_child = {}) {
    return test::StartProgram(*build_ / binary, args, work, Outputs(work), in_child);
  }

  static test::Outputs Outputs(const fs::path& work) {
    return {work.parent_path() / "out", work.parent_path() / "err"};
  }

  // What the output name holds now: a file's bytes, or a directory's names
  // with each file's size.
  static std::string Snapshot(const fs::path& path) {
    if (!fs::is_directory(path)) return ReadAll(path);
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(path))
      lines.push_back(entry.path().filename().string() + " " + std::to_string(entry.file_size()));
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    return joined;
  }

  // Whether the temporary beside `output` holds data yet.
  static bool TemporaryHoldsData(const fs::path& output, bool directory) {
    const fs::path temporary = TemporaryPathFor(output.string());
    std::error_code error;
    if (!directory) return fs::file_size(temporary, error) > 0 && !error;
    for (const auto& entry : fs::recursive_directory_iterator(temporary, error)) {
      if (entry.is_regular_file(error) && entry.file_size(error) > 0) return true;
    }
    return false;
  }

  static std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::vector<std::string> Temporaries(const fs::path& directory) {
    std::vector<std::string> names = Names(directory);
    std::erase_if(names, [](const std::string& name) { return !IsTemporaryPath(name); });
    return names;
  }

  static inline fs::path* build_ = nullptr;
  static inline test::TemporaryDirectory* inputs_ = nullptr;
};

constexpr int kFileSizeLimit = 0;

TEST_F(FilePromiseTest, EveryProgramUnderEveryEndingLeavesTheOldOutputOrTheWholeNewOne) {
  struct Ending {
    const char* name;
    int signal;  // kFileSizeLimit: a limit set before the program starts
  };
  const Ending endings[] = {{"SIGINT", SIGINT},   {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},
                            {"SIGQUIT", SIGQUIT}, {"SIGKILL", SIGKILL}, {"file-size limit", kFileSizeLimit}};
  for (const Program& program : kPrograms) {
    for (const Ending& ending : endings) {
      SCOPED_TRACE(std::string(program.name) + ", " + ending.name);
      const fs::path work = FreshWork(program);
      const fs::path output = work / program.output;
      const std::string old = Snapshot(output);
      const std::vector<std::string> names_before = Names(work);

      if (ending.signal == kFileSizeLimit) {
        const test::Finished run = Run(program.binary, program.args, work, [] {
          const rlimit limit{200'000, 200'000};
          ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_TRUE(Snapshot(output) == old);
        EXPECT_EQ(Names(work), names_before) << "no temporary file is left";
        continue;
      }

      const pid_t child = Start(program.binary, program.args, work);
      bool holds_data = false;
      for (int i = 0; i < 100000 && !holds_data; ++i) {
        holds_data = TemporaryHoldsData(output, program.directory);
        if (!holds_data) std::this_thread::sleep_for(50us);
      }
      ::kill(child, SIGSTOP);
      int status = 0;
      ::waitpid(child, &status, WUNTRACED);
      ASSERT_TRUE(WIFSTOPPED(status)) << "the program ended before it could be held";
      ASSERT_TRUE(TemporaryHoldsData(output, program.directory)) << "held only once its temporary holds data";
      ::kill(child, ending.signal);
      ::kill(child, SIGCONT);
      const test::Finished stopped = test::WaitForProgram(child, Outputs(work));
      EXPECT_TRUE(Snapshot(output) == old) << "the old output, untouched";
      if (ending.signal == SIGKILL) {
        EXPECT_EQ(stopped.exit_code, -1);
        // The next run takes the leftover over and leaves the whole new output.
        const test::Finished next = Run(program.binary, program.args, work);
        EXPECT_EQ(next.exit_code, 0) << next.err;
        EXPECT_EQ(Temporaries(work), std::vector<std::string>{}) << "the leftover is gone";
        EXPECT_FALSE(Snapshot(output) == old);
      } else {
        EXPECT_EQ(stopped.exit_code, 128 + ending.signal) << stopped.err;
        EXPECT_EQ(Names(work), names_before) << "no temporary file is left";
      }
    }
  }
}

// The reader of standard output or error has gone before the program
// writes a byte there (a pipe into `true`, once true has ended). A pipe that
// carried the program's data ends it as it ends any writer in a pipeline
// (141); one that carried only its messages is a failure (1). Either way
// every name it writes keeps what it held, and no temporary is left.
TEST_F(FilePromiseTest, AReaderThatHasGoneLeavesEveryNameAsItWas) {
  struct Case {
    Program program;  // its output nullptr when standard output is the output
    int pipe;         // the descriptor whose reader has gone
    int exit_code;
  };
  const std::vector<std::string> run = {"--count", "40000", "--seed", "2"};
  const auto cli = [&run](std::vector<std::string> more) {
    std::vector<std::string> args = run;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const Case cases[] = {
      {{"cli, its seed line", "kolvento-cli", cli({"-o", "out.XR6"}), "out.XR6", false}, STDERR_FILENO, 1},
      {{"cli under a scenario, its seed line", "kolvento-cli", cli({"--scenario", "../scenario.toml", "-o", "out.XR6"}),
        "out.XR6", false},
       STDERR_FILENO,
       1},
      {{"cli, its messages", "kolvento-cli", cli({"-o", "out.XR6"}), "out.XR6", false}, STDOUT_FILENO, 1},
      {{"cli, the calls on standard output", "kolvento-cli", cli({"-o", "-"}), nullptr, false}, STDOUT_FILENO, 141},
      {{"inspect --output, the summary",
        "kolvento-inspect",
        {"--csv", "--output", "all.csv", "../big.XR6"},
        "all.csv",
        false},
       STDOUT_FILENO,
       1},
      {{"inspect --extract-wav, the summary", "kolvento-inspect", {"--extract-wav", "wav", "../big.XA6"}, "wav", true},
       STDOUT_FILENO,
       1},
      {{"inspect --extract-wav, the summary on standard error",
        "kolvento-inspect",
        {"--verdict", "json", "--extract-wav", "wav", "../big.XA6"},
        "wav",
        true},
       STDERR_FILENO,
       1},
      {{"inspect --extract-wav, the export on standard output",
        "kolvento-inspect",
        {"--csv", "--extract-wav", "wav", "../big.XA6"},
        "wav",
        true},
       STDOUT_FILENO,
       141},
      {{"inspect --extract-wav, the report on standard output",
        "kolvento-inspect",
        {"--report", "-", "--extract-wav", "wav", "../big.XA6"},
        "wav",
        true},
       STDOUT_FILENO,
       141},
      {{"damage --rule, its messages",
        "kolvento-damage",
        {"--from", "../big.XR6", "--rule", "kind-out-of-range", "--entry", "5", "-o", "d.XR6"},
        "d.XR6",
        false},
       STDOUT_FILENO,
       1},
      {{"damage --all, its messages", "kolvento-damage", {"--from", "../big.XA6", "--all", "corpus"}, "corpus", true},
       STDOUT_FILENO,
       1},
      {{"damage --rule, the copy on standard output",
        "kolvento-damage",
        {"--from", "../big.XR6", "--rule", "kind-out-of-range", "--entry", "5", "-o", "-"},
        nullptr,
        false},
       STDOUT_FILENO,
       141},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.name);
    const fs::path work = FreshWork(c.program);
    const std::string old = c.program.output != nullptr ? Snapshot(work / c.program.output) : "";
    const std::vector<std::string> names_before = Names(work);
    const test::Finished run =
        Run(c.program.binary, c.program.args, work, [fd = c.pipe] { test::ConnectToAPipeWithoutReader(fd); });
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (c.program.output != nullptr) {
      EXPECT_TRUE(Snapshot(work / c.program.output) == old) << "the old output";
    }
    EXPECT_EQ(Names(work), names_before) << "nothing new, and no temporary";
  }
}

// A stop that comes while a program is still starting, before it has done
// anything of its own (here while the user's locale is read, from a FIFO
// that holds up the read), is a stop like any other: 128 + the signal, and
// not a death by the signal, which would tell nobody anything.
TEST_F(FilePromiseTest, AStopAsAProgramStartsIsAStop) {
  const fs::path locales = *inputs_ / "locales";
  fs::create_directories(locales / "xx_XX.UTF-8");
  const fs::path blocking = locales / "xx_XX.UTF-8" / "LC_IDENTIFICATION";
  std::error_code ignored;
  fs::remove(blocking, ignored);
  ASSERT_EQ(::mkfifo(blocking.c_str(), 0600), 0);
  const std::string locale_path = locales.string();
  const Program programs[] = {
      {"cli", "kolvento-cli", {"--count", "10", "--seed", "1", "-o", "out.XR6"}, "out.XR6", false},
      {"inspect", "kolvento-inspect", {"--csv", "--output", "all.csv", "../big.XR6"}, "all.csv", false},
      {"damage",
       "kolvento-damage",
       {"--from", "../big.XR6", "--rule", "kind-out-of-range", "--entry", "5", "-o", "d.XR6"},
       "d.XR6",
       false},
  };
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    const fs::path work = FreshWork(program);
    const std::vector<std::string> names_before = Names(work);
    const pid_t child = Start(program.binary, program.args, work, [&locale_path] {
      ::setenv("LOCPATH", locale_path.c_str(), 1);
      ::setenv("LC_ALL", "xx_XX.UTF-8", 1);
    });
    ASSERT_TRUE(test::WaitUntilAsleep(child, *build_ / program.binary)) << "it never waited on the locale";
    ::kill(child, SIGINT);
    const test::Finished stopped = test::WaitForProgram(child, Outputs(work));
    EXPECT_EQ(stopped.exit_code, 128 + SIGINT) << "-1 is a death by the signal: " << stopped.err;
    EXPECT_EQ(ReadAll(work / program.output), "the old bytes");
    EXPECT_EQ(Names(work), names_before) << "no temporary file is left";
  }
}

// A stop while a program waits to open its scenario or its input (a FIFO
// that no one has opened for writing) is told as a stop, not as a file that
// could not be opened.
TEST_F(FilePromiseTest, AStopWhileAnInputOpensIsToldAsAStop) {
  const Program programs[] = {
      {"cli, its scenario", "kolvento-cli", {"--scenario", "fifo", "--count", "10", "-o", "out.XR6"}, "out.XR6", false},
      {"inspect, its scenario", "kolvento-inspect", {"--scenario", "fifo", "../big.XR6"}, nullptr, false},
      {"inspect, its input", "kolvento-inspect", {"--csv", "--output", "all.csv", "fifo"}, "all.csv", false},
      {"damage, its source",
       "kolvento-damage",
       {"--from", "fifo", "--rule", "kind-out-of-range", "--entry", "1", "-o", "d.XR6"},
       "d.XR6",
       false},
      {"damage, its scenario",
       "kolvento-damage",
       {"--scenario", "fifo", "--seed", "1", "--count", "5", "--rule", "kind-out-of-range", "--entry", "1"},
       nullptr,
       false},
  };
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    const fs::path work = FreshWork(program);
    ASSERT_EQ(::mkfifo((work / "fifo").c_str(), 0600), 0);
    const std::vector<std::string> names_before = Names(work);
    const pid_t child = Start(program.binary, program.args, work);
    ASSERT_TRUE(test::WaitUntilAsleep(child, *build_ / program.binary)) << "it never waited on the FIFO";
    ::kill(child, SIGTERM);
    const test::Finished stopped = test::WaitForProgram(child, Outputs(work));
    EXPECT_EQ(stopped.exit_code, 128 + SIGTERM) << stopped.err;
    EXPECT_NE(stopped.err.find("stopped"), std::string::npos) << stopped.err;
    EXPECT_EQ(stopped.err.find("Interrupted system call"), std::string::npos) << stopped.err;
    EXPECT_EQ(stopped.err.find("error"), std::string::npos) << "a stop is no error: " << stopped.err;
    EXPECT_EQ(Names(work), names_before) << "no temporary file is left";
  }
}

// A disk that fills up is a failed write like any other: the old output
// stays and nothing else does. The disk is a small tmpfs, mounted in a
// namespace of the program's own, which needs no privileges.
TEST_F(FilePromiseTest, AFullDiskLeavesTheOldOutputAndNothingElse) {
  if (std::system("unshare --user --map-root-user --mount true 2>/dev/null") != 0)
    GTEST_SKIP() << "user namespaces are not available here";
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    const fs::path work = FreshWork(program);
    std::string args;
    for (const std::string& arg : program.args)
      args += " '" + (arg.starts_with("../") ? "../../" + arg.substr(3) : arg) + "'";
    // The earlier output is copied onto the small disk, the program run
    // there, and what the disk then holds is printed, all inside the
    // namespace that the disk lives in.
    const std::string script = "set -e; mkdir -p disk-mount; cp -a '" + std::string(program.output) +
                               "' disk-mount.old; "
                               "unshare --user --map-root-user --mount sh -c '"
                               "mount -t tmpfs -o size=8m tmpfs disk-mount && cp -a disk-mount.old disk-mount/" +
                               program.output +
                               R"( && cd disk-mount && { "$0" "$@" >/dev/null 2>&1; echo "exit $?"; } && ls -A' ')" +
                               (*build_ / program.binary).string() + "'" + args + " > report";
    ASSERT_EQ(std::system(("cd '" + work.string() + "' && " + script).c_str()), 0);
    const std::string report = ReadAll(work / "report");
    EXPECT_EQ(report, "exit 1\n" + std::string(program.output) + "\n");
  }
}

// What went wrong before the programs shared one frame and one output
// layer, each case a shell line run in a fresh directory that holds the
// inputs: its exit status and a check that must then hold.
TEST_F(FilePromiseTest, CasesThatOnceLostDataOrReportedAFailureAsSuccess) {
  struct Case {
    const char* comment;
    const char* script;  // $CLI, $INSPECT, $DAMAGE name the programs; ../big.XR6 is an input
    int exit_status;
    const char* check;  // a shell test that must succeed afterwards
  };
  const Case cases[] = {
      {"a run whose temporary file was removed and retaken by a second run publishes nothing",
       "printf old > out.XR6; $CLI -q --seed 1 --count 2000000 -o out.XR6 & pid=$!; "
       "while [ ! -s .out.XR6.kolvento-tmp ]; do :; done; kill -STOP $pid; rm .out.XR6.kolvento-tmp; "
       "$CLI -q --seed 1 --count 10 -o out.XR6; kill -CONT $pid; wait $pid",
       1, "[ $(stat -c %s out.XR6) = 5120 ] && [ ! -e .out.XR6.kolvento-tmp ]"},
      {"a final name of the temporary form is refused", "$CLI -q --seed 1 --count 10 -o .a.kolvento-tmp", 2,
       "[ ! -e .a.kolvento-tmp ] && [ ! -e ..a.kolvento-tmp.kolvento-tmp ]"},
      {"a hard link at the temporary name is never emptied",
       "printf keep > victim; ln victim .out.XR6.kolvento-tmp; $CLI -q --seed 1 --count 10 -o out.XR6", 1,
       "[ $(cat victim) = keep ] && [ ! -e out.XR6 ]"},
      {"the damage tool's source at its output's temporary name is refused",
       "cp ../big.XR6 .t.XR6.kolvento-tmp; $DAMAGE --from .t.XR6.kolvento-tmp --rule kind-out-of-range --entry 1 "
       "-o t.XR6",
       1, "cmp -s ../big.XR6 .t.XR6.kolvento-tmp && [ ! -e t.XR6 ]"},
      {"a pipe as the source of a corpus is refused, since it would need two passes",
       "$CLI -q --seed 1 --count 300 -o - | $DAMAGE --from /dev/stdin --all c", 2, "[ ! -e c ]"},
      {"a pipe as the source of one rule with its entry gives the whole copy",
       "$CLI -q --seed 1 --count 300 -o - | $DAMAGE --from /dev/stdin --rule kind-out-of-range --entry 5 -o p.XR6", 0,
       "[ $(stat -c %s p.XR6) = $((300 * 512)) ]"},
      {"a large source that is no call file at all ends at its first broken rule",
       "head -c 300000000 /dev/zero > z; $DAMAGE --from z --all c", 1, "[ ! -e c ]"},
      {"a device that can be read only once is refused for a corpus", "$DAMAGE --from /dev/zero --all c", 2,
       "[ ! -e c ]"},
      {"an extraction's directory that holds its input is refused",
       "mkdir ex && cp ../big.XR6 ex/manifest.jsonl && $INSPECT --extract-wav ex ex/manifest.jsonl", 2,
       "cmp -s ../big.XR6 ex/manifest.jsonl"},
      {"an export appended to its own input is refused", "cp ../big.XR6 q.XR6 && $INSPECT --csv q.XR6 >> q.XR6", 2,
       "cmp -s ../big.XR6 q.XR6"},
      {"standard output opened on the input for reading and writing is refused",
       "cp ../big.XR6 q.XR6 && $INSPECT --csv --output - q.XR6 1<>q.XR6", 2, "cmp -s ../big.XR6 q.XR6"},
      {"one signal stops a run blocked on a reader that reads nothing",
       "mkfifo f; exec 3<>f; $CLI -q --seed 1 --count 1000000 -o - >f & pid=$!; sleep 0.5; kill -TERM $pid; "
       "sleep 2; kill -0 $pid 2>/dev/null && { kill -KILL $pid; exit 99; }; wait $pid",
       143, "true"},
      {"one signal stops an export blocked on a reader that reads nothing",
       "mkfifo f; exec 3<>f; $INSPECT --csv ../big.XR6 >f & pid=$!; sleep 0.5; kill -INT $pid; "
       "sleep 2; kill -0 $pid 2>/dev/null && { kill -KILL $pid; exit 99; }; wait $pid",
       130, "true"},
      {"a failed write to standard output is a failure", "$DAMAGE --list-rules > /dev/full", 1, "true"},
      {"a character device is written directly", "$CLI -q --seed 1 --count 10 -o /dev/null", 0, "true"},
      {"a name as long as a name can be, with a shorter temporary name",
       "n=$(printf 'c%.0s' $(seq 250)).XR6; $CLI -q --seed 1 --count 10 -o $n", 0,
       "[ $(stat -c %s $(printf 'c%.0s' $(seq 250)).XR6) = 5120 ]"},
      {"the damage tool writes a copy and its manifest under names as long as a name can be",
       "n=$(printf 'd%.0s' $(seq 245)).XR6; printf old > $n; "
       "$DAMAGE --seed 5 --count 30 --rule kind-out-of-range --entry 3 -o $n >/dev/null",
       0, "n=$(printf 'd%.0s' $(seq 245)).XR6; [ $(stat -c %s $n) = $((30 * 512)) ] && [ -s $n.json ]"},
      {"a damage tool started with SIGINT ignored still stops on it, leaving nothing",
       "trap '' INT; $DAMAGE --from ../big.XA6 --all c & pid=$!; while [ ! -d .c.kolvento-tmp ]; do :; done; "
       "kill -INT $pid; wait $pid",
       130, "[ ! -e c ] && [ ! -e .c.kolvento-tmp ]"},
      {"an extraction that a file-size limit cuts short leaves the earlier whole one",
       "$INSPECT --quiet --extract-wav ex ../big.XA6 && ls ex > names && cp ex/manifest.jsonl manifest && "
       "(ulimit -f 50; $INSPECT --quiet --pcm --extract-wav ex ../big.XA6)",
       1, "ls ex | cmp -s - names && cmp -s ex/manifest.jsonl manifest && [ ! -e .ex.kolvento-tmp ]"},
      {"an export to standard output past a file-size limit is a failed write, not a kill",
       "ulimit -f 100; $INSPECT --csv ../big.XR6 > f", 1, "true"},
      {"an error names the file asked for, not its temporary name",
       "$CLI -q --seed 1 --count 10 --dir /nonexistent 2> err2; [ $? = 1 ] && ! grep -q kolvento-tmp err2", 0,
       "grep -q /nonexistent/Rozmowy.XR6 err2"},
  };
  const std::string programs = "CLI='" + (*build_ / "kolvento-cli").string() + "' INSPECT='" +
                               (*build_ / "kolvento-inspect").string() + "' DAMAGE='" +
                               (*build_ / "kolvento-damage").string() + "'; ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    const fs::path work = *inputs_ / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    std::string run = "cd '" + work.string() + "' && ";
    run += programs;
    run += "bash -c '" + programs + c.script + "' >../out 2>../err";
    const int status = std::system(run.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exit_status) << ReadAll(*inputs_ / "err");
    const std::string check = "cd '" + work.string() + "' && " + c.check;
    EXPECT_EQ(std::system(check.c_str()), 0) << c.check << "\n" << ReadAll(*inputs_ / "err");
  }
}

}  // namespace
}  // namespace kolvento
