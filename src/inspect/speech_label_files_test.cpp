#include "inspect/speech_label_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "inspect/inspect_command.h"
#include "test_support/fake_file_system.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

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

  int Extract(const Bytes& call_file) {
    files.files["Rozmowy.XA6"] = call_file;
    files.files.erase("/dev/stderr");
    const std::vector<std::string_view> args = {"--quiet", "--extract-wav", "wav", "Rozmowy.XA6"};
    return RunInspect(*ParseInspectOptions(args).options, files);
  }

  std::string Manifest() const { return files.Text("wav/manifest.jsonl"); }
  std::string Alignment() const { return files.Text("wav/alignment.ctm"); }
  bool NoTemporaryFileLeft() const {
    return std::none_of(files.files.begin(), files.files.end(),
                        [](const auto& file) { return file.first.find("kolvento-tmp") != std::string::npos; }) &&
           files.open_paths.empty();
  }

  Bytes two_recordings_;
  FakeFileSystem files;
};

TEST_F(SpeechLabelFilesTest, ASoundFileGivesALinePerRecordingAndAnAlignmentLinePerWord) {
  EXPECT_EQ(Extract(two_recordings_), kInspectValid);
  EXPECT_EQ(LineCount(Manifest()), 2u);
  EXPECT_EQ(Manifest().rfind("{\"audio_filepath\":\"00001_19123.wav\",\"duration\":2.680625,"
                             "\"text\":\"jeden dziewięć jeden dwa trzy\",\"number\":\"19123\",\"entry\":1,"
                             "\"words\":[{\"word\":\"jeden\",\"start_sample\":0,\"end_sample\":4406,"
                             "\"start\":0.000000,\"end\":0.550750},{\"word\":\"dziewięć\",\"start_sample\":4406,",
                             0),
            0u)
      << Manifest();
  EXPECT_EQ(LineCount(Alignment()), 5u + 9u);
  EXPECT_EQ(Alignment().rfind("00001_19123 1 0.000000 0.550750 jeden\n"
                              "00001_19123 1 0.550750 0.800875 dziewięć\n",
                              0),
            0u)
      << Alignment();
  EXPECT_TRUE(NoTemporaryFileLeft());
}

TEST_F(SpeechLabelFilesTest, APlainFileGivesAnEmptyManifestAndAlignment) {
  const CallRecord records[] = {test::SoundRecord(CallKind::k0, "123456789")};
  EXPECT_EQ(Extract(test::PlainFileOf(records)), kInspectValid);
  ASSERT_TRUE(files.files.contains("wav/manifest.jsonl"));
  ASSERT_TRUE(files.files.contains("wav/alignment.ctm"));
  EXPECT_EQ(Manifest(), "");
  EXPECT_EQ(Alignment(), "");
}

// The labels of the recordings extracted whole before the break, and exit 1.
TEST_F(SpeechLabelFilesTest, ABreakPartWayLabelsTheWholeRecordingsBeforeIt) {
  ASSERT_EQ(Extract(two_recordings_), kInspectValid);
  // The first recording's data is odd: its one-byte pad is written once its
  // samples are all in. The last writes are the second recording's last
  // clip, then the manifest and the alignment.
  const auto pad = std::find(files.write_sizes.begin(), files.write_sizes.end(), 1u);
  ASSERT_NE(pad, files.write_sizes.end());
  const auto first_recordings_pad = static_cast<std::size_t>(pad - files.write_sizes.begin());
  const std::size_t second_recordings_last_write = files.write_calls - 3;
  const struct {
    const char* comment;
    std::function<void(Bytes&, FakeFileSystem&)> damage;
    bool first_is_whole;
  } cases[] = {
      {"a sample of the second recording is wrong",
       [](Bytes& bytes, FakeFileSystem&) { bytes[bytes.size() - 10] ^= 0x40; }, true},
      {"the file ends inside the second recording",
       [](Bytes& bytes, FakeFileSystem&) { bytes.resize(bytes.size() - 100); }, true},
      {"the file cannot be read past the second record",
       [](Bytes& bytes, FakeFileSystem& fs) { fs.fail_read_at = bytes.size() - 1000; }, true},
      {"the second recording's file cannot be written",
       [&](Bytes&, FakeFileSystem& fs) { fs.fail_write_number = second_recordings_last_write; }, true},
      {"the first recording's file fails as its entry ends: its record and samples were sound",
       [&](Bytes&, FakeFileSystem& fs) { fs.fail_write_number = first_recordings_pad; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    files = FakeFileSystem();
    Bytes bytes = two_recordings_;
    c.damage(bytes, files);
    EXPECT_EQ(Extract(bytes), kInspectInvalid);
    if (c.first_is_whole) {
      EXPECT_EQ(LineCount(Manifest()), 1u) << Manifest();
      EXPECT_EQ(Manifest().rfind("{\"audio_filepath\":\"00001_19123.wav\",", 0), 0u) << Manifest();
      EXPECT_EQ(LineCount(Alignment()), 5u) << Alignment();
    } else {
      EXPECT_EQ(Manifest(), "") << "no line for a recording that is not there";
      EXPECT_EQ(Alignment(), "");
    }
    EXPECT_TRUE(files.files.contains("wav/manifest.jsonl"));
    EXPECT_EQ(files.files.contains("wav/00001_19123.wav"), c.first_is_whole);
    EXPECT_FALSE(files.files.contains("wav/00002_123456780.wav"));
    EXPECT_TRUE(NoTemporaryFileLeft());
  }
}

TEST_F(SpeechLabelFilesTest, LabelFilesThatCannotBeWrittenAreNotLeftBehindAndTheExitSaysSo) {
  ASSERT_EQ(Extract(two_recordings_), kInspectValid);
  const std::string manifest_before = Manifest();
  const std::string alignment_before = Alignment();
  // The label files are written last, the manifest before the alignment.
  const std::size_t writes = files.write_calls;
  const struct {
    const char* comment;
    std::size_t failing_write;
  } cases[] = {
      {"the manifest's write", writes - 2},
      {"the alignment's write", writes - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    files.write_calls = 0;
    files.fail_write_number = c.failing_write;
    EXPECT_EQ(Extract(two_recordings_), kInspectInvalid);
    EXPECT_EQ(Manifest(), manifest_before) << "the previous manifest stays as it was";
    EXPECT_EQ(Alignment(), alignment_before);
    EXPECT_TRUE(NoTemporaryFileLeft());
    EXPECT_EQ(files.Text("/dev/stderr").rfind("wav: error: cannot write manifest.jsonl and alignment.ctm: ", 0), 0u)
        << files.Text("/dev/stderr");
  }

  files = FakeFileSystem();
  files.fail_create = true;
  EXPECT_EQ(Extract(two_recordings_), kInspectInvalid);
  EXPECT_EQ(files.Text("/dev/stderr").rfind("wav: error: cannot create manifest.jsonl and alignment.ctm: ", 0), 0u)
      << files.Text("/dev/stderr");
  EXPECT_FALSE(files.files.contains("wav/00001_19123.wav")) << "nothing is extracted without its labels";
}

TEST_F(SpeechLabelFilesTest, UntilTheEndTheLabelsExistOnlyUnderTheirTemporaryNames) {
  SpeechLabelFiles labels(files, "wav");
  ASSERT_TRUE(labels.Start().ok());
  Entry entry;
  entry.index = 1;
  entry.record = test::SoundRecord(CallKind::k0, "19123");
  entry.sample_bytes = 21445;
  ASSERT_TRUE(labels.OnEntry(entry).ok());
  EXPECT_FALSE(files.files.contains("wav/manifest.jsonl"));
  EXPECT_FALSE(files.files.contains("wav/alignment.ctm"));
  labels.Discard();  // as when the extraction is interrupted
  EXPECT_FALSE(files.files.contains("wav/manifest.jsonl"));
  EXPECT_TRUE(NoTemporaryFileLeft());
}

}  // namespace
}  // namespace kolvento
