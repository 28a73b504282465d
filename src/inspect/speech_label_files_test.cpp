/*
 * Runs the whole extraction command against an in-memory file system and checks the label files it
 * leaves in the output directory. A test puts a call file in place, may set one of the file
 * system's failures, runs the command and then looks at the exit code, the files and the error
 * text. The file system keeps its state from one run to the next, so a test either builds on an
 * earlier extraction or starts from a fresh one. The last test drives the label writer directly,
 * without the command.
 */
#include "inspect/speech_label_files.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "inspect/inspect_command.h"
#include "platform/path_names.h"
#include "platform/temporary_names.h"
#include "test_support/fake_file_system.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

// Counts newlines, so a last line without one would not be counted.
std::size_t LineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The command extracting into "wav" in memory, where any step can fail.
class SpeechLabelFilesTest : public testing::Test {
 protected:
  // Entry 1 "19123" (5 words), entry 2 "123456780" (9 words).
  SpeechLabelFilesTest()
      : two_recordings_(test::FileWithRecordingsOf(
            {test::SoundRecord(CallKind::k0, "19123"), test::SoundRecord(CallKind::k1, "123456780")})) {}

  // Files from an earlier run stay in place, which lets a test extract over them. Only the error
  // output is cleared, so that a message found there belongs to this run.
  int Extract(const Bytes& call_file) {
    files.files["Rozmowy.XA6"] = call_file;
    files.files.erase("/dev/stderr");
    const std::vector<std::string_view> args = {"--quiet", "--extract-wav", "wav", "Rozmowy.XA6"};
    return RunInspect(*ParseInspectOptions(args).options, files);
  }

  // Takes the whole argument list, for tests that need other options, another directory or
  // standard input. The call file is stored under its usual name even when the arguments do not
  // mention it.
  int Extract(const Bytes& call_file, std::vector<std::string_view> args) {
    files.files["Rozmowy.XA6"] = call_file;
    files.files.erase("/dev/stderr");
    return RunInspect(*ParseInspectOptions(args).options, files);
  }

  std::string Manifest() const { return files.Text("wav/manifest.jsonl"); }
  std::string Alignment() const { return files.Text("wav/alignment.ctm"); }
  // Looks for both kinds of leftover: a file whose name has the temporary mark, and a file that
  // was never closed.
  bool NoTemporaryFileLeft() const {
    return std::none_of(files.files.begin(), files.files.end(),
                        [](const auto& file) { return file.first.find("kolvento-tmp") != std::string::npos; }) &&
           files.open_paths.empty();
  }

  Bytes two_recordings_;
  FakeFileSystem files;
};

TEST_F(SpeechLabelFilesTest, ASoundFileGivesALinePerRecordingAndAnAlignmentLinePerWord) {
  EXPECT_EQ(Extract(two_recordings_), kExitSuccess);
  EXPECT_EQ(LineCount(Manifest()), 2u);
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // manifest begins with the text. The numbers follow from 8000 samples a second: 21445 / 8000 =
  // 2.680625 s for the recording, and 4406 / 8000 = 0.550750 s for the end of the first word.
  EXPECT_EQ(Manifest().rfind("{\"audio_filepath\":\"00001_19123.wav\",\"duration\":2.680625,"
                             "\"text\":\"jeden dziewięć jeden dwa trzy\",\"number\":\"19123\",\"entry\":1,"
                             "\"words\":[{\"word\":\"jeden\",\"start_sample\":0,\"end_sample\":4406,"
                             "\"start\":0.000000,\"end\":0.550750},{\"word\":\"dziewięć\",\"start_sample\":4406,",
                             0),
            0u)
      << Manifest();
  EXPECT_EQ(LineCount(Alignment()), 5u + 9u);
  // A word starts where the one before it ends: 0.550750 closes the first line and opens the
  // second.
  EXPECT_EQ(Alignment().rfind("00001_19123 1 0.000000 0.550750 jeden\n"
                              "00001_19123 1 0.550750 0.800875 dziewięć\n",
                              0),
            0u)
      << Alignment();
  EXPECT_TRUE(NoTemporaryFileLeft());
}

TEST_F(SpeechLabelFilesTest, TheKaldiFilesHoldALinePerRecording) {
  EXPECT_EQ(Extract(two_recordings_), kExitSuccess);
  EXPECT_EQ(files.Text("wav/wav.scp"), "00001_19123 00001_19123.wav\n00002_123456780 00002_123456780.wav\n");
  EXPECT_EQ(files.Text("wav/text"),
            "00001_19123 jeden dziewięć jeden dwa trzy\n"
            "00002_123456780 jeden dwa trzy cztery pięć sześć siedem osiem zero\n");
  EXPECT_EQ(files.Text("wav/utt2spk"), "00001_19123 00001_19123\n00002_123456780 00002_123456780\n");
  // Each recording is its own only speaker, so this file has the same text as utt2spk.
  EXPECT_EQ(files.Text("wav/spk2utt"), "00001_19123 00001_19123\n00002_123456780 00002_123456780\n");
  EXPECT_TRUE(NoTemporaryFileLeft());
}

// The first word of each line of `text`.
std::vector<std::string> IdsOf(const std::string& text) {
  std::vector<std::string> ids;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) ids.push_back(line.substr(0, line.find(' ')));
  return ids;
}

// What Kaldi's validate_data_dir.sh asks of a data directory, on a seeded
// file: every file sorted byte-wise with unique ids, one set of ids in all
// four, which are the recordings extracted; utt2spk maps each id to itself,
// spk2utt is its inverse, and wav.scp and text agree with the manifest.
TEST_F(SpeechLabelFilesTest, TheKaldiFilesAreSortedAndAgreeOnTheirIds) {
  ASSERT_EQ(Extract(test::GeneratedFile(OutputMode::kWithRecordings, 60, 7)), kExitSuccess);
  const std::vector<std::string> ids = IdsOf(files.Text("wav/wav.scp"));
  // Calls of a kind without a recording are left out, so fewer than 60 ids may come. The bound
  // makes sure enough are left for the order to mean something.
  ASSERT_GT(ids.size(), 30u);
  // Looks for a neighbouring pair whose left id is greater than or equal to the right one. Finding
  // none proves both the order and that no id is repeated.
  EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) == ids.end())
      << "strictly increasing, as unsigned bytes (the ids are ASCII): " << testing::PrintToString(ids);
  for (const char* name : {"text", "utt2spk", "spk2utt"}) {
    EXPECT_EQ(IdsOf(files.Text(std::string("wav/") + name)), ids) << name;
  }
  std::vector<std::string> recordings;
  for (const auto& [path, bytes] : files.files) {
    // Cuts the four characters of "wav/" and the four of ".wav": "wav/00001_19123.wav" has 19
    // characters, and the 11 from position 4 are "00001_19123".
    if (path.starts_with("wav/") && path.ends_with(".wav")) recordings.push_back(path.substr(4, path.size() - 8));
  }
  EXPECT_EQ(recordings, ids) << "the files' own sort is byte-wise too";

  std::istringstream manifest(Manifest());
  std::istringstream wav_scp(files.Text("wav/wav.scp"));
  std::istringstream text(files.Text("wav/text"));
  std::istringstream utt2spk(files.Text("wav/utt2spk"));
  std::istringstream spk2utt(files.Text("wav/spk2utt"));
  // The five files are read in step, one line of each per id, so a missing or extra line early on
  // shows up as a mismatch in all that follow.
  for (const std::string& id : ids) {
    std::string line;
    ASSERT_TRUE(std::getline(manifest, line));
    const nlohmann::json item = nlohmann::json::parse(line);
    ASSERT_TRUE(std::getline(wav_scp, line));
    EXPECT_EQ(line, id + " " + item["audio_filepath"].get<std::string>());
    ASSERT_TRUE(std::getline(text, line));
    EXPECT_EQ(line, id + " " + item["text"].get<std::string>());
    ASSERT_TRUE(std::getline(utt2spk, line));
    std::string itself = id;
    itself += ' ';
    itself += id;
    EXPECT_EQ(line, itself) << "each utterance its own speaker";
    ASSERT_TRUE(std::getline(spk2utt, line));
    EXPECT_EQ(line, itself) << "the speaker's one utterance";
  }
}

// With --absolute-paths the manifest and wav.scp name each recording by the
// directory's final absolute path, normalised, never the one being built.
TEST_F(SpeechLabelFilesTest, AbsolutePathsNameTheFinalDirectory) {
  // The path is given with a "./" in it on purpose: the files are looked up under the path as
  // given, while the names inside them must have it removed.
  EXPECT_EQ(Extract(two_recordings_, {"--quiet", "--absolute-paths", "--extract-wav", "/data/./wav", "Rozmowy.XA6"}),
            kExitSuccess);
#ifdef _WIN32
  // Windows puts the current drive before a path from the root, and its own separator between the names.
  const std::string final_directory = Utf8Path(std::filesystem::absolute(FilesystemPath("/data/wav")) / "");
  ASSERT_TRUE(final_directory.ends_with(":\\data\\wav\\")) << final_directory;
#else
  const std::string final_directory = "/data/wav/";
#endif
  const std::string first = final_directory + "00001_19123.wav";
  // The expected path goes through the JSON library so that the backslashes of a Windows path are
  // escaped as they are in the manifest.
  EXPECT_EQ(
      files.Text("/data/./wav/manifest.jsonl").rfind("{\"audio_filepath\":" + nlohmann::json(first).dump() + ",", 0),
      0u)
      << files.Text("/data/./wav/manifest.jsonl");
  EXPECT_EQ(files.Text("/data/./wav/wav.scp"),
            "00001_19123 " + first + "\n00002_123456780 " + final_directory + "00002_123456780.wav\n");
  EXPECT_EQ(files.Text("/data/./wav/alignment.ctm").rfind("00001_19123 1 ", 0), 0u) << "ids stay names";
}

// The names' width comes from the input's size, read through the file
// system: a stored file of two entries keeps five places, and standard
// input that is a pipe, whose size is unknown, gets ten.
TEST_F(SpeechLabelFilesTest, APipesNamesAreTenPlacesWide) {
  files.files["/dev/stdin"] = two_recordings_;
  EXPECT_EQ(Extract(two_recordings_, {"--quiet", "--extract-wav", "wav", "-"}), kExitSuccess);
  EXPECT_TRUE(files.files.contains("wav/00001_19123.wav")) << "standard input from a stored file";
  // A fresh file system, so that the names found below can only come from the second run.
  files = FakeFileSystem();
  files.files["/dev/stdin"] = two_recordings_;
  // The bytes are the same as before; only the type changes, and with it whether a size can be
  // known.
  files.types["/dev/stdin"] = FileType::kFifo;
  EXPECT_EQ(Extract(two_recordings_, {"--quiet", "--extract-wav", "wav", "-"}), kExitSuccess);
  EXPECT_TRUE(files.files.contains("wav/0000000001_19123.wav"));
  EXPECT_TRUE(files.files.contains("wav/0000000002_123456780.wav"));
  EXPECT_EQ(files.Text("wav/utt2spk"),
            "0000000001_19123 0000000001_19123\n0000000002_123456780 0000000002_123456780\n");
  EXPECT_EQ(Manifest().rfind("{\"audio_filepath\":\"0000000001_19123.wav\",", 0), 0u) << Manifest();
}

// The entries here have no recordings, so no line is added, yet all six files are still opened and
// published.
TEST_F(SpeechLabelFilesTest, APlainFileGivesAnEmptyManifestAndAlignment) {
  const CallRecord records[] = {test::SoundRecord(CallKind::k0, "123456789")};
  EXPECT_EQ(Extract(test::PlainFileOf(records)), kExitSuccess);
  // Existence is checked apart from the content, because an empty file and a missing one are
  // different results here.
  ASSERT_TRUE(files.files.contains("wav/manifest.jsonl"));
  ASSERT_TRUE(files.files.contains("wav/alignment.ctm"));
  EXPECT_EQ(Manifest(), "");
  EXPECT_EQ(Alignment(), "");
  for (const char* name : {"wav/wav.scp", "wav/text", "wav/utt2spk", "wav/spk2utt"}) {
    ASSERT_TRUE(files.files.contains(name)) << name;
    EXPECT_EQ(files.Text(name), "") << name;
  }
}

// A broken or unreadable input: the labels of the recordings extracted
// whole before the break, and exit 1.
TEST_F(SpeechLabelFilesTest, ABreakPartWayLabelsTheWholeRecordingsBeforeIt) {
  // Each case alters the input bytes or sets a read failure in the file system. All three strike
  // inside the second recording, so the first is whole in every case.
  const struct {
    const char* comment;
    std::function<void(Bytes&, FakeFileSystem&)> damage;
  } cases[] = {
      {"a sample of the second recording is wrong",
       [](Bytes& bytes, FakeFileSystem&) { bytes[bytes.size() - 10] ^= 0x40; }},
      {"the file ends inside the second recording",
       [](Bytes& bytes, FakeFileSystem&) { bytes.resize(bytes.size() - 100); }},
      {"the file cannot be read past the second record",
       [](Bytes& bytes, FakeFileSystem& fs) { fs.fail_read_at = bytes.size() - 1000; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    files = FakeFileSystem();
    // A copy, so that each case starts from undamaged bytes. The damage must come after the file
    // system is replaced, or a read failure set in it would be lost.
    Bytes bytes = two_recordings_;
    c.damage(bytes, files);
    // The run fails, and yet its results are published: bad input keeps what was whole before it,
    // unlike a failed write, which keeps nothing of the run.
    EXPECT_EQ(Extract(bytes), kExitFailure);
    EXPECT_EQ(LineCount(Manifest()), 1u) << Manifest();
    EXPECT_EQ(Manifest().rfind("{\"audio_filepath\":\"00001_19123.wav\",", 0), 0u) << Manifest();
    // The five words of "19123"; none of the second recording's nine may appear.
    EXPECT_EQ(LineCount(Alignment()), 5u) << Alignment();
    EXPECT_EQ(files.Text("wav/wav.scp"), "00001_19123 00001_19123.wav\n");
    EXPECT_EQ(files.Text("wav/spk2utt"), "00001_19123 00001_19123\n");
    EXPECT_TRUE(files.files.contains("wav/00001_19123.wav"));
    EXPECT_FALSE(files.files.contains("wav/00002_123456780.wav"));
    EXPECT_TRUE(NoTemporaryFileLeft());
  }
}

// A write that fails (a full disk, a file-size limit) is no fault of the
// input, and what was extracted before it is no corpus of it: the directory
// keeps what it held, an earlier extraction or nothing, in either encoding.
TEST_F(SpeechLabelFilesTest, AFailedWriteLeavesTheDirectoryAsItWas) {
  // The encoding may change how many writes a run takes, so the clean run that counts them is
  // repeated for each one.
  for (const bool pcm : {false, true}) {
    std::vector<std::string_view> args = {"--quiet", "--extract-wav", "wav", "Rozmowy.XA6"};
    if (pcm) args.emplace_back("--pcm");
    SCOPED_TRACE(pcm ? "--pcm" : "A-law");
    files = FakeFileSystem();
    ASSERT_EQ(Extract(two_recordings_, args), kExitSuccess);
    // A copy of the state after a good extraction, used both as the starting point of some cases
    // and as what they must still hold afterwards.
    const FakeFileSystem earlier = files;
    // The last writes are the second recording's last clip, then the six
    // label files.
    const std::size_t second_recordings_last_write = files.write_calls - 7;
    const struct {
      const char* comment;
      std::function<void(FakeFileSystem&)> fail;
    } cases[] = {
        {"the first recording's first write", [](FakeFileSystem& fs) { fs.fail_write_number = 0; }},
        {"the second recording's last write",
         [&](FakeFileSystem& fs) { fs.fail_write_number = second_recordings_last_write; }},
        {"the first recording's close", [](FakeFileSystem& fs) { fs.fail_close = true; }},
    };
    for (const auto& c : cases) {
      for (const bool over_an_earlier_one : {false, true}) {
        SCOPED_TRACE(std::string(c.comment) +
                     (over_an_earlier_one ? ", over an earlier extraction" : ", into nothing"));
        files = over_an_earlier_one ? earlier : FakeFileSystem();
        // The copied state brings its own count of writes along, and the failing write is numbered
        // from the start of the run, so the count goes back to 0. The failure is set after the
        // copy, which would otherwise overwrite it.
        files.write_calls = 0;
        c.fail(files);
        EXPECT_EQ(Extract(two_recordings_, args), kExitFailure);
        for (const char* name : {"wav/00001_19123.wav", "wav/00002_123456780.wav", "wav/manifest.jsonl",
                                 "wav/alignment.ctm", "wav/wav.scp", "wav/text", "wav/utt2spk", "wav/spk2utt"}) {
          // Over an earlier extraction every name must be there, and into nothing none may be, not
          // even a recording finished before the failure.
          EXPECT_EQ(files.files.contains(name), over_an_earlier_one) << name;
          // Without an earlier extraction the name is in neither map, and at() would throw.
          if (over_an_earlier_one) {
            EXPECT_TRUE(files.files.at(name) == earlier.files.at(name)) << name << " changed";
          }
        }
        // The directory itself follows the same rule: a failed first extraction does not leave an
        // empty one.
        EXPECT_EQ(files.directories.contains("wav"), over_an_earlier_one);
        EXPECT_TRUE(NoTemporaryFileLeft());
        EXPECT_FALSE(files.directories.contains(TemporaryPathFor("wav")));
        // A failure among the recordings is reported as one of the results; the label files have a
        // message of their own, checked in the next test.
        EXPECT_NE(files.Text("/dev/stderr").find("error: cannot write the results: "), std::string::npos)
            << files.Text("/dev/stderr");
      }
    }
  }
}

// Fails each label file's write in turn over an existing extraction. One failure must hold back
// all six files, including those already written in that run.
TEST_F(SpeechLabelFilesTest, LabelFilesThatCannotBeWrittenAreNotLeftBehindAndTheExitSaysSo) {
  ASSERT_EQ(Extract(two_recordings_), kExitSuccess);
  const std::string manifest_before = Manifest();
  const std::string alignment_before = Alignment();
  const std::string text_before = files.Text("wav/text");
  // The label files are written last, in this order.
  const std::size_t writes = files.write_calls;
  const struct {
    const char* comment;
    std::size_t failing_write;
  } cases[] = {
      {"the manifest's write", writes - 6}, {"the alignment's write", writes - 5}, {"wav.scp's write", writes - 4},
      {"text's write", writes - 3},         {"utt2spk's write", writes - 2},       {"spk2utt's write", writes - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    // The file system is kept between cases, so the count must start again for the number of the
    // failing write to hold.
    files.write_calls = 0;
    files.fail_write_number = c.failing_write;
    EXPECT_EQ(Extract(two_recordings_), kExitFailure);
    EXPECT_EQ(Manifest(), manifest_before) << "the previous manifest stays as it was";
    EXPECT_EQ(Alignment(), alignment_before);
    EXPECT_EQ(files.Text("wav/text"), text_before);
    EXPECT_TRUE(NoTemporaryFileLeft());
    // The message begins with the directory's name and must be the first thing in the error
    // output.
    EXPECT_EQ(files.Text("/dev/stderr").rfind("wav: error: cannot write the label files: ", 0), 0u)
        << files.Text("/dev/stderr");
  }

  files = FakeFileSystem();
  // Here no file can be created at all, so it is opening the label files that fails, not writing
  // them, and the message says "create".
  files.fail_create = true;
  EXPECT_EQ(Extract(two_recordings_), kExitFailure);
  EXPECT_EQ(files.Text("/dev/stderr").rfind("wav: error: cannot create the label files: ", 0), 0u)
      << files.Text("/dev/stderr");
  EXPECT_FALSE(files.files.contains("wav/00001_19123.wav")) << "nothing is extracted without its labels";
}

// Uses the writer and its transaction directly, so that the state between adding a line and the
// commit can be seen, which a whole run of the command would hide.
TEST_F(SpeechLabelFilesTest, UntilTheEndTheLabelsExistOnlyUnderTheirTemporaryNames) {
  OutputTransaction outputs(files);
  const TransactionDirectory directory =
      outputs.OpenDirectory("wav", {std::string(kManifestName), "audio_filepath", {}});
  ASSERT_TRUE(directory.directory) << directory.status.message();
  SpeechLabelFiles labels(outputs, *directory.directory);
  // Must come before Add, which ignores entries until the files are open.
  ASSERT_TRUE(labels.Start().ok());
  Entry entry;
  entry.index = 1;
  entry.record = test::SoundRecord(CallKind::k0, "19123");
  // The size must not be 0, or Add would take the entry for one without a recording and write no
  // line.
  entry.sample_bytes = 21445;
  ASSERT_TRUE(labels.Add(entry).ok());
  // The line is still in a buffer and the files are open only under temporary names; the final
  // names appear at the commit, which this test never reaches.
  EXPECT_FALSE(files.files.contains("wav/manifest.jsonl"));
  EXPECT_FALSE(files.files.contains("wav/alignment.ctm"));
  // Finish is not called, so the buffered line is dropped along with the open files.
  outputs.Discard();  // as when the extraction is interrupted
  EXPECT_FALSE(files.files.contains("wav/manifest.jsonl"));
  EXPECT_TRUE(NoTemporaryFileLeft());
}

}  // namespace
}  // namespace kolvento
