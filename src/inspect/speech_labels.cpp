/*
 * Turns a number's digits into words placed by adding up clip lengths, and writes them out as a
 * manifest line, alignment lines and Kaldi lines. SpokenWords does the placing, and the three
 * writers start from its result, so their texts agree on words and times. Positions stay whole
 * sample counts until a writer turns them into seconds.
 */
#include "inspect/speech_labels.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>

#include "callfile/recording_format.h"
#include "json/json_writer.h"

namespace kolvento {
namespace {

constexpr std::array<std::string_view, kDigitCount> kDigitWords = {"zero", "jeden", "dwa",    "trzy",  "cztery",
                                                                   "pięć", "sześć", "siedem", "osiem", "dziewięć"};

// Exact only while the sample rate divides a million, 125 at 8000. The assertion stops the build
// at a rate such as 44100, where 22.67 would be cut to 22 and times would drift.
constexpr std::uint64_t kMicrosecondsPerSample = 1'000'000 / recording_layout::kSamplesPerSecond;
static_assert(kMicrosecondsPerSample * recording_layout::kSamplesPerSecond == 1'000'000);

}  // namespace

std::string_view DigitWord(int digit) {
  // The range is checked before the index, and the empty view is what SpokenWords takes as "not
  // voiced".
  return digit >= 0 && digit < kDigitCount ? kDigitWords[static_cast<std::size_t>(digit)] : std::string_view();
}

std::vector<SpokenWord> SpokenWords(std::string_view number) {
  std::vector<SpokenWord> words;
  std::uint32_t at = 0;
  for (const char c : number) {
    const int digit = c - '0';
    const std::string_view word = DigitWord(digit);
    // Skipped before `at` moves, so "1-9" gives 0..4406 and 4406..10813, and DigitClipLength is
    // asked for 0..9 alone.
    if (word.empty()) continue;
    const auto end = static_cast<std::uint32_t>(at + DigitClipLength(digit));
    words.push_back({word, at, end});
    at = end;
  }
  return words;
}

std::string Transcript(const std::vector<SpokenWord>& words) {
  std::string text;
  for (const SpokenWord& word : words) {
    if (!text.empty()) text += ' ';
    text += word.word;
  }
  return text;
}

std::string SecondsOfSamples(std::uint64_t samples) {
  const std::uint64_t microseconds = samples * kMicrosecondsPerSample;
  char text[32];
  // The padding to six digits keeps the decimals in place: one sample is 125 µs, "0.000125" and
  // not "0.125".
  std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(microseconds / 1000000),
                static_cast<unsigned long long>(microseconds % 1000000));
  return text;
}

double Seconds(std::uint64_t samples) { return static_cast<double>(samples) / recording_layout::kSamplesPerSecond; }

std::string_view RecordingId(std::string_view wav_name) {
  constexpr std::string_view kExtension = ".wav";
  if (wav_name.ends_with(kExtension)) wav_name.remove_suffix(kExtension.size());
  return wav_name;
}

std::string ManifestLine(std::string_view audio_filepath, std::uint64_t entry, std::string_view number) {
  const std::vector<SpokenWord> words = SpokenWords(number);
  // The last word's end is the recording's length; back() needs a word, so a number without digits
  // gets 0.
  const std::uint32_t samples = words.empty() ? 0 : words.back().end_sample;
  json::Value line = json::Value::object();
  line["audio_filepath"] = audio_filepath;
  line["duration"] = Seconds(samples);
  line["text"] = Transcript(words);
  line["number"] = number;
  line["entry"] = entry;
  // A reference into `line`, so the words are filled in before another key is added, which could
  // move the stored values.
  json::Value& spoken = line["words"] = json::Value::array();
  for (const SpokenWord& word : words) {
    json::Value& said = spoken.emplace_back(json::Value::object());
    said["word"] = word.word;
    said["start_sample"] = word.start_sample;
    said["end_sample"] = word.end_sample;
    said["start"] = Seconds(word.start_sample);
    said["end"] = Seconds(word.end_sample);
  }
  // Last, so that a reader of the earlier lines' keys finds them where they were.
  line["lang"] = kSpokenLanguage;
  line["sample_rate"] = recording_layout::kSamplesPerSecond;
  return json::Line(line);
}

std::string AlignmentLines(std::string_view wav_name, std::string_view number) {
  const std::string_view id = RecordingId(wav_name);
  std::string lines;
  for (const SpokenWord& word : SpokenWords(number)) {
    lines += id;
    // The second time is a duration, not an end: the 9 of "19" starts at 0.550750 and lasts
    // 0.800875.
    lines += " 1 " + SecondsOfSamples(word.start_sample) + " " + SecondsOfSamples(word.end_sample - word.start_sample);
    lines += ' ';
    lines += word.word;
    lines += '\n';
  }
  return lines;
}

KaldiDataLines KaldiLines(std::string_view wav_name, std::string_view audio_filepath, std::string_view number) {
  const std::string id(RecordingId(wav_name));
  const std::string text = Transcript(SpokenWords(number));
  KaldiDataLines lines;
  lines.wav_scp = id + ' ' + std::string(audio_filepath) + '\n';
  // An empty transcript leaves the id alone, with no trailing space.
  lines.text = text.empty() ? id + '\n' : id + ' ' + text + '\n';
  lines.utt2spk = id + ' ' + id + '\n';
  // The same line serves both ways round because speaker and utterance share one id.
  lines.spk2utt = lines.utt2spk;
  return lines;
}

}  // namespace kolvento
