/*
 * Checks the built-in clips in three ways: against the lengths of the format, against the clip
 * files they were built from, and as sound. For the last, the bytes are decoded to samples and
 * their levels measured in decibels relative to full scale. Most tests run once per row of the
 * clip table; the two at the end cover the whole bank and arguments that are not digits.
 */
#include "callfile/digit_clip_bank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "callfile/alaw.h"

namespace kolvento {
namespace {

constexpr int kSamplesPerMs = 8;
constexpr double kFullScale = 32768.0;

// Halving the amplitude lowers the result by about 6 dB: 16384 gives -6.02. Zero gives minus
// infinity, which still compares correctly as below a limit.
double Dbfs(double amplitude) { return 20.0 * std::log10(amplitude / kFullScale); }

std::vector<int> Decode(std::span<const std::uint8_t> clip) {
  std::vector<int> samples;
  for (std::uint8_t code : clip) samples.push_back(DecodeALaw(code));
  return samples;
}

int PeakMagnitude(std::span<const int> samples) {
  int peak = 0;
  for (int s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

// The two most frequent byte values, most frequent first.
std::array<std::uint8_t, 2> TwoMostFrequentBytes(std::span<const std::uint8_t> bytes) {
  std::array<std::size_t, 256> counts{};
  for (std::uint8_t b : bytes) ++counts[b];
  std::array<std::uint8_t, 256> order;
  for (int i = 0; i < 256; ++i) order[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  // The sort is stable and starts from ascending byte values, so of two equally frequent bytes the
  // smaller comes first and the result is deterministic.
  std::stable_sort(order.begin(), order.end(), [&](std::uint8_t a, std::uint8_t b) { return counts[a] > counts[b]; });
  return {order[0], order[1]};
}

struct ClipCase {
  int digit;
  const char* word;
  std::size_t length;
};

// Lengths as the recording format fixes them.
constexpr ClipCase kClips[] = {{0, "zero", 4417},   {1, "jeden", 4406},   {2, "dwa", 3318},   {3, "trzy", 2908},
                               {4, "cztery", 4401}, {5, "pięć", 4668},    {6, "sześć", 4837}, {7, "siedem", 5086},
                               {8, "osiem", 4521},  {9, "dziewięć", 6407}};

class DigitClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(DigitClipTest, HasTheFormatLength) {
  const ClipCase c = GetParam();
  EXPECT_EQ(DigitClipLength(c.digit), c.length) << c.word;
  EXPECT_EQ(DigitClip(c.digit).size(), c.length) << c.word;
}

TEST_P(DigitClipTest, IsTheCommittedClipFile) {
  const ClipCase c = GetParam();
  const std::string path = std::string(KOLVENTO_CLIPS_DIR) + "/" + std::to_string(c.digit) + ".al";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "cannot open " << path;
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto clip = DigitClip(c.digit);
  // The form with both end iterators also fails when the lengths differ.
  EXPECT_TRUE(std::equal(clip.begin(), clip.end(), file.begin(), file.end()))
      << "built-in clip " << c.digit << " differs from " << path;
}

TEST_P(DigitClipTest, PeaksAFewDecibelsBelowFullScale) {
  const auto samples = Decode(DigitClip(GetParam().digit));
  const double peak = Dbfs(PeakMagnitude(samples));
  // The limits correspond to peaks of about 16423 and 29205 out of 32768, which leaves headroom
  // below clipping.
  EXPECT_GT(peak, -6.0);
  EXPECT_LT(peak, -1.0);
}

TEST_P(DigitClipTest, BeginsAndEndsInNearSilence) {
  const auto samples = Decode(DigitClip(GetParam().digit));
  const std::span<const int> all(samples);
  // At 8 samples per millisecond these are the first 80 and last 320 samples; -40 dBFS is an
  // amplitude of about 328.
  EXPECT_LT(Dbfs(PeakMagnitude(all.first(std::size_t{10} * kSamplesPerMs))), -40.0) << "first 10 ms";
  EXPECT_LT(Dbfs(PeakMagnitude(all.last(std::size_t{40} * kSamplesPerMs))), -40.0) << "last 40 ms";
}

// The word itself: from the first to the last sample above -40 dBFS, covering
// at least half the clip and loud enough on average to be speech, not a click.
TEST_P(DigitClipTest, HoldsASpokenWord) {
  const auto samples = Decode(DigitClip(GetParam().digit));
  auto loud = [](int s) { return Dbfs(std::abs(s)) > -40.0; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  // base() of the reverse iterator points one past the last loud sample, so [first, last) includes
  // it.
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  // Must stop the test here: with no loud sample, last would be the beginning and last - first
  // negative.
  ASSERT_NE(first, samples.end());
  const auto span = static_cast<std::size_t>(last - first);
  // Doubling the span avoids the rounding of a halved size. For the 2908 samples of digit 3, the
  // word must cover at least 1454.
  EXPECT_GE(span * 2, samples.size());

  // Summed as double because squares of 16-bit samples can pass the range of int after a few
  // terms.
  double energy = 0;
  for (auto it = first; it != last; ++it) energy += double(*it) * double(*it);
  const double rms = std::sqrt(energy / static_cast<double>(span));
  EXPECT_GT(Dbfs(rms), -30.0);
}

// In A-law, 0xD5 and 0x55 are the smallest positive and negative levels, so they dominate wherever
// a clip is nearly silent.
TEST_P(DigitClipTest, QuietestCodesAreItsMostFrequentBytes) {
  const auto top = TwoMostFrequentBytes(DigitClip(GetParam().digit));
  EXPECT_EQ(top[0], 0xD5);
  EXPECT_EQ(top[1], 0x55);
}

// Names each instance after its digit, so a failure shows which clip it concerns.
INSTANTIATE_TEST_SUITE_P(EachDigit, DigitClipTest, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return std::to_string(info.param.digit); });

TEST(DigitClipBank, QuietestCodesAreTheMostFrequentBytesOfTheWholeBank) {
  // Joins the clips before counting, so longer clips weigh more than they would in an average of
  // per-clip results.
  std::vector<std::uint8_t> bank;
  for (int digit = 0; digit < kDigitCount; ++digit) {
    const auto clip = DigitClip(digit);
    bank.insert(bank.end(), clip.begin(), clip.end());
  }
  const auto top = TwoMostFrequentBytes(bank);
  EXPECT_EQ(top[0], 0xD5);
  EXPECT_EQ(top[1], 0x55);
}

TEST(DigitClipBank, NonDigitsHaveNoClip) {
  // '0' is 48 in ASCII: passing a character instead of its numeric value must give no clip.
  for (int not_a_digit : {-1, 10, int{'0'}, 255}) {
    EXPECT_EQ(DigitClipLength(not_a_digit), 0u) << not_a_digit;
    EXPECT_TRUE(DigitClip(not_a_digit).empty()) << not_a_digit;
  }
}

}  // namespace
}  // namespace kolvento
