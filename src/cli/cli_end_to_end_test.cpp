// kolvento-cli as a user runs it: options, output, exit status and files.
#include "cli/cli_process.h"

namespace kolvento::cli {
namespace {

TEST_F(CliTest, WritesTheFileAndTellsTheSeed) {
  const Finished run = Run({"--count", "3", "--seed", "1"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "Ziarno: 1\nPlik wygenerowany.\n");
  EXPECT_EQ(run.err, "") << "no progress noise when stderr is not a terminal";
  EXPECT_EQ(fs::file_size(Work("Rozmowy.XR6")), 3u * 512);
}

TEST_F(CliTest, RecordingsGoToTheirOwnFile) {
  const Finished run = Run({"--recordings", "--count", "20", "--seed", "4"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_GT(fs::file_size(Work("Rozmowy.XA6")), 0u);
  EXPECT_FALSE(fs::exists(Work("Rozmowy.XR6")));
}

TEST_F(CliTest, TheToldSeedMakesTheSameFileAgain) {
  const Finished first = Run({"--count", "50"});
  ASSERT_EQ(first.exit_code, 0);
  const auto seed_at = first.out.find("Ziarno: ");
  ASSERT_NE(seed_at, std::string::npos);
  const std::string seed = first.out.substr(seed_at + 8, first.out.find('\n') - seed_at - 8);
  const std::string file = ReadAll(Work("Rozmowy.XR6"));
  ASSERT_EQ(Run({"--count", "50", "--seed", seed}).exit_code, 0);
  EXPECT_EQ(ReadAll(Work("Rozmowy.XR6")), file);
}

TEST_F(CliTest, QuietSaysNothingOnSuccess) {
  const Finished run = Run({"--quiet", "--count", "2"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, BadUsageExitsTwoWithOneLine) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--count", "0"}, {"--seed", "x"}, {"--nope"}}) {
    const Finished run = Run(args);
    EXPECT_EQ(run.exit_code, 2) << args[0];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(Work("Rozmowy.XR6")));
  }
}

TEST_F(CliTest, UncreatableFileExitsOne) {
  fs::create_directory(Work("Rozmowy.XR6"));
  const Finished run = Run({"--count", "2"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Nie można utworzyć pliku."), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// A SIGTERM left pending (blocked) across exec is delivered as soon as the CLI
// takes the signal over, so the run sees it after its first call.
TEST_F(CliTest, TerminatedRunExits143AndRemovesTheFile) {
  const Finished run = Run({"--count", "10000"}, [] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    ::raise(SIGTERM);
  });
  EXPECT_EQ(run.exit_code, 143) << run.err;
  EXPECT_NE(run.err.find("przerwano"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(Work("Rozmowy.XR6")));
}

}  // namespace
}  // namespace kolvento::cli
