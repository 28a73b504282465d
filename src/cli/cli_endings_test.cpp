// However a run ends, the name it writes holds the previous file or the new
// whole one: endings sent to the real kolvento-cli while it is held in the
// middle of writing, in both modes, and the names it meets on disk.
#include <chrono>
#include <thread>

#include "platform/file_system.h"
#include "platform/temporary_names.h"
#include "test_support/cli_fixture.h"

namespace kolvento::cli {
namespace {

using namespace std::chrono_literals;

fs::path Temporary(const fs::path& final_path) { return TemporaryPathFor(final_path.string()); }

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class CliEndingsTest : public CliTest {
 protected:
  // Starts a long run and stops it with SIGSTOP once its temporary file holds
  // data. False, with the child reaped, if the run got to its end first.
  bool StartHeld(const std::vector<std::string>& args, pid_t& child) {
    const fs::path temporary = Temporary(Work(FinalName(args)));
    child = Start(args);
    for (int i = 0; i < 200000; ++i) {
      std::error_code error;
      if (fs::file_size(temporary, error) > 0 && !error) break;
      std::this_thread::sleep_for(20us);
    }
    ::kill(child, SIGSTOP);
    int status = 0;
    ::waitpid(child, &status, WUNTRACED);
    if (!WIFSTOPPED(status)) return false;
    std::error_code error;
    return fs::file_size(temporary, error) > 0 && !error;
  }

  static const char* FinalName(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--recordings") != args.end() ? "Rozmowy.XA6" : "Rozmowy.XR6";
  }
};

std::vector<std::string> WithMode(std::vector<std::string> args, bool recordings) {
  if (recordings) args.emplace_back("--recordings");
  return args;
}

constexpr int kFileSizeLimit = 0;

TEST_F(CliEndingsTest, EveryEndingLeavesThePreviousFileAndTheNextRunOnlyItsOwn) {
  struct Ending {
    const char* name;
    int signal;  // kFileSizeLimit: a limit set before the run starts
  };
  const Ending endings[] = {{"SIGINT", SIGINT},   {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},
                            {"SIGQUIT", SIGQUIT}, {"SIGKILL", SIGKILL}, {"file-size limit", kFileSizeLimit}};
  for (const bool recordings : {false, true}) {
    const fs::path final_path = Work(recordings ? "Rozmowy.XA6" : "Rozmowy.XR6");
    for (const Ending& ending : endings) {
      SCOPED_TRACE(std::string(recordings ? "with recordings, " : "plain, ") + ending.name);
      fs::remove_all(Work(""));
      fs::create_directories(Work(""));
      ASSERT_EQ(Run(WithMode({"--count", "40", "--seed", "1"}, recordings)).exit_code, 0);
      const std::string previous = ReadAll(final_path);
      const std::vector<std::string> long_run = WithMode({"--count", "10000", "--seed", "2"}, recordings);

      if (ending.signal == kFileSizeLimit) {
        const Finished run = Run(long_run, [] {
          const rlimit limit{1'000'000, 1'000'000};
          ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.err.find("Cannot write the file."), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(Temporary(final_path)));
      } else {
        pid_t child = -1;
        bool held = false;
        for (int attempt = 0; attempt < 5 && !held; ++attempt) {
          held = StartHeld(long_run, child);
          if (!held) Write(final_path, previous);  // it finished first: set the scene again
        }
        ASSERT_TRUE(held) << "the run was never caught in the middle";
        ::kill(child, ending.signal);
        ::kill(child, SIGCONT);
        const Finished run = Wait(child);
        if (ending.signal == SIGKILL) {
          EXPECT_EQ(run.exit_code, -1);
          EXPECT_TRUE(fs::exists(Temporary(final_path))) << "a killed run cannot clean up";
        } else {
          EXPECT_EQ(run.exit_code, 128 + ending.signal) << run.err;
          EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
          EXPECT_FALSE(fs::exists(Temporary(final_path)));
        }
      }
      EXPECT_TRUE(ReadAll(final_path) == previous) << "the previous file changed";

      ASSERT_EQ(Run(WithMode({"--count", "3"}, recordings)).exit_code, 0);
      EXPECT_EQ(Names(Work("")), std::vector<std::string>{final_path.filename().string()});
    }
  }
}

// SIGPIPE is no stop signal: a run ignores it, also one sent by kill in the
// middle of writing, and goes on to its whole file.
TEST_F(CliEndingsTest, ASigpipeSentByKillIsIgnored) {
  const std::vector<std::string> args = {"--count", "10000", "--seed", "2"};
  pid_t child = -1;
  bool held = false;
  for (int attempt = 0; attempt < 5 && !held; ++attempt) held = StartHeld(args, child);
  ASSERT_TRUE(held) << "the run was never caught in the middle";
  ::kill(child, SIGPIPE);
  ::kill(child, SIGCONT);
  const Finished run = Wait(child);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadAll(Work("Rozmowy.XR6")).size(), 10000u * 512u) << "the whole file";
  EXPECT_EQ(Names(Work("")), std::vector<std::string>{"Rozmowy.XR6"});
}

// A link at the final name is a name to replace: its target is never written,
// not by a run that fails and not by one that succeeds.
TEST_F(CliEndingsTest, ALinkAtTheFinalNameIsReplacedAndItsTargetKept) {
  Write(Work("target"), "the link's target");
  fs::create_symlink("target", Work("Rozmowy.XR6"));
  const Finished failed = Run({"--count", "10000"}, [] {
    const rlimit limit{100'000, 100'000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_TRUE(fs::is_symlink(Work("Rozmowy.XR6"))) << "a failed run leaves the link";
  EXPECT_EQ(ReadAll(Work("target")), "the link's target");

  ASSERT_EQ(Run({"--count", "3"}).exit_code, 0);
  EXPECT_FALSE(fs::is_symlink(Work("Rozmowy.XR6")));
  EXPECT_EQ(fs::file_size(Work("Rozmowy.XR6")), 3u * 512u);
  EXPECT_EQ(ReadAll(Work("target")), "the link's target");
}

// A file the user may not write is not replaced, though the directory would
// let them. Root may write anything, so the run is made as another user.
TEST_F(CliEndingsTest, AReadOnlyFileIsNotReplaced) {
  Write(Work("Rozmowy.XR6"), "read-only");
  fs::permissions(Work("Rozmowy.XR6"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(Work(""), fs::perms::all);
  const Finished run = Run({"--count", "3"}, [] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(97);
  });
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("Cannot create the file."), std::string::npos) << run.err;
  EXPECT_EQ(ReadAll(Work("Rozmowy.XR6")), "read-only");
  EXPECT_EQ(Names(Work("")), std::vector<std::string>{"Rozmowy.XR6"});
}

// Standard output closed or full: the file is still written whole and alone,
// but the lost seed line is an error.
TEST_F(CliEndingsTest, AStandardOutputThatCannotBeWrittenIsAnError) {
  struct Case {
    const char* comment;
    std::function<void()> in_child;
    std::vector<std::string> args;
    int exit_code;
  };
  const Case cases[] = {
      {"closed", [] { ::close(STDOUT_FILENO); }, {"--count", "3", "--seed", "4"}, 1},
      {"closed, and so is standard input",
       [] {
         ::close(STDIN_FILENO);
         ::close(STDOUT_FILENO);
       },
       {"--count", "3", "--seed", "4"},
       1},
      {"/dev/full", [] { ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO); }, {"--count", "3", "--seed", "4"}, 1},
      {"/dev/full, --help", [] { ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO); }, {"--help"}, 1},
      {"closed, but --quiet writes nothing to it",
       [] { ::close(STDOUT_FILENO); },
       {"--count", "3", "--seed", "4", "--quiet"},
       0},
  };
  ASSERT_EQ(Run({"--count", "3", "--seed", "4"}).exit_code, 0);
  const std::string expected = ReadAll(Work("Rozmowy.XR6"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    fs::remove(Work("Rozmowy.XR6"));
    const Finished run = Run(c.args, c.in_child);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (c.exit_code != 0) {
      EXPECT_NE(run.err.find("(stdout)"), std::string::npos) << run.err;
      // A run says its seed first, then the one line of the error.
      const long lines = c.args.front() == "--count" ? 2 : 1;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), lines) << run.err;
    }
    if (c.args.front() == "--count") {
      EXPECT_TRUE(ReadAll(Work("Rozmowy.XR6")) == expected) << "no message may land in the file";
    }
  }
}

}  // namespace
}  // namespace kolvento::cli
