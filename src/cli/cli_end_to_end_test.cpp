// kolvento-cli as a user runs it: options, output, exit status and files.
#include <pty.h>

#include <regex>

#include "test_support/cli_fixture.h"

namespace kolvento::cli {
namespace {

// "Seed: N\n" -> N.
std::string SeedIn(const std::string& err) {
  std::smatch seed;
  if (!std::regex_search(err, seed, std::regex("^Seed: (\\d+)\n"))) return {};
  return seed[1];
}

TEST_F(CliTest, WritesTheFileAndTellsTheSeedAndWhereTheFileIs) {
  const Finished run = Run({"--count", "3", "--seed", "1"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "File generated.\nWritten to " + fs::weakly_canonical(Work("Rozmowy.XR6")).string() + "\n");
  EXPECT_EQ(run.err, "Seed: 1\n") << "the seed, and no progress noise when stderr is not a terminal";
  EXPECT_EQ(fs::file_size(Work("Rozmowy.XR6")), 3u * 512);
}

TEST_F(CliTest, RecordingsGoToTheirOwnFile) {
  const Finished run = Run({"--recordings", "--count", "20", "--seed", "4"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_GT(fs::file_size(Work("Rozmowy.XA6")), 0u);
  EXPECT_FALSE(fs::exists(Work("Rozmowy.XR6")));
}

// The seed goes to stderr, first, and never to stdout, which may carry the
// file; --quiet keeps it only when the clock chose it.
TEST_F(CliTest, TheSeedLineIsOnStandardErrorUnlessQuietAndGiven) {
  struct Case {
    const char* comment;
    std::vector<std::string> args;
    const char* out;  // a regular expression
    const char* err;  // a regular expression
  };
  const Case cases[] = {
      {"given", {"--count", "2", "--seed", "7"}, "File generated\\.\nWritten to /.*/Rozmowy\\.XR6\n", "Seed: 7\n"},
      {"from the clock", {"--count", "2"}, "File generated\\.\nWritten to /.*/Rozmowy\\.XR6\n", "Seed: \\d+\n"},
      {"quiet, given: it can be made again from the command line", {"-q", "--count", "2", "--seed", "7"}, "", ""},
      {"quiet, from the clock: the one way to make it again", {"-q", "--count", "2"}, "", "Seed: \\d+\n"},
      {"the file on stdout: everything else on stderr",
       {"--count", "2", "--seed", "7", "-o", "-"},
       "[^]{1024}",
       "Seed: 7\nFile generated\\.\n"},
      {"the file on stdout, quiet, from the clock", {"-q", "--count", "2", "-o", "-"}, "[^]{1024}", "Seed: \\d+\n"},
  };
  for (const Case& c : cases) {
    const Finished run = Run(c.args);
    EXPECT_EQ(run.exit_code, 0) << c.comment << ": " << run.err;
    EXPECT_TRUE(std::regex_match(run.out, std::regex(c.out, std::regex::ECMAScript))) << c.comment << ": " << run.out;
    EXPECT_TRUE(std::regex_match(run.err, std::regex(c.err))) << c.comment << ": " << run.err;
  }
}

TEST_F(CliTest, TheToldSeedMakesTheSameFileAgain) {
  const Finished first = Run({"--count", "50"});
  ASSERT_EQ(first.exit_code, 0);
  const std::string seed = SeedIn(first.err);
  ASSERT_FALSE(seed.empty()) << first.err;
  const std::string file = ReadAll(Work("Rozmowy.XR6"));
  ASSERT_EQ(Run({"--count", "50", "--seed", seed}).exit_code, 0);
  EXPECT_EQ(ReadAll(Work("Rozmowy.XR6")), file);
}

// The seed is the only way to make a file again: a run that could not tell it
// makes nothing, and the name keeps what it held.
TEST_F(CliTest, ASeedThatCannotBeToldStopsTheRunBeforeItsFirstCall) {
  { std::ofstream(Work("Rozmowy.XR6")) << "the previous file"; }
  const Finished run = Run({"--count", "10"}, [] { ::dup2(::open("/dev/full", O_WRONLY), STDERR_FILENO); });
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadAll(Work("Rozmowy.XR6")), "the previous file");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "work"), fs::directory_iterator()), 1) << "no temporary file";
}

TEST_F(CliTest, BadUsageExitsTwoWithOneLineAndWritesNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"--count", "0"},
      {"--count", "1000000001"},
      {"--count", "many"},
      {"--seed", "x"},
      {"--nope"},
      {"--part", "1/2"},
      {"--seed", "1", "--part", "3/2"},
      {"--seed", "1", "--part", "1/0"},
      {"--seed", "1", "--part", "half"},
  };
  for (const auto& args : cases) {
    const Finished run = Run(args);
    EXPECT_EQ(run.exit_code, 2) << args.back();
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_empty(dir_ / "work")) << args.back();
  }
}

// A binary file would only garble a terminal.
TEST_F(CliTest, StandardOutputOnATerminalIsRefused) {
  const Finished run = Run({"--count", "5", "-o", "-"}, [] {
    int terminal = -1;
    int other_end = -1;
    if (::openpty(&other_end, &terminal, nullptr, nullptr, nullptr) != 0) ::_exit(97);
    ::dup2(terminal, STDOUT_FILENO);
  });
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "kolvento-cli: the standard output is a terminal: -o - needs a pipe or a redirection to a file\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "work"));
}

TEST_F(CliTest, AnyOutputNameTakesTheFile) {
  ASSERT_EQ(Run({"--count", "30", "--seed", "2"}).exit_code, 0);
  fs::create_directory(Work("out"));
  const Finished run = Run({"--count", "30", "--seed", "2", "-o", "out/calls.bin"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadAll(Work("out/calls.bin")), ReadAll(Work("Rozmowy.XR6")));
  EXPECT_EQ(std::distance(fs::directory_iterator(Work("out")), fs::directory_iterator()), 1);
}

TEST_F(CliTest, UncreatableFileExitsOneWithOneLine) {
  struct Case {
    const char* comment;
    std::vector<std::string> args;
  };
  fs::create_directory(Work("Rozmowy.XR6"));
  const Case cases[] = {
      {"a directory in the way of the default name", {"--count", "2"}},
      {"-o into a directory that does not exist", {"--count", "2", "--seed", "1", "-o", "missing/calls.bin"}},
  };
  for (const Case& c : cases) {
    const Finished run = Run(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.comment;
    EXPECT_EQ(run.err.rfind("kolvento-cli: Cannot create the file. (", 0), 0u) << c.comment << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.comment << ": " << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(fs::exists(Work("missing")));
}

// The same check of the same calls, whether the inspector reads the file or
// the stream as it is made.
TEST_F(CliTest, StandardOutputPipedIntoTheInspectorGivesTheFilesVerdict) {
  for (const char* mode : {"", "--recordings"}) {
    const std::string args = std::string(" --count 3000 --seed 12 -q ") + mode;
    const Finished from_file = Shell("$CLI" + args + " -o calls.bin && $INSPECT calls.bin");
    const Finished from_pipe = Shell("$CLI" + args + " -o - | $INSPECT -");
    ASSERT_EQ(from_file.exit_code, 0) << from_file.err << from_file.out;
    EXPECT_EQ(from_pipe.exit_code, 0) << from_pipe.err;
    EXPECT_EQ(from_pipe.out.substr(from_pipe.out.find(':')), from_file.out.substr(from_file.out.find(':')))
        << "the same verdict and summary, under another name";
    EXPECT_NE(from_file.out.find(": valid\n"), std::string::npos) << from_file.out;
  }
}

// The reader goes away: the run ends as any writer to a broken pipe does,
// also when whoever started it ignores SIGPIPE (and it inherits that).
TEST_F(CliTest, AReaderThatClosesEarlyEndsTheRunWith141) {
  for (const char* start : {"", "trap '' PIPE; "}) {
    const Finished run = Shell(std::string(start) +
                               "$CLI --count 1000000 --seed 3 -o - | head -c 5000 >/dev/null; echo ${PIPESTATUS[0]}");
    EXPECT_EQ(run.out, "141\n") << start << run.err;
  }
}

// Parts made side by side by GNU parallel, joined in order, are the file of
// the whole run: 40001 calls are five blocks, so every part has one.
TEST_F(CliTest, FourPartsUnderGnuParallelJoinIntoTheWholeFile) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
  const Finished run = Shell(
      "$CLI -q --seed 9 --count 40001 -o whole.XR6 && "
      "parallel --will-cite --halt now,fail=1 \"$CLI -q --seed 9 --count 40001 --part {}/4 -o part-{}.XR6\" ::: 1 2 3 "
      "4 && "
      "cat part-1.XR6 part-2.XR6 part-3.XR6 part-4.XR6 > joined.XR6");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(fs::file_size(Work("part-1.XR6")), 10000u * 512) << "floor(5 * 1/4) = 1 block";
  EXPECT_EQ(fs::file_size(Work("part-4.XR6")), 10001u * 512) << "blocks 3 and 4, the last of one call";
  EXPECT_TRUE(SameContents(Work("joined.XR6"), Work("whole.XR6")));
}

// A SIGTERM left pending (blocked) across exec is delivered as soon as the CLI
// takes the signal over, so the run stops before its first call, having told
// the seed.
TEST_F(CliTest, TerminatedRunExits143AndRemovesTheFile) {
  const Finished run = Run({"--count", "10000"}, [] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    ::raise(SIGTERM);
  });
  EXPECT_EQ(run.exit_code, 143) << run.err;
  EXPECT_FALSE(SeedIn(run.err).empty()) << "an interrupted run still told its seed: " << run.err;
  EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(Work("Rozmowy.XR6")));
}

// A stop names what became of the output: a file that replaces its name is
// not written at all, while what went straight to a device or a stream is
// there, cut short.
TEST_F(CliTest, AStoppedRunSaysWhetherItsOutputWasLeftOutOrCutShort) {
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{}, "kolvento-cli: interrupted, the file ./Rozmowy.XR6 was not written\n"},
      {{"-o", "/dev/null"}, "kolvento-cli: interrupted, what was written to /dev/null is incomplete\n"},
      {{"-o", "-"}, "kolvento-cli: interrupted, the stream on the standard output is incomplete\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--count", "10000", "--seed", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Finished run = Run(args, [] {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGTERM);
      ::sigprocmask(SIG_BLOCK, &set, nullptr);
      ::raise(SIGTERM);
    });
    EXPECT_EQ(run.exit_code, 143) << run.err;
    EXPECT_TRUE(run.err.ends_with(c.said)) << "expected the last line\n" << c.said << "in\n" << run.err;
  }
}

}  // namespace
}  // namespace kolvento::cli
