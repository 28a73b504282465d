/*
 * Checks the speech labels at two levels. The first tests call the label functions directly with
 * known sample counts and digits. The last one runs the whole extraction on a file system in
 * memory, then reads manifest and alignment side by side, one alignment line for each manifest
 * word, and compares both with the extracted WAV bytes. The expected words and the parsing helpers
 * are written here on their own, so an error in the labels is not repeated in the expectation.
 */
#include "inspect/speech_labels.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <regex>
#include <sstream>

#include "callfile/digit_clip_bank.h"
#include "inspect/inspect_command.h"
#include "json/json_writer.h"
#include "test_support/fake_file_system.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

// How the digits are said, written out here as a reader of the manifest
// expects them.
const std::array<std::string, 10> kPolishDigits = {"zero", "jeden", "dwa",    "trzy",  "cztery",
                                                   "pięć", "sześć", "siedem", "osiem", "dziewięć"};

TEST(SpeechLabelsTest, SecondsAreTheSampleCountOver8000WithSixExactDecimals) {
  const struct {
    // Sixty-four bits, since the last case comes to 536870911875 µs, far beyond 32 bits.
    std::uint64_t samples;
    const char* seconds;
  } cases[] = {
      {0, "0.000000"},
      {1, "0.000125"},     // one sample: 125 µs
      {7999, "0.999875"},  // just under a second, no rounding up
      {8000, "1.000000"},
      {21445, "2.680625"},            // "19123"
      {4294967295, "536870.911875"},  // the largest 32-bit count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SecondsOfSamples(c.samples), c.seconds) << c.samples;
    EXPECT_EQ(json::Text(Seconds(c.samples)), c.seconds) << c.samples << ", as the manifest's JSON writes it";
  }
}

// The manifest's seconds go through a double; the alignment's are counted in
// whole microseconds. The two agree to the last decimal, at the short end and
// at the long end of what a recording's length can be.
TEST(SpeechLabelsTest, TheManifestsSecondsAreTheAlignmentsToTheLastDecimal) {
  const struct {
    std::uint64_t first;
    // The second range ends on 4294967295, the largest 32-bit count; the 64-bit loop counter can
    // step past it without wrapping to 0.
    std::uint64_t count;
  } ranges[] = {{0, 200000}, {4294967295 - 200000, 200001}};
  for (const auto& range : ranges) {
    for (std::uint64_t samples = range.first; samples < range.first + range.count; ++samples) {
      // A fatal check, so a systematic difference stops at its first count instead of reporting up
      // to 400001 of them.
      ASSERT_EQ(json::Text(Seconds(samples)), SecondsOfSamples(samples)) << samples;
    }
  }
}

TEST(SpeechLabelsTest, EveryDigitHasItsPolishWordAndNothingElseHasOne) {
  for (int digit = 0; digit < 10; ++digit) EXPECT_EQ(DigitWord(digit), kPolishDigits[digit]) << digit;
  // The two neighbours of the valid range, where an off-by-one in the bounds check would show.
  EXPECT_EQ(DigitWord(-1), "");
  EXPECT_EQ(DigitWord(10), "");
}

TEST(SpeechLabelsTest, ACharacterThatIsNotADigitIsNotVoicedAndLeavesNoGap) {
  const std::vector<SpokenWord> words = SpokenWords("1-9");
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].word, "jeden");
  // 4406 is the length of the clip of 1 and 6407 that of 9; the hyphen adds nothing between them.
  EXPECT_EQ(words[0].end_sample, 4406u);
  EXPECT_EQ(words[1].start_sample, 4406u);
  EXPECT_EQ(words[1].end_sample, 4406u + 6407u);
}

// Seconds as written ("2.680625") back to samples; fails the test when the
// text is not exactly a whole number of samples.
std::uint64_t SamplesOf(const std::string& seconds) {
  const std::size_t dot = seconds.find('.');
  // The dot and six decimals make seven characters. The check is non-fatal because a fatal one
  // cannot be used in a function that returns a value.
  EXPECT_EQ(seconds.size() - dot, 7u) << seconds << ": six decimals";
  // Worked in integers to keep rounding out: "2.680625" gives 2 * 1000000 + 680625 = 2680625 µs,
  // which is 21445 samples.
  const std::uint64_t microseconds =
      std::stoull(seconds.substr(0, dot)) * 1000000 + std::stoull(seconds.substr(dot + 1));
  EXPECT_EQ(microseconds % 125, 0u) << seconds;
  return microseconds / 125;
}

int DigitOfWord(const std::string& word) {
  for (int digit = 0; digit < 10; ++digit) {
    if (kPolishDigits[digit] == word) return digit;
  }
  // Marks the test as failed; the 0 returned afterwards merely lets the caller go on.
  ADD_FAILURE() << "not a digit's word: " << word;
  return 0;
}

std::uint32_t U32At(const Bytes& bytes, std::size_t offset) {
  // Little-endian, as WAV stores its sizes. Widening to unsigned before the shift keeps a top byte
  // of 0x80 or more out of an int's sign bit.
  return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// A seeded file whose numbers take all three shapes, extracted by the
// command into memory; each manifest line is read back as a reader would,
// field by field, and held against the extracted WAVs, the clip bank and
// the alignment.
TEST(SpeechLabelsTest, ManifestAndAlignmentDescribeEachExtractedRecordingExactly) {
  FakeFileSystem files;
  files.files["Rozmowy.XA6"] = test::GeneratedFile(OutputMode::kWithRecordings, 300, 11);
  const std::vector<std::string_view> args = {"--quiet", "--extract-wav", "wav", "Rozmowy.XA6"};
  ASSERT_EQ(RunInspect(*ParseInspectOptions(args).options, files), kExitSuccess) << files.Text("/dev/stderr");

  // The whole line has to match, so a missing, extra or reordered key fails. The greedy group
  // takes in the complete words array, which word_form then splits.
  const std::regex line_form(
      R"re(\{"audio_filepath":"([^"]+)","duration":([0-9.]+),"text":"([^"]*)","number":"([0-9]+)",)re"
      R"re("entry":([0-9]+),"words":\[(.*)\],"lang":"pl","sample_rate":8000\})re");
  const std::regex word_form(
      R"re(\{"word":"([^"]+)","start_sample":([0-9]+),"end_sample":([0-9]+),"start":([0-9.]+),"end":([0-9.]+)\})re");

  std::istringstream manifest(files.Text("wav/manifest.jsonl"));
  // Read in step with the manifest and never rewound, so a missing or surplus line shows up as a
  // mismatch or at the end.
  std::istringstream alignment(files.Text("wav/alignment.ctm"));
  std::map<std::size_t, int> shapes;  // numbers by length
  std::uint64_t previous_entry = 0;
  std::size_t lines = 0;
  for (std::string line; std::getline(manifest, line); ++lines) {
    std::smatch fields;
    ASSERT_TRUE(std::regex_match(line, fields, line_form)) << line;
    const std::string wav_name = fields[1];
    const std::string number = fields[4];
    const std::uint64_t entry = std::stoull(fields[5]);
    ++shapes[number.size()];
    // Strictly rising from 0: entries may be skipped, but not repeated or numbered 0.
    EXPECT_GT(entry, previous_entry) << "in file order";
    previous_entry = entry;
    EXPECT_EQ(std::stoull(wav_name.substr(0, wav_name.find('_'))), entry) << line;
    EXPECT_TRUE(wav_name.ends_with("_" + number + ".wav")) << line;
    // Fatal, because at() on the next line would throw for a missing file.
    ASSERT_TRUE(files.files.contains("wav/" + wav_name)) << wav_name;
    const Bytes& wav = files.files.at("wav/" + wav_name);
    // The data size is the last field of the 46-byte header, so the samples start at 46. They take
    // one byte each, which makes this a sample count too.
    const std::uint32_t data_size = U32At(wav, 42);

    std::string spelled;
    for (const char c : number) spelled += (spelled.empty() ? "" : " ") + kPolishDigits[c - '0'];
    EXPECT_EQ(fields[3], spelled) << line;

    std::uint64_t at = 0;
    std::size_t index = 0;
    // A named copy, since the iterator and its matches point into the string and would dangle on a
    // temporary.
    const std::string words = fields[6];
    for (auto it = std::sregex_iterator(words.begin(), words.end(), word_form); it != std::sregex_iterator();
         ++it, ++index) {
      const std::smatch& word = *it;
      const std::uint64_t start = std::stoull(word[2]);
      const std::uint64_t end = std::stoull(word[3]);
      // Guards number[index] below. The iterator passes over text that does not match, so the
      // count after the loop is what catches a malformed word.
      ASSERT_LT(index, number.size()) << line;
      const int digit = DigitOfWord(word[1]);
      EXPECT_EQ(digit, number[index] - '0') << line;
      EXPECT_EQ(start, at) << "each word starts where the one before it ended: " << line;
      EXPECT_EQ(SamplesOf(word[4]), start) << line;
      EXPECT_EQ(SamplesOf(word[5]), end) << line;
      // Keeps the range compared below within the data size the header declares.
      ASSERT_LE(end, data_size) << line;
      const auto clip = DigitClip(digit);
      // With both ends given, the lengths are compared too, so a range one sample short of its
      // clip fails.
      EXPECT_TRUE(std::equal(wav.begin() + 46 + static_cast<std::ptrdiff_t>(start),
                             wav.begin() + 46 + static_cast<std::ptrdiff_t>(end), clip.begin(), clip.end()))
          << "the samples of word " << index << " are the clip of " << digit << ": " << line;

      std::string ctm;
      ASSERT_TRUE(std::getline(alignment, ctm)) << "the alignment ends before " << wav_name;
      std::istringstream ctm_fields(ctm);
      std::string id, channel, ctm_start, ctm_duration, ctm_word, rest;
      ctm_fields >> id >> channel >> ctm_start >> ctm_duration >> ctm_word;
      // A sixth field must not be there to read.
      EXPECT_FALSE(ctm_fields >> rest) << ctm;
      EXPECT_EQ(id + ".wav", wav_name) << ctm;
      EXPECT_EQ(channel, "1") << ctm;
      EXPECT_EQ(SamplesOf(ctm_start), start) << ctm;
      EXPECT_EQ(SamplesOf(ctm_duration), end - start) << ctm;
      EXPECT_EQ(ctm_word, word[1]) << ctm;
      at = end;
    }
    EXPECT_EQ(index, number.size()) << "a word for every digit: " << line;
    // With each start equal to the previous end and the first at 0, this proves the words cover
    // the recording without gap or overlap.
    EXPECT_EQ(at, data_size) << "the last word ends with the recording: " << line;
    EXPECT_EQ(SamplesOf(fields[2]), data_size) << "the duration is the recording's: " << line;
  }
  std::string left;
  EXPECT_FALSE(std::getline(alignment, left)) << "the alignment has a line no word of the manifest has: " << left;
  // Counting files catches an extracted recording that has no manifest line, which the loop above
  // could not notice.
  EXPECT_EQ(lines + 6, std::count_if(files.files.begin(), files.files.end(),
                                     [](const auto& file) { return file.first.starts_with("wav/"); }))
      << "a line for every extracted recording, and nothing but the six label files beside them";
  // Lengths 5, 9 and 13 are "19" plus 3 digits, 9 digits, and "00" plus 11. A length never seen
  // reads as 0 here and fails.
  EXPECT_GT(shapes[5], 0) << "the seed must give a number of each shape";
  EXPECT_GT(shapes[9], 0);
  EXPECT_GT(shapes[13], 0);
}

}  // namespace
}  // namespace kolvento
