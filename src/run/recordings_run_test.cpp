// The file with recordings as a whole, walked entry by entry the way an
// importer reads it: 512 bytes of record, then recording_length bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "callfile/digit_clip_bank.h"
#include "run/generation_run.h"
#include "test_support/fake_file_system.h"
#include "test_support/fake_run_observer.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;
using test::FakeRunObserver;
using Bytes = std::vector<std::uint8_t>;

const std::string kRecordingsPath = "./Rozmowy.XA6";

// Little-endian, lowest byte first: 2E 02 00 00 reads as 46 + 512 = 558. The top byte is cast
// before its shift because it would otherwise be promoted to int, where a value of 128 or more
// shifted by 24 does not fit.
std::uint32_t U32(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::uint16_t U16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
std::string Ascii(const Bytes& bytes, std::size_t at, std::size_t n) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n)};
}

struct Entry {
  std::size_t offset;  // of the record
  std::uint8_t kind;
  std::string number;
  // The whole WAV, its 46 header bytes included, so the samples begin at index 46.
  Bytes recording;
};

// Splits the file into entries, checking every header field on the way.
std::vector<Entry> Walk(const Bytes& file) {
  std::vector<Entry> entries;
  std::size_t at = 0;
  while (at < file.size()) {
    SCOPED_TRACE("entry at " + std::to_string(at));
    EXPECT_LE(at + 512 + 46, file.size());
    // EXPECT_LE only records the failure, and ASSERT_LE cannot be used in a function that returns
    // a value, so the break is what keeps the header reads below inside the file.
    if (at + 512 + 46 > file.size()) break;
    // The length counts the WAV header as well as the samples. With 1000 samples it is 1046, the
    // RIFF size 1046 - 8 = 1038 and the data size 1046 - 46 = 1000.
    const std::uint32_t length = U32(file, at + 211);
    const std::size_t wav = at + 512;
    EXPECT_EQ(Ascii(file, wav, 4), "RIFF");
    EXPECT_EQ(U32(file, wav + 4), length - 8);
    EXPECT_EQ(Ascii(file, wav + 8, 8), "WAVEfmt ");
    // A format chunk of 18 bytes, two more than the fields up to bits per sample need, puts "data"
    // at 20 + 18 = 38, its size at 42 and the first sample at 46.
    EXPECT_EQ(U32(file, wav + 16), 18u);
    EXPECT_EQ(U16(file, wav + 20), 6) << "A-law";
    EXPECT_EQ(U16(file, wav + 22), 1) << "channels";
    EXPECT_EQ(U32(file, wav + 24), 8000u) << "samples per second";
    EXPECT_EQ(U32(file, wav + 28), 8000u) << "bytes per second";
    EXPECT_EQ(U16(file, wav + 32), 1) << "block alignment";
    EXPECT_EQ(U16(file, wav + 34), 8) << "bits per sample";
    EXPECT_EQ(U16(file, wav + 36), 0) << "extra format bytes";
    EXPECT_EQ(Ascii(file, wav + 38, 4), "data");
    EXPECT_EQ(U32(file, wav + 42), length - 46) << "data size";
    EXPECT_LE(wav + length, file.size());
    // A length that runs past the end would make the copy below read outside the file.
    if (wav + length > file.size()) break;
    const std::uint8_t number_length = file[at + 68];
    entries.push_back({at, file[at + 22], Ascii(file, at + 69, number_length),
                       Bytes(file.begin() + static_cast<std::ptrdiff_t>(wav),
                             file.begin() + static_cast<std::ptrdiff_t>(wav + length))});
    // The next record starts right after the last sample, even when the data size is odd: there is
    // no padding byte to skip.
    at = wav + length;
  }
  // After either break `at` is still short of the end, so a truncated entry fails here too.
  EXPECT_EQ(at, file.size()) << "the last recording must end the file";
  return entries;
}

Bytes ClipsOf(std::string_view number) {
  Bytes samples;
  for (char c : number) {
    // The character is turned into the digit's value, so the number must hold ASCII digits only.
    const auto clip = DigitClip(c - '0');
    samples.insert(samples.end(), clip.begin(), clip.end());
  }
  return samples;
}

RunSettings WithRecordings(int count, std::uint32_t seed) {
  RunSettings settings;
  settings.count = count;
  settings.mode = OutputMode::kWithRecordings;
  settings.seed = seed;
  return settings;
}

TEST(RecordingsRunTest, EveryEntryIsItsRecordAndTheClipsOfItsNumber) {
  const int count = 2000;
  FakeFileSystem files;
  FakeRunObserver observer;
  ASSERT_EQ(GenerationRun(WithRecordings(count, 31), observer, files).result, RunResult::kCompleted);
  EXPECT_EQ(observer.calls_made(), count) << "every call is reported, written or not";

  // The same calls, plain, say which calls the file with recordings must hold.
  FakeFileSystem plain_files;
  RunSettings plain = WithRecordings(count, 31);
  plain.mode = OutputMode::kPlain;
  GenerationRun(plain, observer, plain_files);
  const Bytes& plain_file = plain_files.files.at("./Rozmowy.XR6");
  std::vector<std::string> expected_numbers;
  for (int i = 0; i < count; ++i) {
    // Only kinds 0 and 1 get an entry, so the numbers kept here, in call order, line up one to one
    // with the walked entries.
    if (plain_file[512 * i + 22] < 2)
      expected_numbers.push_back(Ascii(plain_file, 512 * i + 69, plain_file[512 * i + 68]));
  }

  const std::vector<Entry> entries = Walk(files.files.at(kRecordingsPath));
  // Must stop the test on a mismatch, since the loop indexes expected_numbers by entry.
  ASSERT_EQ(entries.size(), expected_numbers.size());
  std::map<std::size_t, int> shapes;
  int odd_sizes = 0;
  std::map<std::string, Bytes> by_number;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    SCOPED_TRACE("entry " + std::to_string(i) + ", number " + entry.number);
    EXPECT_LT(entry.kind, 2);
    EXPECT_EQ(entry.number, expected_numbers[i]);
    ++shapes[entry.number.size()];
    const Bytes data(entry.recording.begin() + 46, entry.recording.end());
    odd_sizes += static_cast<int>(data.size() % 2);
    ASSERT_EQ(data, ClipsOf(entry.number)) << "the clips of the digits, in order";
    // emplace keeps the first recording seen for a number; a later entry with that number finds it
    // there and is compared with it, header included.
    if (auto [it, fresh] = by_number.emplace(entry.number, entry.recording); !fresh) {
      EXPECT_EQ(it->second, entry.recording) << "same number, same recording";
    }
  }
  // The seed gives every shape of number and odd sizes, so the walk above
  // crossed unpadded recordings of each shape.
  EXPECT_GT(shapes[5], 0);
  // A length that never occurred is inserted by operator[] with the count 0 and so fails the
  // check.
  EXPECT_GT(shapes[9], 0);
  EXPECT_GT(shapes[13], 0);
  EXPECT_GT(odd_sizes, 0);
}

// Forces every call to kind 2 or 3; every other draw comes from the seed.
class NoRecordedKinds final : public RandomSource {
 public:
  std::uint32_t Draw(std::uint32_t bound) override {
    // The inner draw gives 0 to 18, so the result is 81 to 99, the top nineteen of the hundred
    // values.
    if (bound == 100) return 81 + inner_.Draw(19);  // only the kind is drawn from 100
    return inner_.Draw(bound);
  }

 private:
  Mt19937Source inner_{5};
};

TEST(RecordingsRunTest, CallsOfKindsTwoAndThreeLeaveNoTrace) {
  FakeFileSystem files;
  FakeRunObserver observer;
  NoRecordedKinds random;
  // The seed 0 in the settings has no effect here: the calls are drawn from `random`, whose own
  // seed is fixed.
  const RunOutcome outcome = GenerationRunWithSource(WithRecordings(300, 0), observer, files, random);
  EXPECT_EQ(outcome.result, RunResult::kCompleted);
  EXPECT_EQ(outcome.calls_generated, 300);
  // at() throws when the name is missing, so this also requires that the file was created, though
  // empty.
  EXPECT_TRUE(files.files.at(kRecordingsPath).empty());
  EXPECT_EQ(files.write_calls, 0u);
  EXPECT_EQ(observer.calls_made(), 300);
}

TEST(RecordingsRunTest, EachModeLeavesTheOtherModesFileAlone) {
  const test::TemporaryDirectory dir("kolvento-modes");
  FakeRunObserver observer;
  RunSettings settings = WithRecordings(20, 3);
  settings.directory = dir.path().string();
  settings.mode = OutputMode::kPlain;
  ASSERT_EQ(GenerationRun(settings, observer).result, RunResult::kCompleted);
  settings.mode = OutputMode::kWithRecordings;
  ASSERT_EQ(GenerationRun(settings, observer).result, RunResult::kCompleted);
  // Checked after both runs, so the second cannot have removed or rewritten the first one's file.
  // The plain size is exact, 20 x 512 = 10240; the other depends on the kinds and numbers drawn.
  EXPECT_EQ(fs::file_size(dir / "Rozmowy.XR6"), 20u * 512);
  EXPECT_GT(fs::file_size(dir / "Rozmowy.XA6"), 0u);
}

// An independent reader accepts a recording cut out of the file as it stands.
TEST(RecordingsRunTest, SoxReadsARecordingCutFromTheFile) {
  if (std::system("command -v soxi >/dev/null 2>&1") != 0) GTEST_SKIP() << "soxi (sox) is not installed";
  FakeFileSystem files;
  FakeRunObserver observer;
  GenerationRun(WithRecordings(5, 8), observer, files);
  const std::vector<Entry> entries = Walk(files.files.at(kRecordingsPath));
  // Five calls could all be of kinds 2 and 3, and entries[0] is used below.
  ASSERT_FALSE(entries.empty());
  const test::TemporaryDirectory dir("kolvento-cut");
  const fs::path wav = dir / "cut.wav";
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // soxi opens the file.
  std::ofstream(wav, std::ios::binary)
      .write(reinterpret_cast<const char*>(entries[0].recording.data()),
             static_cast<std::streamsize>(entries[0].recording.size()));
  auto soxi = [&](const char* flag) {
    // Error output is merged in, so that a complaint from soxi appears in the failed comparison.
    const std::string command = std::string("soxi ") + flag + " '" + wav.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out(256, '\0');
    out.resize(std::fread(out.data(), 1, out.size(), pipe));
    ::pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  EXPECT_EQ(soxi("-e"), "A-law");
  EXPECT_EQ(soxi("-r"), "8000");
  EXPECT_EQ(soxi("-c"), "1");
  // One channel of 8-bit samples is one byte per sample, so the sample count is the recording's
  // size without its header.
  EXPECT_EQ(soxi("-s"), std::to_string(entries[0].recording.size() - 46));
}

}  // namespace
}  // namespace kolvento
