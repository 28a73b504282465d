/*
 * Checks the extracted WAV files at two levels. The first tests run the reader and the extraction
 * in memory against a fake file system, which shows the bytes written, the files left open and
 * those discarded, and can make a chosen write fail. The fixture tests at the end run the real
 * kolvento-inspect on files in a temporary directory and let sox, soxi, sort and Python judge the
 * result; they are skipped where sox is missing. Expected samples are built from the digit clips,
 * so they do not depend on the extraction.
 */
#include "inspect/wav_extraction.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "callfile/alaw.h"
#include "callfile/digit_clip_bank.h"
#include "callfile/recording_format.h"
#include "inspect/speech_labels.h"
#include "platform/memory_input_file.h"
#include "platform/temporary_names.h"
#include "test_support/fake_file_system.h"
#include "test_support/temporary_directory.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

// Reads four bytes, lowest first, as RIFF stores its sizes: C5 53 00 00 gives 0x53C5 = 21445. Each
// byte is widened before its shift, since a byte promoted to int could overflow when shifted by
// 24. The caller makes sure that offset + 3 is inside the data.
std::uint32_t U32At(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// The clips of the number's digits, joined, from the built-in bank.
Bytes ClipsOf(std::string_view number) {
  Bytes samples;
  // `number` may hold digits only, because the character less '0' is the clip's index. Repeated
  // digits repeat their clip: "19123" takes the clip of 1 twice.
  for (const char digit : number) {
    const auto clip = DigitClip(digit - '0');
    samples.insert(samples.end(), clip.begin(), clip.end());
  }
  return samples;
}

// Entry 1 "19123": 21445 samples, odd. Entry 2 "123456780": 40552 - 6407 + 4417
// = 38562 samples, even.
Bytes TwoRecordings() {
  // One odd and one even length take the A-law writer through both of its ends, with the pad byte
  // and without it.
  return test::FileWithRecordingsOf(
      {test::SoundRecord(CallKind::k0, "19123"), test::SoundRecord(CallKind::k1, "123456780")});
}

// The two results are kept apart because either side can stop the run: the reader at a broken
// entry, or the extraction at a file it could not write.
struct Extracted {
  ReadOutcome read;
  Status taken = Status::Ok();  // the extraction's first failure
};

// Every entry the reader gives, to the extraction, until it fails.
Extracted Extract(const Bytes& bytes, FileSystem& files, const std::string& directory,
                  WavEncoding encoding = WavEncoding::kALaw) {
  MemoryInputFile input(bytes);
  input.max_read = 1000;  // entries across several reads
  WavExtraction extraction(files, directory, encoding);
  CallFileReader reader(input);
  Extracted extracted;
  while (const CallFileEntry* entry = reader.Next()) {
    extracted.taken = extraction.Add(*entry);
    // Stopping here leaves the reader at the entry that failed, so its outcome counts the entries
    // given up to then and does not say how the rest of the input would have read.
    if (!extracted.taken.ok()) break;
  }
  extracted.read = reader.outcome();
  return extracted;
}

TEST(WavExtractionTest, NamesSortInFileOrderAndShowTheNumber) {
  EXPECT_EQ(ExtractedWavName(1, "19123"), "00001_19123.wav");
  EXPECT_EQ(ExtractedWavName(8123, "0048123456780"), "08123_0048123456780.wav");
  // The width is a minimum: a number with more digits than places is written in full, not cut.
  // Leading zeros of the telephone number stay too, as it is handled as text.
  EXPECT_EQ(ExtractedWavName(123456, "123456789"), "123456_123456789.wav");
}

// The places of the entry number: as many as the input's entries can need,
// at least five, and ten when the input's size is unknown.
TEST(WavExtractionTest, NamesAreAsWideAsTheInputsEntriesCanNeed) {
  constexpr std::uint64_t kSmallest = 3466;  // a record, a 46-byte header, the 2908 samples of "trzy"
  // The cases sit on both sides of each change of width. 100,000 * 3466 - 1 bytes hold 99,999
  // whole entries and need five places; the one byte more makes it 100,000 entries and six places.
  const struct {
    const char* comment;
    std::optional<std::uint64_t> size;
    int places;
  } cases[] = {
      {"an empty file", 0, 5},
      {"one smallest entry", kSmallest, 5},
      {"a byte short of 100,000 smallest entries", 100'000 * kSmallest - 1, 5},
      {"room for 100,000 entries", 100'000 * kSmallest, 6},
      {"a byte short of a million", 1'000'000 * kSmallest - 1, 6},
      {"room for a million", 1'000'000 * kSmallest, 7},
      {"the largest size there is: 5.3e15 entries", UINT64_MAX, 16},
      {"a pipe", std::nullopt, 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryNumberPlaces(c.size), c.places) << c.comment;
  }
  EXPECT_EQ(ExtractedWavName(42, "123456789", 6), "000042_123456789.wav");
  // The padding goes by the given width alone and not by the telephone number, which may be a
  // single digit.
  EXPECT_EQ(ExtractedWavName(42, "5", 10), "0000000042_5.wav");
}

// Byte by byte, as LC_ALL=C sort compares.
bool InByteOrder(const std::vector<std::string>& lines) {
  // The bytes are compared as unsigned because plain char may be signed, and then a byte from 0x80
  // up would sort before the ASCII ones. Equal neighbours pass as sorted.
  return std::is_sorted(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
}

// Kaldi's files must be sorted byte-wise by id, and they are written in file
// order: the ids, and the lines that start with them, must sort so at any
// count, also across a change in the number of digits, whatever the
// telephone numbers' widths.
TEST(WavExtractionTest, IdsAndTheirLinesSortInFileOrderAcrossEveryWidth) {
  // The entry counts lie next to each change in the number of digits, where a width too small
  // would break the order. 100'000 * 3466 bytes is the smallest size that gives six places.
  const struct {
    const char* comment;
    std::optional<std::uint64_t> size;
    std::vector<std::uint64_t> entries;  // in file order
  } cases[] = {
      {"a file of 100,000 entries", 100'000 * 3466, {1, 2, 9, 10, 11, 99, 100, 9'999, 10'000, 99'999, 100'000}},
      {"a pipe of a billion", std::nullopt, {1, 99'999, 100'000, 999'999'999, 1'000'000'000}},
  };
  // Short and long numbers follow each other, and the list ends on a low one, so an order that
  // depended on the telephone number and not on the entry would be noticed.
  const char* const numbers[] = {"5", "19123", "123456789", "0048123456780", "1"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    // One width serves the whole case. At six places 99,999 becomes "099999_" and 100,000 becomes
    // "100000_", so the first byte settles the order before the telephone numbers are reached.
    const int places = EntryNumberPlaces(c.size);
    std::vector<std::string> names;
    std::vector<std::string> ids;
    std::vector<std::string> wav_scp;
    std::vector<std::string> text;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      const std::string number = numbers[i % std::size(numbers)];
      names.push_back(ExtractedWavName(c.entries[i], number, places));
      // Ids are checked apart from names because they lack the ".wav" ending, and in the lines a
      // space follows them instead; what comes after the id must not change the order.
      ids.emplace_back(RecordingId(names.back()));
      const KaldiDataLines lines = KaldiLines(names.back(), names.back(), number);
      wav_scp.push_back(lines.wav_scp);
      text.push_back(lines.text);
    }
    EXPECT_TRUE(InByteOrder(names)) << testing::PrintToString(names);
    EXPECT_TRUE(InByteOrder(ids)) << testing::PrintToString(ids);
    EXPECT_TRUE(InByteOrder(wav_scp)) << testing::PrintToString(wav_scp);
    EXPECT_TRUE(InByteOrder(text)) << testing::PrintToString(text);
  }
  // Five places for every count would not do: the test above would fail.
  EXPECT_FALSE(InByteOrder({ExtractedWavName(99'999, "19123"), ExtractedWavName(100'000, "19123")}));
}

TEST(WavExtractionTest, EachRecordingBecomesAWholeRiffFilePaddedWhenOdd) {
  FakeFileSystem files;
  const Extracted extracted = Extract(TwoRecordings(), files, "out");
  ASSERT_EQ(extracted.read.end, ReadEnd::kValid);
  ASSERT_TRUE(extracted.taken.ok()) << extracted.taken.message();
  ASSERT_EQ(files.files.size(), 2u);
  // A path still open here would mean that a file was neither closed nor discarded.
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
    // 21445 samples are stored as 21446 bytes, which with the 46-byte header makes a file of 21492
    // and a RIFF size of 21484. 38562 is even and stays as it is.
    const std::size_t padded = c.samples + c.samples % 2;
    ASSERT_EQ(wav.size(), 46 + padded) << c.path;
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(U32At(wav, 4), wav.size() - 8) << "the RIFF size counts every byte after it, pad included";
    // The data chunk's tag is at 38, its size at 42 and the first sample at 46.
    EXPECT_EQ(std::string(wav.begin() + 38, wav.begin() + 42), "data");
    EXPECT_EQ(U32At(wav, 42), c.samples) << "the data size does not count the pad";
    // The range ends at the sample count and not at the end of the file, so a pad byte is left out
    // of the comparison.
    EXPECT_EQ(Bytes(wav.begin() + 46, wav.begin() + 46 + static_cast<std::ptrdiff_t>(c.samples)), ClipsOf(c.number));
    if (padded != c.samples) {
      EXPECT_EQ(wav.back(), 0) << "the pad byte is zero";
    }
  }
}

TEST(WavExtractionTest, PcmCopiesHoldEveryClipSampleDecodedAndNoPad) {
  FakeFileSystem files;
  ASSERT_EQ(Extract(TwoRecordings(), files, "out", WavEncoding::kPcm16).read.end, ReadEnd::kValid);
  struct Case {
    const char* path;
    const char* number;
    std::uint32_t samples;
  };
  // The same two recordings as in the A-law test: here the odd one must come out without a pad,
  // since 2 * 21445 = 42890 bytes are even already.
  for (const Case& c :
       {Case{"out/00001_19123.wav", "19123", 21445}, Case{"out/00002_123456780.wav", "123456780", 38562}}) {
    ASSERT_TRUE(files.files.contains(c.path)) << c.path;
    const Bytes& wav = files.files.at(c.path);
    ASSERT_EQ(wav.size(), 44 + 2 * c.samples) << c.path << ": two bytes a sample, odd count or not";
    EXPECT_TRUE(std::equal(wav.begin(), wav.begin() + 44, PcmWavHeader(c.samples).begin())) << c.path;
    const Bytes clips = ClipsOf(c.number);
    for (std::size_t i = 0; i < clips.size(); ++i) {
      // The low byte comes first. The two joined give an int from 0 to 65535, and the cast to 16
      // bits brings the sign back: FF FF is 65535 and becomes -1. The comparison is an ASSERT so
      // that a wrong decoder reports one sample and not thousands.
      const auto sample = static_cast<std::int16_t>(wav[44 + 2 * i] | wav[44 + 2 * i + 1] << 8);
      ASSERT_EQ(sample, DecodeALaw(clips[i])) << c.path << " sample " << i;
    }
  }
}

TEST(WavExtractionTest, ARecordingFoundBrokenIsNeverWrittenAndTheWholeOnesStay) {
  Bytes bytes = TwoRecordings();
  // Flipping one bit is certain to change the byte, whatever sample is there.
  bytes[bytes.size() - 10] ^= 0x40;  // a sample of the second recording
  FakeFileSystem files;
  const Extracted extracted = Extract(bytes, files, "out");
  // Has to be an ASSERT, because the next line dereferences the violation, which is there to read
  // only when the reader ended on one.
  ASSERT_EQ(extracted.read.end, ReadEnd::kViolation);
  EXPECT_EQ(extracted.read.violation->rule, Rule::kRecordingSamples);
  EXPECT_TRUE(files.files.contains("out/00001_19123.wav"));
  EXPECT_FALSE(files.files.contains("out/00002_123456780.wav"));
  // The reader refuses the entry before Add sees it, so not even the temporary file may have been
  // made.
  EXPECT_FALSE(files.files.contains(TemporaryPathFor("out/00002_123456780.wav")));
  EXPECT_TRUE(files.open_paths.empty());
}

TEST(WavExtractionTest, AFailedWriteIsToldAndLeavesNoPartFile) {
  FakeFileSystem files;
  // The odd length of the first recording is what gives it a third write; with an even one the
  // failure would fall into the second recording.
  files.fail_write_number = 2;  // the first recording: header, samples, then its pad byte fails
  const Extracted extracted = Extract(TwoRecordings(), files, "out");
  EXPECT_FALSE(extracted.taken.ok());
  EXPECT_EQ(extracted.read.entries, 1u) << "the extraction stops at the recording it could not write";
  EXPECT_TRUE(files.files.empty());
  EXPECT_TRUE(files.open_paths.empty());
  // The fake lists the discarded file under its final name, not under the temporary one.
  EXPECT_EQ(files.discarded, std::vector<std::string>{"out/00001_19123.wav"});
}

// sox reads the extracted files on its own terms.
class SoxReadsExtractedWav : public testing::Test {
 protected:
  // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests can rely on
  // both sox tools and on binary_. The variable is checked before a path is made of it, as a path
  // cannot be built from a null pointer.
  void SetUp() override {
    if (std::system("command -v soxi >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "soxi (Debian package sox) is not installed";
    }
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    binary_ = std::filesystem::path(build) / "kolvento-inspect";
  }

  // Returns what the command prints, without the newline and spaces at its end, so that it
  // compares with a plain value. If the command cannot be started the result is empty, which the
  // comparisons then report.
  static std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    // The size limits one read, not the output: a longer line arrives in several pieces that are
    // joined.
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
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the program below opens the file.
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
    // soxi must report 21445 and not 21446 for the first file: the pad is not a sample.
    EXPECT_EQ(Output("soxi -s '" + wav + "'"), std::to_string(c.samples)) << c.name;
    // At 8000 samples a second 21445 samples last 2.680625 s; the tolerance is for the decimal
    // text that soxi prints.
    EXPECT_NEAR(std::atof(Output("soxi -D '" + wav + "'").c_str()), c.samples / 8000.0, 1e-6) << c.name;

    // Decoded by sox and written back as raw A-law, the samples are the clips.
    const std::filesystem::path raw = dir_ / (std::string(c.name) + ".al");
    // "-t al" writes bare A-law without a header, so the output can be compared with the clips
    // from its first byte.
    ASSERT_EQ(std::system(("sox '" + wav + "' -t al '" + raw.string() + "' 2>/dev/null").c_str()), 0);
    std::ifstream in(raw, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), ClipsOf(c.number)) << c.name;
  }
}

// A seeded file extracted twice, as A-law and as PCM: sox decodes each A-law
// copy to exactly the samples of its PCM copy, and Python's wave module reads
// every PCM copy with its manifest and alignment.
TEST_F(SoxReadsExtractedWav, PcmCopiesAreSoxsOwnDecodingAndPythonsWaveReadsThem) {
  const Bytes bytes = test::GeneratedFile(OutputMode::kWithRecordings, 40, 11);
  std::ofstream(dir_ / "Rozmowy.XA6", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The empty string stands for the default encoding: its first character is the terminator, so
  // *how is false and the files go to "alaw".
  for (const char* how : {"", "--pcm"}) {
    const std::string command = binary_.string() + " --quiet " + how + " --extract-wav " +
                                (dir_ / (*how ? "pcm" : "alaw")).string() + " " + (dir_ / "Rozmowy.XA6").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(dir_ / "pcm" / "manifest.jsonl"), read(dir_ / "alaw" / "manifest.jsonl"))
      << "the labels do not depend on the encoding";

  int recordings = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir_ / "alaw")) {
    // The directory also holds the manifest and other label files, which sox could not read.
    if (file.path().extension() != ".wav") continue;
    ++recordings;
    const std::string name = file.path().filename().string();
    const std::string pcm = (dir_ / "pcm" / name).string();
    EXPECT_EQ(Output("soxi -e '" + pcm + "'"), "Signed Integer PCM") << name;
    EXPECT_EQ(Output("soxi -b '" + pcm + "'"), "16") << name;
    EXPECT_EQ(Output("soxi -r '" + pcm + "'") + " " + Output("soxi -c '" + pcm + "'"), "8000 1") << name;
    EXPECT_EQ(Output("soxi -s '" + pcm + "'"), Output("soxi -s '" + file.path().string() + "'")) << name;

    const std::filesystem::path decoded = dir_ / (name + ".s16");
    // Raw output has no header, and "-L" asks for the low byte first, as in a WAV file, so the two
    // can be compared byte by byte after the 44-byte header.
    const std::string sox =
        "sox '" + file.path().string() + "' -t raw -e signed-integer -b 16 -L '" + decoded.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(sox.c_str()), 0) << sox;
    const Bytes ours = read(pcm);
    const Bytes soxs = read(decoded);
    // An ASSERT, because std::equal below takes its length from sox's output and would read past
    // the end of a shorter file of ours.
    ASSERT_EQ(ours.size(), 44 + soxs.size()) << name;
    EXPECT_TRUE(std::equal(soxs.begin(), soxs.end(), ours.begin() + 44)) << name << ": a sample differs from sox's";
  }
  // Guards against an empty directory, with which the loop would pass without checking a file.
  EXPECT_GT(recordings, 20);

  // Comes after the sox checks, so that these have run even where Python is missing.
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  // The source directory is a macro joined to its neighbours as a string literal when compiled.
  // "2>&1" brings Python's error text into the comparison, where a failure then shows it.
  const std::string python =
      "python3 '" KOLVENTO_INSPECT_SOURCE_DIR "/read_speech_corpus.py' '" + (dir_ / "pcm").string() + "' 2>&1";
  EXPECT_EQ(Output(python), std::to_string(recordings));
}

// Every path in wav.scp opens in sox, as a Kaldi recipe opens it: a relative
// one from the data directory, an absolute one from anywhere. The four Kaldi
// files are sorted as `LC_ALL=C sort -u` wants them, also from a pipe, whose
// names are ten places wide.
TEST_F(SoxReadsExtractedWav, EveryWavScpPathOpensAndTheKaldiFilesAreSorted) {
  const Bytes bytes = test::GeneratedFile(OutputMode::kWithRecordings, 40, 11);
  std::ofstream(dir_ / "Rozmowy.XA6", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string input = (dir_ / "Rozmowy.XA6").string();
  // The commands run inside the temporary directory, so "relative" and "pipe" are paths relative
  // to it.
  const struct {
    const char* directory;
    std::string command;
    const char* from;  // where sox runs: the data directory, or elsewhere
    int places;
  } cases[] = {
      {"relative", binary_.string() + " -q --extract-wav relative '" + input + "'", "relative", 5},
      {"absolute", binary_.string() + " -q --absolute-paths --extract-wav absolute/ '" + input + "'", "/", 5},
      {"pipe", "cat '" + input + "' | " + binary_.string() + " -q --extract-wav pipe -", "pipe", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    ASSERT_EQ(std::system(("cd '" + dir_.path().string() + "' && " + c.command).c_str()), 0) << c.command;
    const std::filesystem::path data = dir_ / c.directory;
    for (const char* name : {"wav.scp", "text", "utt2spk", "spk2utt"}) {
      // "-c" checks the order without writing anything, and together with "-u" it also refuses two
      // equal lines.
      EXPECT_EQ(std::system(("LC_ALL=C sort -c -u '" + (data / name).string() + "'").c_str()), 0) << name;
    }
    std::ifstream wav_scp(data / "wav.scp");
    int lines = 0;
    for (std::string line; std::getline(wav_scp, line);) {
      ++lines;
      // The first space ends the id; the rest of the line is the path, even if it has spaces
      // itself.
      const std::size_t space = line.find(' ');
      ASSERT_NE(space, std::string::npos) << line;
      const std::string id = line.substr(0, space);
      const std::string path = line.substr(space + 1);
      EXPECT_EQ(path.front() == '/', std::string(c.directory) == "absolute") << line;
      EXPECT_EQ(std::filesystem::path(path).filename().string(), id + ".wav") << line;
      // The first underscore follows the entry number, so its position is the number's width: 5 in
      // "00001_19123".
      EXPECT_EQ(id.find('_'), static_cast<std::size_t>(c.places)) << line;
      // A relative path must open from the data directory; an absolute one is tried from "/",
      // where a relative path would not be found.
      const std::string from = c.from[0] == '/' ? std::string(c.from) : data.string();
      std::string soxi = "cd '" + from;
      soxi += "' && soxi -s '";
      soxi += path;
      soxi += "' 2>/dev/null";
      // If soxi cannot open the file it prints nothing to standard output, and atoi makes 0 of the
      // empty text.
      EXPECT_NE(std::atoi(Output(soxi).c_str()), 0) << line;
    }
    EXPECT_GT(lines, 20);
  }
  // The transcripts hold ids and no paths, so the two runs agree. The pipe is left out because its
  // ids are ten places wide.
  EXPECT_EQ(Output("cat '" + (dir_ / "relative" / "text").string() + "'"),
            Output("cat '" + (dir_ / "absolute" / "text").string() + "'"));
}

}  // namespace
}  // namespace kolvento
