#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "callfile/call_file_reader.h"
#include "conformance/conformance.h"
#include "inspect/recording_sampler.h"
#include "json/json_writer.h"

namespace kolvento {

// What a report page is made of: the file's verdict, the numbers behind the
// charts, the judgement against a scenario and the recordings to show.
struct ReportInput {
  std::string_view file;  // as the user named it
  const ReadOutcome* walk = nullptr;
  // The file's aggregates as kolvento-inspect --summary json gives them in
  // "summary": of every entry, or of those before the break.
  const json::Value* summary = nullptr;
  // Against a scenario: its SHA-256, and for a valid file the conformance
  // verdict, whose expected counts are drawn beside the observed ones.
  std::optional<std::string_view> scenario_sha256;
  const ConformanceVerdict* conformance = nullptr;
  std::span<const SampledRecording> recordings;
  std::string_view program_version;
};

// Takes the page piece by piece, in order.
using PageWriter = std::function<void(std::string_view)>;

// Everything the page shows, as one JSON document: the words in the user's
// language, the verdict, the conformance tests (by their ids), the charts
// and their numbers, and the recordings with their spectrograms and a 16-bit
// PCM WAV of each for the player.
json::Value ReportData(const ReportInput& input);

// One self-contained HTML page in the user's language: the page's template
// (inspect/report_assets/report.html) with ReportData inside it, Chart.js,
// the page's script and its style. The script builds every element from the
// data: the verdict first, then the charts, the conformance results, and
// each recording with its waveform, spectrogram, words and player. Nothing
// in it reaches the network: a content security policy forbids every request.
// The page is handed to `write` in pieces as it is made.
void WriteReportPage(const ReportInput& input, const PageWriter& write);
// The same page as one string.
std::string ReportPage(const ReportInput& input);

// JSON text of `value` safe inside a <script> element, handed to `write` in
// pieces: every '<' written as \u003c, so no "</script>" or "<!--" can end
// or bend the element, and U+2028 and U+2029 as \u2028 and \u2029, so the
// text is JavaScript as well as JSON.
void WriteScriptSafeJson(const json::Value& value, const PageWriter& write);
// The same text as one string.
std::string ScriptSafeJson(const json::Value& value);

// `bytes` in base64 (RFC 4648, with padding), for data: addresses.
std::string Base64(std::span<const std::uint8_t> bytes);

}  // namespace kolvento
