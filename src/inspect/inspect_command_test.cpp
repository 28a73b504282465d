/*
 * Runs the inspector from its parsed arguments to its exit status and checks what it printed and
 * which files it left. Most tests share a fixture whose Run copies `inputs` into a fake file
 * system, empties the two output streams, parses the arguments and calls RunInspect. Everything
 * else in the fake, such as earlier exports, links and failure switches, carries over from one Run
 * to the next, so the order of runs in a test matters. The last two tests start the built program
 * instead, and need KOLVENTO_BUILD_DIR in the environment.
 */
#include "inspect/inspect_command.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "callfile/ole_date.h"
#include "platform/temporary_names.h"
#include "test_support/fake_file_system.h"
#include "test_support/program_run.h"
#include "test_support/temporary_directory.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

// Everything the command touches, in memory.
class InspectCommandTest : public testing::Test {
 protected:
  // Sound inputs for the tests to copy and damage. plain_ is two records of 512 bytes.
  // with_recordings_ is one record and its recording of 21491 bytes, 22003 in all; the offsets and
  // missing byte counts expected below follow from these sizes.
  InspectCommandTest() {
    const CallRecord records[] = {test::SoundRecord(CallKind::k0, "123456789"),
                                  test::SoundRecord(CallKind::k3, "19123")};
    plain_ = test::PlainFileOf(records);
    with_recordings_ = test::FileWithRecordingsOf({test::SoundRecord(CallKind::k1, "19123")});
  }

  // Takes only arguments that parse, since it goes on to use the options; refused ones are tried
  // on the built program. An input overwrites what `files` holds under its name, so a test damages
  // a file by changing `inputs`.
  int Run(
      std::vector<std::string_view> args, const std::function<int()>& stop_signal = [] { return 0; }) {
    const ParsedInspectOptions parsed = ParseInspectOptions(args);
    EXPECT_TRUE(parsed.options) << parsed.error;
    for (const auto& [path, bytes] : inputs) files.files[path] = bytes;
    files.files.erase("/dev/stdout");
    files.files.erase("/dev/stderr");
    return RunInspect(*parsed.options, files, stop_signal);
  }

  std::string Out() { return files.Text("/dev/stdout"); }
  std::string Err() { return files.Text("/dev/stderr"); }
  std::string File(const std::string& path) { return files.Text(path); }

  Bytes plain_;
  Bytes with_recordings_;
  std::map<std::string, Bytes> inputs;
  FakeFileSystem files;  // the inputs, the export, the recordings and the console
};

// One JSON object per file on the standard output, in the order given, for a
// harness to compare with a damage manifest; the summaries move to stderr.
TEST_F(InspectCommandTest, VerdictJsonGivesEachFilesVerdictWithTheRulesId) {
  inputs["good.XR6"] = plain_;
  Bytes cut = with_recordings_;
  // The cut falls in the recording: past the 512 bytes of the record and 146 bytes further, at
  // byte 658, which is the offset the verdict must give.
  cut.resize(512 + 46 + 100);
  inputs["cut \"quoted\".XA6"] = cut;
  EXPECT_EQ(Run({"--verdict", "json", "good.XR6", "cut \"quoted\".XA6", "missing.XR6"}), kExitFailure);
  const std::string out = Out();
  // The recording is all that follows the record, 22003 - 512 = 21491 bytes, and the file was cut
  // at 658, so 22003 - 658 = 21345 are missing.
  const std::string recording = std::to_string(with_recordings_.size() - 512);
  const std::string missing = std::to_string(with_recordings_.size() - 658);
  EXPECT_EQ(out.substr(0, out.rfind("{\"file\":\"missing")),
            "{\"file\":\"good.XR6\",\"valid\":true,\"format\":\"plain\",\"entries\":2}\n"
            "{\"file\":\"cut \\\"quoted\\\".XA6\",\"valid\":false,\"rule\":\"incomplete-recording\",\"entry\":1,"
            "\"offset\":658,\"message\":\"entry 1, byte 658: the file ends inside a recording: " +
                missing + " of its " + recording + " bytes are missing\"}\n");
  // rfind from position 0 can match only at the beginning, so a result of 0 means that the text
  // starts so. The rule is null because a file that cannot be read has broken none.
  EXPECT_EQ(out.substr(out.rfind("{\"file\":\"missing"))
                .rfind("{\"file\":\"missing.XR6\",\"valid\":false,\"rule\":null,\"message\":\"", 0),
            0u)
      << out;
  EXPECT_NE(Err().find("good.XR6: valid"), std::string::npos) << Err();
}

TEST_F(InspectCommandTest, SummarisesEachSoundFileAndSaysWhichFormatItIs) {
  inputs["Rozmowy.XR6"] = plain_;
  inputs["Rozmowy.XA6"] = with_recordings_;
  EXPECT_EQ(Run({"Rozmowy.XR6", "Rozmowy.XA6"}), kExitSuccess);
  // plain_ holds kinds 0 and 3 with numbers of 9 and 5 digits, hence a 1 in each of those counts.
  // Its two records have the same timestamp, so the first and last dates agree.
  EXPECT_EQ(Out(),
            "Rozmowy.XR6: valid\n"
            "  format: file without recordings (like Rozmowy.XR6)\n"
            "  entries: 2\n"
            "  kinds: 0: 1, 1: 0, 2: 0, 3: 1\n"
            "  numbers: 9 digits: 1, 13 digits (00...): 0, 5 digits (19...): 1\n"
            "  dates: from 2004-03-07T14:05:00 to 2004-03-07T14:05:00\n"
            "Rozmowy.XA6: valid\n"
            "  format: file with recordings (like Rozmowy.XA6)\n"
            "  entries: 1\n"
            "  kinds: 0: 0, 1: 1, 2: 0, 3: 0\n"
            "  numbers: 9 digits: 0, 13 digits (00...): 0, 5 digits (19...): 1\n"
            "  dates: from 2004-03-07T14:05:00 to 2004-03-07T14:05:00\n"
            "  recordings: 2.681 s in all, the longest 2.681 s\n");
  EXPECT_EQ(Err(), "");
}

TEST_F(InspectCommandTest, ReportsTheFirstViolationOnOneLineAndExitsWith1) {
  inputs["bad.XR6"] = plain_;
  // Byte 582 is 70 bytes into the second record, within its number, and 'A' is the 0x41 of the
  // message. The first record stays sound, so the error must name entry 2.
  inputs["bad.XR6"][512 + 68 + 2] = 'A';
  inputs["good.XA6"] = with_recordings_;
  EXPECT_EQ(Run({"--quiet", "bad.XR6", "good.XA6", "missing.XR6"}), kExitFailure);
  EXPECT_EQ(Err(),
            "bad.XR6: error: entry 2, byte 582: field number holds a character other than a digit (0x41)\n"
            "missing.XR6: error: cannot read the file: open missing.XR6: No such file or directory\n");
  EXPECT_EQ(Out(), "") << "--quiet: no summary";
}

// A file made under a scenario breaks, without it, a rule of the default law
// that the scenario replaced: the line says so, the verdict for programs does
// not, and under a scenario, which judges by its own tables, nothing is hinted.
TEST_F(InspectCommandTest, ARuleAScenarioMayReplaceIsToldWithAHintOnlyToAPerson) {
  const std::string hint =
      "; if a scenario made the file, give it with --scenario FILE or its --provenance FILE.json\n";
  const double minute = OleTimestamp({2004, 3, 7}, 14, 5);
  // Each row breaks one rule and keeps the other field sound: a year too late, half a minute (OLE
  // dates count in days, so 30.0 / 86400 is thirty seconds), day 30 of a month, a number of four
  // digits.
  const struct {
    const char* rule;
    double timestamp;
    const char* number;
  } cases[] = {
      {"timestamp-out-of-range", OleTimestamp({2024, 3, 1}, 9, 0), "123456789"},
      {"timestamp-not-whole-minute", minute + 30.0 / 86400, "123456789"},
      {"timestamp-day-after-28", OleTimestamp({2004, 1, 30}, 9, 0), "123456789"},
      {"number-shape", minute, "1234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    CallRecord record = test::SoundRecord(CallKind::k0, c.number);
    record.set_timestamp(c.timestamp);
    inputs["f.XR6"] = test::PlainFileOf(std::span(&record, 1));
    const std::string_view kinds = "[kinds]\nweights = [1, 1, 1, 1]\n";
    inputs["kinds.toml"] = Bytes(kinds.begin(), kinds.end());

    EXPECT_EQ(Run({"--verdict", "json", "f.XR6"}), kExitFailure);
    const nlohmann::json verdict = nlohmann::json::parse(Out());
    EXPECT_EQ(verdict["rule"], c.rule);
    // The line wanted on standard error is built from the JSON message, so both outputs must tell
    // the fault in the same words, and only the one for a person may go on with the hint.
    const std::string line = "f.XR6: error: " + verdict["message"].get<std::string>();
    EXPECT_NE(Err().find(line + hint), std::string::npos) << Err();
    EXPECT_EQ(verdict["message"].get<std::string>().find("--scenario"), std::string::npos) << Out();

    // A scenario without [time] or [numbers] keeps the default law's rules,
    // and no other scenario is to be suggested.
    EXPECT_EQ(Run({"--quiet", "--scenario", "kinds.toml", "f.XR6"}), kExitFailure);
    EXPECT_EQ(Err(), line + "\n");
  }
}

TEST_F(InspectCommandTest, SaysOfAnInvalidFileWhatItFoundBeforeTheError) {
  inputs["Rozmowy.XA6"] = with_recordings_;
  inputs["Rozmowy.XA6"].resize(512 + 46 + 100);
  // A hundred bytes are less than one record, so the format cannot be told, whereas the cut
  // recording above follows a whole record. Neither file has a whole entry, so both count 0.
  inputs["short.XR6"] = Bytes(100);
  EXPECT_EQ(Run({"Rozmowy.XA6", "short.XR6"}), kExitFailure);
  EXPECT_EQ(Out(),
            "Rozmowy.XA6: invalid\n"
            "  format: file with recordings\n"
            "  valid entries before the error: 0\n"
            "short.XR6: invalid\n"
            "  format: not recognised\n"
            "  valid entries before the error: 0\n");
  EXPECT_EQ(
      Err(),
      "Rozmowy.XA6: error: entry 1, byte 658: the file ends inside a recording: 21345 of its 21491 bytes are missing\n"
      "short.XR6: error: entry 1, byte 100: the file ends inside its first record (100 of 512 bytes)\n");
}

TEST_F(InspectCommandTest, AFileThatCannotBeReadToItsEndIsAnError) {
  inputs["Rozmowy.XA6"] = with_recordings_;
  // Offset 2000 is past the record and inside the recording, so the failure comes in the middle of
  // an entry. It must be told as a failed read, not as a file that ends too soon.
  files.fail_read_at = 2000;
  EXPECT_EQ(Run({"Rozmowy.XA6"}), kExitFailure);
  EXPECT_EQ(Err(), "Rozmowy.XA6: error: cannot read the file: read at offset 2000: injected failure\n");
}

TEST_F(InspectCommandTest, ANameThatSaysTheOtherFormatIsWorthAWarningOnly) {
  inputs["calls.XA6"] = plain_;
  // The extension is in small letters here, and the warning must come all the same. --quiet drops
  // the summaries but not the warnings, and a warning leaves the exit status at success.
  inputs["Rozmowy.xr6"] = with_recordings_;
  inputs["empty.XR6"] = {};
  EXPECT_EQ(Run({"--quiet", "calls.XA6", "Rozmowy.xr6", "empty.XR6"}), kExitSuccess);
  EXPECT_EQ(Err(),
            "calls.XA6: warning: the name says file with recordings, but the content is file without recordings\n"
            "Rozmowy.xr6: warning: the name says file without recordings, but the content is file with recordings\n"
            "empty.XR6: warning: the file is empty, and a file without recordings has at least one record\n");
}

TEST_F(InspectCommandTest, AnExportToStandardOutputMovesTheSummaryToStandardError) {
  inputs["Rozmowy.XR6"] = plain_;
  EXPECT_EQ(Run({"--csv", "Rozmowy.XR6"}), kExitSuccess);
  // The second row's offset is 512, right after the first record. opt_code4 is empty in both rows,
  // but its comma stays, so that the columns keep their places.
  EXPECT_EQ(Out(),
            "file,entry,offset,kind,timestamp,code2,code3,number,opt_code4,odd_code4,value480,value999,value999_copy,"
            "odd_digit,recording_length\n"
            "Rozmowy.XR6,1,0,0,2004-03-07T14:05:00,12,345,123456789,,,17,0,0,0,0\n"
            "Rozmowy.XR6,2,512,3,2004-03-07T14:05:00,12,345,19123,,4567,17,0,0,9,0\n");
  EXPECT_EQ(Err().rfind("Rozmowy.XR6: valid\n", 0), 0u) << Err();
}

TEST_F(InspectCommandTest, AnExportFileIsWrittenOnlyWhenEveryFileIsSound) {
  inputs["a.XR6"] = plain_;
  inputs["b.XA6"] = with_recordings_;
  EXPECT_EQ(Run({"--json", "--output", "all.jsonl", "a.XR6", "b.XA6"}), kExitSuccess);
  const std::string all = File("all.jsonl");
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3);
  EXPECT_NE(all.find("{\"file\":\"b.XA6\",\"entry\":1,\"offset\":0,\"kind\":1,"), std::string::npos) << all;
  EXPECT_TRUE(files.open_paths.empty()) << "closed";
  EXPECT_NE(Out().find("b.XA6: valid"), std::string::npos) << "the summary stays on standard output";

  // One byte less leaves b.XA6 with an incomplete recording. a.XR6 is still sound, yet its two
  // lines must not reach all.jsonl either: the export is replaced as a whole or not at all.
  inputs["b.XA6"].pop_back();
  EXPECT_EQ(Run({"--json", "--output", "all.jsonl", "a.XR6", "b.XA6"}), kExitFailure);
  EXPECT_EQ(File("all.jsonl"), all) << "the previous export stays as it was";
  EXPECT_FALSE(files.files.contains(TemporaryPathFor("all.jsonl")));
  EXPECT_NE(Err().find("all.jsonl: the export file was not written"), std::string::npos) << Err();
}

TEST_F(InspectCommandTest, AnExportThatCannotBeWrittenIsAnErrorAndIsRemoved) {
  inputs["a.XR6"] = plain_;
  files.fail_close = true;
  EXPECT_EQ(Run({"--csv", "--output", "a.csv", "a.XR6"}), kExitFailure);
  EXPECT_FALSE(files.files.contains("a.csv"));
  EXPECT_NE(Err().find("a.csv: error: cannot write the export"), std::string::npos) << Err();
}

TEST_F(InspectCommandTest, ExtractsRecordingsIntoTheDirectoryItMakes) {
  inputs["Rozmowy.XA6"] = with_recordings_;
  EXPECT_EQ(Run({"--extract-wav", "wav", "Rozmowy.XA6"}), kExitSuccess);
  // The set holds one name only, so the temporary name under which the directory is filled must be
  // gone as well.
  EXPECT_EQ(files.directories, std::set<std::string>{"wav"});
  ASSERT_TRUE(files.files.contains("wav/00001_19123.wav"));
  // 46 bytes of header and 21445 of sound are the 21491 of the recording in the file. The sound
  // has an odd length, and RIFF pads a chunk to an even one, hence the last byte.
  EXPECT_EQ(files.files.at("wav/00001_19123.wav").size(), 46u + 21445u + 1u);
  EXPECT_NE(Out().find("recordings extracted: 1, into wav\n"), std::string::npos) << Out();

  files.fail_make_directory = true;
  EXPECT_EQ(Run({"--extract-wav", "wav", "Rozmowy.XA6"}), kExitFailure);
  EXPECT_EQ(Err(), "wav: error: cannot create the directory of recordings: mkdir wav: injected failure\n");
}

// An export that replaced its own input would lose it: the same file under
// any name is refused before anything is opened for writing.
TEST_F(InspectCommandTest, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* comment;
    std::vector<std::string_view> args;
  };
  const Case cases[] = {
      {"the same name", {"--csv", "--output", "a.XR6", "a.XR6"}},
      {"the second input", {"--csv", "--output", "a.XR6", "b.XR6", "a.XR6"}},
      {"another name of the input (a link)", {"--json", "--output", "alias.jsonl", "b.XR6", "a.XR6"}},
      {"the input through another name", {"--csv", "--output", "a.XR6", "alias.jsonl"}},
      {"standard input", {"--csv", "--output", "a.XR6", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    // A new fake for each case, so that files of the case before do not spoil the counts below.
    // The link and the standard input both lead to a.XR6, which makes it an input and the output
    // in every row.
    files = FakeFileSystem{};
    files.links["alias.jsonl"] = "a.XR6";
    files.streams[StandardStream::kInput] = "a.XR6";
    inputs["a.XR6"] = plain_;
    inputs["b.XR6"] = plain_;
    EXPECT_EQ(Run(c.args), kExitUsage);
    const std::string err = Err();
    EXPECT_NE(err.find("is the same file as the input"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(files.files.at("a.XR6"), plain_);
    EXPECT_EQ(files.files.size(), 3u) << "the inputs and standard error only";
    EXPECT_TRUE(files.discarded.empty()) << "nothing was opened for writing";
  }
}

// Call files are not typed: "-" on a terminal is refused in one line before
// anything is read or written, whatever else is on the line; a terminal that
// is not read from is no matter.
TEST_F(InspectCommandTest, StandardInputOnATerminalIsRefused) {
  files.streams[StandardStream::kInput] = "/dev/pts/3";
  files.terminals.insert("/dev/pts/3");
  files.files["/dev/pts/3"] = plain_;  // what would pass for a sound file, were it read
  inputs["a.XR6"] = plain_;
  // a.XR6 comes first and is sound, but the check for a terminal looks through the whole list
  // before an output is opened, so neither a summary nor all.csv appears.
  EXPECT_EQ(Run({"--csv", "--output", "all.csv", "a.XR6", "-"}), kExitUsage);
  EXPECT_EQ(Err(), "kolvento-inspect: the standard input is a terminal: - needs a pipe or a redirection from a file\n");
  EXPECT_EQ(Out(), "");
  EXPECT_FALSE(files.files.contains("all.csv"));
  EXPECT_TRUE(files.discarded.empty()) << "nothing was opened for writing";

  EXPECT_EQ(Run({"a.XR6"}), kExitSuccess);
  EXPECT_EQ(Out().rfind("a.XR6: valid\n", 0), 0u) << Out();
}

// "-" is standard output; a pipe or a device named as the output is written
// in place, with no temporary file, whether or not every input is sound.
TEST_F(InspectCommandTest, StandardOutputPipesAndDevicesAreWrittenInPlace) {
  inputs["a.XR6"] = plain_;
  EXPECT_EQ(Run({"--csv", "--output", "-", "a.XR6"}), kExitSuccess);
  EXPECT_EQ(Out().rfind("file,entry,", 0), 0u) << Out();
  EXPECT_EQ(Err().rfind("a.XR6: valid\n", 0), 0u) << "the summary keeps out of the export's way";

  files.types["fifo"] = FileType::kFifo;
  // 700 bytes are one record and 188 bytes of the next, so this file is invalid while the rows of
  // a.XR6 are already in the pipe.
  inputs["cut.XR6"] = Bytes(plain_.begin(), plain_.begin() + 700);
  EXPECT_EQ(Run({"--csv", "--output", "fifo", "a.XR6", "cut.XR6"}), kExitFailure);
  EXPECT_EQ(File("fifo").rfind("file,entry,", 0), 0u) << "what a pipe took cannot be taken back";
  EXPECT_NE(File("fifo").find("a.XR6,2,512,"), std::string::npos);
  EXPECT_FALSE(files.files.contains(TemporaryPathFor("fifo")));
  EXPECT_EQ(Err().find("the export file was not written"), std::string::npos) << Err();

  // /dev/stdout: the summary goes to standard error, as with "-".
  files.types["/dev/stdout"] = FileType::kCharacterDevice;
  // Another path to the same stream: the command has to know standard output by the file it leads
  // to, not by the name -.
  files.links["/proc/self/fd/1"] = "/dev/stdout";
  EXPECT_EQ(Run({"--json", "--output", "/proc/self/fd/1", "a.XR6"}), kExitSuccess);
  EXPECT_EQ(Out().rfind("{\"file\":\"a.XR6\"", 0), 0u) << Out();
  EXPECT_EQ(Err().rfind("a.XR6: valid\n", 0), 0u) << Err();
}

// Stopped by a signal in the middle of a recording: the export keeps its
// previous contents, and nothing of the extraction is left, neither the
// recordings already whole nor the one under way: the directory of
// recordings takes its name only whole.
TEST_F(InspectCommandTest, AStopLeavesNoPartialExportAndNoPartialRecording) {
  inputs["two.XA6"] = test::FileWithRecordingsOf(
      {test::SoundRecord(CallKind::k1, "19123"), test::SoundRecord(CallKind::k0, "123456780")});
  files.files["all.csv"] = {'o', 'l', 'd'};
  // Recordings are built in a directory under this temporary name, so the paths expected below
  // start with it and not with wav.
  const std::string built = TemporaryPathFor("wav");
  const std::string first = built + "/00001_19123.wav";
  // Like a signal, once received it stays received: here once the first
  // recording is whole, before the second entry is taken further.
  int received = 0;
  // The answer is kept in `received` and not read from the file each time, because the clean-up
  // removes `first` and the stop would then seem to be withdrawn.
  const auto stop_after_first_recording = [&] {
    if (files.files.contains(first)) received = SIGINT;
    return received;
  };
  // A failure, which the program frame makes 128 + the signal.
  EXPECT_EQ(Run({"--csv", "--output", "all.csv", "--extract-wav", "wav", "two.XA6"}, stop_after_first_recording),
            kExitFailure);
  EXPECT_EQ(File("all.csv"), "old");
  EXPECT_FALSE(files.files.contains(TemporaryPathFor(built + "/00002_123456780.wav")))
      << "the second recording is never begun";
  // The outputs still open at the stop, the export first and then those beside the recordings. The
  // first recording is not among them: it was already whole, and the count of files below shows
  // that it went too.
  EXPECT_EQ(files.discarded,
            (std::vector<std::string>{"all.csv", built + "/manifest.jsonl", built + "/alignment.ctm",
                                      built + "/wav.scp", built + "/text", built + "/utt2spk", built + "/spk2utt"}));
  EXPECT_TRUE(files.open_paths.empty());
  EXPECT_FALSE(files.directories.contains(built));
  EXPECT_FALSE(files.directories.contains("wav"));
  EXPECT_EQ(files.files.size(), 3u) << "the input, all.csv and standard error";
  EXPECT_EQ(Err(), "kolvento-inspect: stopped\n");
}

// Results that cannot be written are an error, said on standard error.
TEST_F(InspectCommandTest, AFailedWriteToStandardOutputIsAnError) {
  inputs["a.XR6"] = plain_;
  files.failing_streams = {StandardStream::kOutput};
  // A summary, the help text and an export: all three runs would otherwise succeed, so the failure
  // comes from the lost output alone, which RunInspect looks at after the command is done.
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"a.XR6"}, {"--help"}, {"--csv", "a.XR6"}}) {
    SCOPED_TRACE(args.front());
    EXPECT_EQ(Run(args), kExitFailure);
    EXPECT_NE(Err().find("No space left on device"), std::string::npos) << Err();
  }
}

// The real command: its exit statuses and where its words go.
TEST(InspectBinaryTest, ExitsWith0WhenValid1WhenInvalidAnd2OnBadUsage) {
  namespace fs = std::filesystem;
  const char* build = std::getenv("KOLVENTO_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
  const test::TemporaryDirectory dir("kolvento-inspect");
  const CallRecord record = test::SoundRecord(CallKind::k0, "123456789");
  Bytes bytes(record.bytes().begin(), record.bytes().end());
  std::ofstream(dir / "good.XR6", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 512);
  std::ofstream(dir / "cut.XR6", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 500);

  // Runs the program in the temporary directory, so that messages name the files without a path,
  // and each run writes `out` and `err` anew. A shell that did not exit normally gives -1, which
  // matches no expected status.
  const auto run = [&](const std::string& args) {
    const std::string command = "cd '" + dir.path().string() + "' && '" +
                                (fs::path(build) / "kolvento-inspect").string() + "' " + args + " >out 2>err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const auto read = [&](const char* name) {
    std::ifstream in(dir / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(run("good.XR6"), 0);
  EXPECT_EQ(read("out").rfind("good.XR6: valid\n", 0), 0u) << read("out");
  EXPECT_EQ(run("good.XR6 cut.XR6"), 1);
  EXPECT_EQ(read("err"),
            "cut.XR6: error: entry 1, byte 500: the file ends inside its first record (500 of 512 bytes)\n");
  EXPECT_EQ(run("--csv < good.XR6 -"), 0);
  EXPECT_EQ(read("out").rfind("file,entry,", 0), 0u) << "the standard input, exported: " << read("out");
  EXPECT_EQ(run("--frobnicate good.XR6"), 2);
  EXPECT_EQ(read("err"), "kolvento-inspect: unknown option '--frobnicate' (see --help)\n");
  EXPECT_EQ(run(""), 2);
}

// "-" with a real terminal as the standard input: refused at once, nothing
// waited for. Were it read, the alarm would end the wait, and the test.
TEST(InspectBinaryTest, StandardInputOnATerminalIsRefusedAtOnce) {
  const char* build = std::getenv("KOLVENTO_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
  const test::TemporaryDirectory dir("kolvento-inspect-tty");
  int terminal = -1;
  int typed_at = -1;
  ASSERT_EQ(::openpty(&typed_at, &terminal, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
  const test::Outputs outputs{dir / "out", dir / "err"};
  // The lambda puts the terminal on the program's standard input and sets the alarm; a pending
  // alarm survives exec, so it still runs in the new program.
  const pid_t child =
      test::StartProgram(std::filesystem::path(build) / "kolvento-inspect", {"-"}, dir.path(), outputs, [&] {
        ::dup2(terminal, STDIN_FILENO);
        ::alarm(20);
      });
  // Both ends stay open until the program has ended: closing `typed_at` earlier would hang up the
  // terminal, and a read would then end by itself instead of waiting.
  const test::Finished finished = test::WaitForProgram(child, outputs);
  ::close(terminal);
  ::close(typed_at);
  EXPECT_EQ(finished.exit_code, 2);
  EXPECT_EQ(finished.err,
            "kolvento-inspect: the standard input is a terminal: - needs a pipe or a redirection from a file\n");
  EXPECT_EQ(finished.out, "");
}

}  // namespace
}  // namespace kolvento
