#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a recording says and when: the labels that turn extracted recordings
// into a corpus for testing speech tools. A recording is the clips of its
// number's digits joined with no gap, so every word's place is known to the
// sample from the clip lengths alone.
namespace kolvento {

// The language the clips speak, as speech toolkits name it (ISO 639-1).
inline constexpr std::string_view kSpokenLanguage = "pl";

// The word a digit's clip says, in Polish, lower case, UTF-8: "zero" for 0 up
// to "dziewięć" for 9; empty for anything but 0..9.
std::string_view DigitWord(int digit);

// One voiced digit of a recording. Samples count from the first sample of the
// recording's data, at 8000 a second.
struct SpokenWord {
  std::string_view word;
  std::uint32_t start_sample = 0;  // the first sample of its clip
  std::uint32_t end_sample = 0;    // one past its last: the next word's start_sample
};

// The words of `number`'s recording, in order. A character that is not a
// digit is not voiced and has no word, as in the recording itself.
std::vector<SpokenWord> SpokenWords(std::string_view number);

// The words joined by single spaces: "jeden dziewięć jeden dwa trzy".
std::string Transcript(const std::vector<SpokenWord>& words);

// `samples` / 8000 in seconds with six decimals, "2.680625". A sample lasts
// exactly 125 µs, so the text is exact and never rounded.
std::string SecondsOfSamples(std::uint64_t samples);

// The same seconds as a number, for the manifest's JSON, whose writer gives
// every such number six decimals (json::Text). A double is one rounding
// away from the exact quotient: for any count below 2^32 (a recording's
// length field holds no more) that is far under half a microsecond, so its
// six decimals are exactly SecondsOfSamples's.
double Seconds(std::uint64_t samples);

// The name of an extracted recording without its ".wav": the file id that
// ties the alignment's lines to the file.
std::string_view RecordingId(std::string_view wav_name);

// One line of "manifest.jsonl" for the recording of entry `entry` (counted
// from 1) at `audio_filepath` (its name, or its absolute path), with its
// newline:
//   {"audio_filepath":..,"duration":..,"text":..,"number":..,"entry":..,
//    "words":[{"word":..,"start_sample":..,"end_sample":..,"start":..,"end":..},..],
//    "lang":"pl","sample_rate":8000}
std::string ManifestLine(std::string_view audio_filepath, std::uint64_t entry, std::string_view number);

// The lines of "alignment.ctm" for the same recording, one per word:
// "<file id> 1 <start> <duration> <word>", times in seconds.
std::string AlignmentLines(std::string_view wav_name, std::string_view number);

// The same recording's line in each file of a Kaldi data directory, with its
// newline. The utterance id is RecordingId(wav_name), and each utterance is
// its own speaker: the calls' voices are one synthetic voice, and a speaker
// per utterance keeps per-speaker normalisation from mixing calls.
struct KaldiDataLines {
  std::string wav_scp;  // "<id> <audio_filepath>"
  std::string text;     // "<id> <transcript>"
  std::string utt2spk;  // "<id> <id>"
  std::string spk2utt;  // "<id> <id>"
};
KaldiDataLines KaldiLines(std::string_view wav_name, std::string_view audio_filepath, std::string_view number);

}  // namespace kolvento
