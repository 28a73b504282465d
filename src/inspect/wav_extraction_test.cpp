#include "inspect/wav_extraction.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "inspect/test_call_files.h"
#include "platform/fake_file_system.h"
#include "platform/memory_input_file.h"
#include "recording/digit_clip_bank.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

using test::Bytes;

std::uint32_t U32At(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// The clips of the number's digits, joined, from the built-in bank.
Bytes ClipsOf(std::string_view number) {
  Bytes samples;
  for (const char digit : number) {
    const auto clip = DigitClip(digit - '0');
    samples.insert(samples.end(), clip.begin(), clip.end());
  }
  return samples;
}

// Entry 1 "19123": 21445 samples, odd. Entry 2 "123456780": 40552 - 6407 + 4417
// = 38562 samples, even.
Bytes TwoRecordings() {
  return test::FileWithRecordingsOf({test::SoundRecord(0, "19123"), test::SoundRecord(1, "123456780")});
}

WalkResult Extract(const Bytes& bytes, FileSystem& files, const std::string& directory) {
  MemoryInputFile input(bytes);
  WavExtraction extraction(files, directory);
  return WalkCallFile(input, extraction);
}

TEST(WavExtractionTest, NamesSortInFileOrderAndShowTheNumber) {
  EXPECT_EQ(ExtractedWavName(1, "19123"), "00001_19123.wav");
  EXPECT_EQ(ExtractedWavName(8123, "0048123456780"), "08123_0048123456780.wav");
  EXPECT_EQ(ExtractedWavName(123456, "123456789"), "123456_123456789.wav");
}

TEST(WavExtractionTest, EachRecordingBecomesAWholeRiffFilePaddedWhenOdd) {
  FakeFileSystem files;
  const WalkResult walk = Extract(TwoRecordings(), files, "out");
  ASSERT_EQ(walk.end, WalkEnd::kValid);
  ASSERT_EQ(files.files.size(), 2u);
  EXPECT_TRUE(files.open_paths.empty());

  struct Case {
    const char* path;
    const char* number;
    std::size_t samples;
  };
  for (const Case& c :
       {Case{"out/00001_19123.wav", "19123", 21445}, Case{"out/00002_123456780.wav", "123456780", 38562}}) {
    ASSERT_TRUE(files.files.contains(c.path)) << c.path;
    const Bytes& wav = files.files.at(c.path);
    const std::size_t padded = c.samples + c.samples % 2;
    ASSERT_EQ(wav.size(), 46 + padded) << c.path;
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(U32At(wav, 4), wav.size() - 8) << "the RIFF size counts every byte after it, pad included";
    EXPECT_EQ(std::string(wav.begin() + 38, wav.begin() + 42), "data");
    EXPECT_EQ(U32At(wav, 42), c.samples) << "the data size does not count the pad";
    EXPECT_EQ(Bytes(wav.begin() + 46, wav.begin() + 46 + static_cast<std::ptrdiff_t>(c.samples)), ClipsOf(c.number));
    if (padded != c.samples) {
      EXPECT_EQ(wav.back(), 0) << "the pad byte is zero";
    }
  }
}

TEST(WavExtractionTest, StandaloneHeaderChangesOnlyTheRiffSizeAndOnlyForOddData) {
  for (const std::uint32_t samples : {21445u, 38562u}) {
    const RecordingHeaderBytes in_call_file = RecordingHeader(samples);
    const RecordingHeaderBytes standalone = StandaloneWavHeader(in_call_file, samples);
    RecordingHeaderBytes expected = in_call_file;
    if (samples % 2 == 1) expected[4] += 1;  // 21445 + 38 = 0x53EB: no carry
    EXPECT_EQ(standalone, expected) << samples;
  }
}

TEST(WavExtractionTest, ARecordingFoundBrokenIsRemovedAndTheWholeOnesStay) {
  Bytes bytes = TwoRecordings();
  bytes[bytes.size() - 10] ^= 0x40;  // a sample of the second recording
  FakeFileSystem files;
  const WalkResult walk = Extract(bytes, files, "out");
  ASSERT_EQ(walk.end, WalkEnd::kViolation);
  EXPECT_EQ(walk.violation->rule, Rule::kRecordingSamples);
  EXPECT_TRUE(files.files.contains("out/00001_19123.wav"));
  EXPECT_FALSE(files.files.contains("out/00002_123456780.wav"));
  EXPECT_EQ(files.discarded, std::vector<std::string>{"out/00002_123456780.wav"});
}

TEST(WavExtractionTest, AFailedWriteStopsTheWalkAndLeavesNoPartFile) {
  FakeFileSystem files;
  files.fail_write_number = 3;  // the first recording: header, clip 1, clip 9, then clip 1 fails
  const WalkResult walk = Extract(TwoRecordings(), files, "out");
  EXPECT_EQ(walk.end, WalkEnd::kVisitorFailed);
  EXPECT_TRUE(files.files.empty());
  EXPECT_TRUE(files.open_paths.empty());
}

// sox reads the extracted files on its own terms.
class SoxReadsExtractedWav : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v soxi >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "soxi (Debian package sox) is not installed";
    }
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    binary_ = std::filesystem::path(build) / "kolvento-inspect";
  }

  static std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    ::pclose(pipe);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  std::filesystem::path binary_;
  test::TemporaryDirectory dir_{"kolvento-wav"};
};

TEST_F(SoxReadsExtractedWav, AsALawAt8000HzMonoOfTheRightLength) {
  const Bytes bytes = TwoRecordings();
  std::ofstream(dir_ / "Rozmowy.XA6", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string command =
      binary_.string() + " --quiet --extract-wav " + (dir_ / "wav").string() + " " + (dir_ / "Rozmowy.XA6").string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  struct Case {
    const char* name;
    const char* number;
    int samples;
  };
  for (const Case& c : {Case{"00001_19123.wav", "19123", 21445}, Case{"00002_123456780.wav", "123456780", 38562}}) {
    const std::string wav = (dir_ / "wav" / c.name).string();
    EXPECT_EQ(Output("soxi -e '" + wav + "'"), "A-law") << c.name;
    EXPECT_EQ(Output("soxi -r '" + wav + "'"), "8000") << c.name;
    EXPECT_EQ(Output("soxi -c '" + wav + "'"), "1") << c.name;
    EXPECT_EQ(Output("soxi -s '" + wav + "'"), std::to_string(c.samples)) << c.name;
    EXPECT_NEAR(std::atof(Output("soxi -D '" + wav + "'").c_str()), c.samples / 8000.0, 1e-6) << c.name;

    // Decoded by sox and written back as raw A-law, the samples are the clips.
    const std::filesystem::path raw = dir_ / (std::string(c.name) + ".al");
    ASSERT_EQ(std::system(("sox '" + wav + "' -t al '" + raw.string() + "' 2>/dev/null").c_str()), 0);
    std::ifstream in(raw, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), ClipsOf(c.number)) << c.name;
  }
}

}  // namespace
}  // namespace kolvento
