// A program's outputs published together or not at all, on the real file
// system with faults put in by a shim: whatever step fails, every name holds
// what it held, or (after the first rename) the new whole file, and no
// temporary is left.
#include "platform/output_transaction.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/live_temporaries.h"
#include "test_support/faulty_file_system.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class OutputTransactionTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static void Plant(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(none)";
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every name under the work directory, with what each file holds.
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      const std::string name = fs::relative(entry.path(), dir_.path()).string();
      lines.push_back(entry.is_directory() ? name + "/" : name + ": " + Contents(entry.path()));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // Three files and a directory of two more, all holding earlier outputs.
  void PlantEarlierOutputs() {
    Plant(dir_ / "a.XR6", "old a");
    Plant(dir_ / "a.XR6.json", "old manifest");
    fs::create_directory(dir_ / "corpus");
    Plant(dir_ / "corpus" / "corpus.jsonl", "{\"name\":\"x.XR6\"}\n");
    Plant(dir_ / "corpus" / "x.XR6", "old x");
  }

  // Opens and writes every output: the copy, its manifest, and a corpus of
  // a file with its index.
  struct Opened {
    OutputFile* copy = nullptr;
    OutputFile* manifest = nullptr;
    DirectoryOutput* corpus = nullptr;
    OutputFile* corpus_file = nullptr;
    OutputFile* corpus_index = nullptr;
    bool all_written = true;
  };
  Opened OpenAndWrite(OutputTransaction& transaction) {
    Opened opened;
    const TransactionDirectory corpus = transaction.OpenDirectory(Path("corpus"), {"corpus.jsonl", "name", {}});
    EXPECT_TRUE(corpus.directory) << corpus.status.message();
    opened.corpus = corpus.directory;
    const auto open = [&](const TransactionFile& file, std::string_view text) {
      EXPECT_TRUE(file.file) << file.status.message();
      const bool written = file.file != nullptr && file.file->Write(Bytes(text)).ok();
      opened.all_written = opened.all_written && written;
      return file.file;
    };
    opened.copy = open(transaction.Open(Path("a.XR6"), OutputContent::kBinary), "new a");
    opened.manifest = open(transaction.Open(Path("a.XR6.json"), OutputContent::kText), "new manifest");
    if (opened.corpus) {
      opened.corpus_file = open(transaction.Open(*opened.corpus, "y.XR6", OutputContent::kBinary), "new y");
      opened.corpus_index =
          open(transaction.Open(*opened.corpus, "corpus.jsonl", OutputContent::kText), "{\"name\":\"y.XR6\"}\n");
    }
    return opened;
  }

  const std::vector<std::string> kOld = {"a.XR6.json: old manifest", "a.XR6: old a", "corpus/",
                                         "corpus/corpus.jsonl: {\"name\":\"x.XR6\"}\n", "corpus/x.XR6: old x"};
  const std::vector<std::string> kNew = {"a.XR6.json: new manifest", "a.XR6: new a", "corpus/",
                                         "corpus/corpus.jsonl: {\"name\":\"y.XR6\"}\n", "corpus/y.XR6: new y"};

  test::TemporaryDirectory dir_{"kolvento-transaction"};
  FaultyFileSystem files_{SystemFileSystem()};
};

TEST_F(OutputTransactionTest, ACommitPublishesEveryOutputTogether) {
  PlantEarlierOutputs();
  OutputTransaction transaction(files_);
  ASSERT_TRUE(OpenAndWrite(transaction).all_written);
  EXPECT_EQ(Contents(dir_ / "a.XR6"), "old a") << "nothing takes its name before the commit";
  const CommitResult committed = transaction.Commit();
  ASSERT_TRUE(committed.ok()) << committed.status.message();
  EXPECT_EQ(Snapshot(), kNew);
}

TEST_F(OutputTransactionTest, AFailureBeforeTheFirstRenameLeavesEveryNameAsItWas) {
  struct Fault {
    const char* comment;
    void (*inject)(FaultyFileSystem&);
  };
  const Fault faults[] = {
      {"the flush of every file", [](FaultyFileSystem& f) { f.fail_flush = true; }},
      {"the first rename", [](FaultyFileSystem& f) { f.fail_rename_number = 0; }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.comment);
    fs::remove_all(dir_.path());
    fs::create_directory(dir_.path());
    PlantEarlierOutputs();
    FaultyFileSystem files(SystemFileSystem());
    OutputTransaction transaction(files);
    const Opened opened = OpenAndWrite(transaction);
    ASSERT_TRUE(opened.all_written);
    fault.inject(files);
    const CommitResult committed = transaction.Commit();
    EXPECT_FALSE(committed.ok());
    EXPECT_EQ(committed.file, opened.copy) << "the result names the output that failed";
    EXPECT_NE(committed.status.message().find("injected failure"), std::string::npos) << committed.status.message();
    EXPECT_EQ(Snapshot(), kOld) << "every name as it was, no temporary left";
    EXPECT_TRUE(files.open_names.empty());
  }
}

// A write that fails (a full disk) is the program's to see; the transaction
// then publishes nothing of it, and the program discards it.
TEST_F(OutputTransactionTest, AFailedWriteOfAnyOutputIsDiscardedWithTheRest) {
  for (std::size_t failing = 0; failing < 4; ++failing) {
    SCOPED_TRACE("failing write " + std::to_string(failing));
    fs::remove_all(dir_.path());
    fs::create_directory(dir_.path());
    PlantEarlierOutputs();
    FaultyFileSystem files(SystemFileSystem());
    files.fail_write_number = failing;
    {
      OutputTransaction transaction(files);
      // The program sees the failed write and ends without a commit.
      EXPECT_FALSE(OpenAndWrite(transaction).all_written);
    }
    EXPECT_EQ(Snapshot(), kOld);
    EXPECT_EQ(files.write_calls, 4u) << "each output written once";
  }
}

TEST_F(OutputTransactionTest, ARenameThatFailsLaterKeepsWhatIsPublishedAndDiscardsTheRest) {
  PlantEarlierOutputs();
  files_.fail_rename_number = 1;  // the manifest's, after the copy's
  OutputTransaction transaction(files_);
  const Opened opened = OpenAndWrite(transaction);
  const CommitResult committed = transaction.Commit();
  EXPECT_FALSE(committed.ok());
  EXPECT_EQ(committed.file, opened.manifest);
  EXPECT_EQ(Snapshot(),
            (std::vector<std::string>{"a.XR6.json: old manifest", "a.XR6: new a", "corpus/",
                                      "corpus/corpus.jsonl: {\"name\":\"x.XR6\"}\n", "corpus/x.XR6: old x"}))
      << "the copy is the new whole file; nothing else changed, no temporary left";
}

TEST_F(OutputTransactionTest, APublishThatFailsLeavesTheDirectoryAsItWas) {
  PlantEarlierOutputs();
  files_.fail_publish = true;
  OutputTransaction transaction(files_);
  const Opened opened = OpenAndWrite(transaction);
  const CommitResult committed = transaction.Commit();
  EXPECT_FALSE(committed.ok());
  EXPECT_EQ(committed.directory, opened.corpus);
  EXPECT_EQ(Snapshot(),
            (std::vector<std::string>{"a.XR6.json: new manifest", "a.XR6: new a", "corpus/",
                                      "corpus/corpus.jsonl: {\"name\":\"x.XR6\"}\n", "corpus/x.XR6: old x"}));
}

TEST_F(OutputTransactionTest, AnOutputLeftOutKeepsItsOldContentsAndTheRestArePublished) {
  PlantEarlierOutputs();
  OutputTransaction transaction(files_);
  const Opened opened = OpenAndWrite(transaction);
  transaction.Leave(opened.manifest);
  transaction.Leave(opened.corpus);
  ASSERT_TRUE(transaction.Commit().ok());
  EXPECT_EQ(Snapshot(),
            (std::vector<std::string>{"a.XR6.json: old manifest", "a.XR6: new a", "corpus/",
                                      "corpus/corpus.jsonl: {\"name\":\"x.XR6\"}\n", "corpus/x.XR6: old x"}));
}

// A tool that forgets its transaction, or ends in a way that skips its
// destructor's turn, still leaves nothing: the frame discards it.
TEST_F(OutputTransactionTest, TheFrameDiscardsATransactionLeftUncommitted) {
  PlantEarlierOutputs();
  auto* forgotten = new OutputTransaction(files_);
  OpenAndWrite(*forgotten);
  EXPECT_NE(Snapshot(), kOld) << "the temporaries are there";
  EXPECT_GE(DiscardLiveTemporaries(), 1u);
  EXPECT_EQ(Snapshot(), kOld);
  delete forgotten;
  EXPECT_EQ(Snapshot(), kOld);
}

// The renames of a commit are not cut in two by a stop: a signal that
// arrives between the first and the second takes effect once they are done.
// In a child process, where SIGTERM has its default action and so ends the
// process outright, the moment it is let through.
TEST_F(OutputTransactionTest, AStopDuringTheCommitTakesEffectOnlyOnceEveryOutputIsPublished) {
  PlantEarlierOutputs();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGTERM, SIG_DFL);
    FaultyFileSystem files(SystemFileSystem());
    files.before_rename = [] { ::kill(::getpid(), SIGTERM); };
    OutputTransaction transaction(files);
    OpenAndWrite(transaction);
    (void)transaction.Commit();
    ::_exit(0);  // not reached: the signal was let through at the end of the commit
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_EQ(Snapshot(), kNew) << "every output published before the stop took effect";
}

}  // namespace
}  // namespace kolvento
