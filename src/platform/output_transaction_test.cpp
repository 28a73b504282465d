// A program's outputs published together or not at all, on the real file
// system with faults put in by a shim: whatever step fails, every name holds
// what it held, or (after the first rename) the new whole file, and no
// temporary is left.
#include "platform/output_transaction.h"

#include <gtest/gtest.h>

#include "platform/live_temporaries.h"
#include "platform/output_transaction_test_fixture.h"

namespace kolvento {
namespace {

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

}  // namespace
}  // namespace kolvento
