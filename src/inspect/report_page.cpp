/*
 * Builds the HTML report on one call file and hands it piece by piece to a writer. WriteReportPage
 * sends the head and style, then the sections with empty canvases, then a JSON block with the
 * data, and last the scripts, so that markup and data are in place when the scripts run. The
 * expected counts are computed once and steer both the choice of charts and the data behind them.
 * Words put into markup go through EscapeHtml, JSON objects through ScriptSafeJson, and the long
 * binary parts through Base64.
 */
#include "inspect/report_page.h"

#include <nlohmann/json.hpp>

#include <array>

#include "callfile/call_file_walker.h"
#include "callfile/recording_format.h"
#include "callfile/violation.h"
#include "inspect/number_recurrence.h"
#include "inspect/report_assets.h"
#include "inspect/spectrogram.h"
#include "inspect/speech_labels.h"
#include "l10n/messages.h"

namespace kolvento {
namespace {

// Requests of every kind are refused; the page's own scripts and styles run
// inline, and the players play the recordings from data: addresses.
constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; media-src data:; img-src data:";

// Counts go into the translated messages as text through %s, so no message depends on the width of
// the integer type.
std::string Count(std::uint64_t count) { return std::to_string(count); }

std::string FormatWords(OutputMode format) {
  return Tr(format == OutputMode::kPlain ? N_("file without recordings") : N_("file with recordings"));
}

// The words the page's script puts on its charts, in the user's language.
json::Value ScriptTexts() {
  json::Value texts = json::Value::object();
  texts["calls"] = Tr("calls");
  texts["observed"] = Tr("observed");
  texts["expected"] = Tr("expected");
  // The %s is left unfilled here and in "digits", for the script to put the value in.
  texts["kind"] = Tr("kind %s");
  texts["numbers"] = Tr("numbers");
  texts["digits"] = Tr("%s digits");
  texts["calls_of_a_number"] = Tr("calls of one number");
  texts["hour"] = Tr("hour");
  texts["milliseconds"] = Tr("ms");
  texts["seconds"] = Tr("s");
  texts["hertz"] = Tr("Hz");
  // Monday comes first, so it has index 0 in the array the script receives.
  texts["weekdays"] = json::Value::array(
      {Tr("Monday"), Tr("Tuesday"), Tr("Wednesday"), Tr("Thursday"), Tr("Friday"), Tr("Saturday"), Tr("Sunday")});
  json::Value shapes = json::Value::object();
  shapes["national"] = Tr("9 digits");
  shapes["international"] = Tr("13 digits (00...)");
  shapes["short"] = Tr("5 digits (19...)");
  shapes["other"] = Tr("other");
  texts["shapes"] = std::move(shapes);
  return texts;
}

// The verdict in words: valid, or the first broken rule with its entry and
// byte; for a broken file, what the charts then show.
std::string VerdictSection(const ReportInput& input) {
  const WalkResult& walk = *input.walk;
  // The class attribute is left open on purpose: each case below completes it with valid or
  // invalid and closes the quote.
  std::string html = "<section id=\"verdict\" class=\"verdict ";
  switch (walk.end) {
    case WalkEnd::kValid:
      html += "valid\"><p><strong>" + EscapeHtml(Tr("Valid")) + "</strong>: " +
              EscapeHtml(
                  FormatMessage(Tr("%s entries, %s"), Count(walk.entries).c_str(), FormatWords(walk.format).c_str())) +
              "</p>";
      break;
    // Relies on the walk having set its violation whenever it ends this way; it is dereferenced
    // without a test.
    case WalkEnd::kViolation:
      html += "invalid\"><p><strong>" + EscapeHtml(Tr("Invalid")) + "</strong>: " +
              EscapeHtml(FormatMessage(Tr("rule %s broken at %s"), std::string(RuleId(walk.violation->rule)).c_str(),
                                       DescribeViolation(*walk.violation).c_str())) +
              "</p><p class=\"partial\">" +
              EscapeHtml(FormatMessage(Tr("The charts below show the %s valid entries before the error."),
                                       Count(walk.entries).c_str())) +
              "</p>";
      break;
    // Both endings are shown as an unreadable file, and the failure's message tells them apart.
    case WalkEnd::kReadFailed:
    case WalkEnd::kVisitorFailed:
      html += "invalid\"><p><strong>" + EscapeHtml(Tr("Unreadable")) + "</strong>: " +
              EscapeHtml(FormatMessage(Tr("cannot read the file: %s"), walk.failure.message().c_str())) +
              "</p><p class=\"partial\">" +
              EscapeHtml(FormatMessage(Tr("The charts below show the %s valid entries before the error."),
                                       Count(walk.entries).c_str())) +
              "</p>";
      break;
  }
  return html + "</section>\n";
}

std::string ConformanceSection(const ReportInput& input) {
  // Without a scenario there is no section at all. With a scenario but no verdict, the section
  // stays and says that the test was not made.
  if (!input.scenario_sha256) return {};
  std::string html = "<section id=\"conformance\"><h2>" + EscapeHtml(Tr("Conformance to the scenario")) + "</h2>";
  html += "<p class=\"scenario\">" +
          EscapeHtml(FormatMessage(Tr("scenario %s"), std::string(*input.scenario_sha256).c_str())) + "</p>";
  const ConformanceVerdict* verdict = input.conformance;
  if (verdict == nullptr) {
    return html + "<p>" + EscapeHtml(Tr("not tested: the file is not valid")) + "</p></section>\n";
  }
  const bool conforms = verdict->conforms();
  html += std::string("<p class=\"") + (conforms ? "valid" : "invalid") + "\"><strong>";
  // Asked before conforms, so that a verdict with no test made is not worded as conformance.
  if (verdict->tested == 0) {
    html += EscapeHtml(Tr("conformance not tested: no test could be made"));
  } else if (conforms) {
    html += EscapeHtml(Tr("The calls conform to the scenario"));
  } else {
    // The failing member is an index into tests and must be set whenever the verdict does not
    // conform.
    const ConformanceTest& failing = verdict->tests[*verdict->failing];
    html += EscapeHtml(FormatMessage(Tr("the calls do not conform to the scenario: %s, p = %.3g"),
                                     ConformanceTestName(failing.name).c_str(), failing.result.p_value));
  }
  // The rate is kept as a fraction and shown in percent: 0.001 is printed as 0.1 %.
  html += "</strong>: " +
          EscapeHtml(FormatMessage(Tr("%s calls; %s duplicates left out; each test at p < %.2g, for a false-alarm "
                                      "rate of %g %%"),
                                   Count(verdict->calls).c_str(), Count(verdict->duplicates).c_str(),
                                   verdict->threshold, kConformanceFalseAlarmRate * 100)) +
          "</p>";
  html += "<table><thead><tr><th>" + EscapeHtml(Tr("test")) + "</th><th>" + EscapeHtml(Tr("chi-square")) + "</th><th>" +
          EscapeHtml(Tr("degrees of freedom")) + "</th><th>p</th><th>" + EscapeHtml(Tr("result")) +
          "</th></tr></thead><tbody>";
  for (std::size_t i = 0; i < verdict->tests.size(); ++i) {
    const ConformanceTest& test = verdict->tests[i];
    html += "<tr><td>" + EscapeHtml(ConformanceTestName(test.name)) + "</td>";
    // The table has five columns; an untested row fills the first with the name and spans the
    // other four with the reason.
    if (test.not_tested != NotTested::kTested) {
      html += "<td colspan=\"4\">" + EscapeHtml(NotTestedWords(test.not_tested)) + "</td></tr>";
      continue;
    }
    // The failing index is optional. When it is empty it equals no row's index, so no row is
    // marked as failing.
    const bool fails = verdict->failing == i;
    html += "<td>" + EscapeHtml(FormatMessage("%.4g", test.result.statistic)) + "</td><td>" +
            Count(static_cast<std::uint64_t>(test.result.degrees)) + "</td><td>" +
            EscapeHtml(FormatMessage("%.3g", test.result.p_value)) + "</td><td class=\"" +
            (fails ? "invalid" : "valid") + "\">" + EscapeHtml(fails ? Tr("fails") : Tr("passes")) + "</td></tr>";
  }
  return html + "</tbody></table></section>\n";
}

// Each cell's observed and expected count of the tests that have cells.
json::Value ExpectedCounts(const ConformanceVerdict* verdict) {
  json::Value expected = json::Value::object();
  // An empty object makes ChartsSection leave out the charts that need expected counts.
  if (verdict == nullptr) return expected;
  for (const ConformanceTest& test : verdict->tests) {
    if (test.expected.empty()) continue;
    json::Value cells = json::Value::object();
    cells["observed"] = test.observed;
    cells["expected"] = test.expected;
    // The patterns take their cell labels from the verdict; the other tests are sent without
    // labels.
    if (test.name == "patterns") cells["labels"] = verdict->pattern_cells;
    // The test's name is the key that ChartsSection looks for, as in "hours", "weekdays" and
    // "patterns". Renaming a test would make its chart vanish.
    expected[std::string(test.name)] = std::move(cells);
  }
  return expected;
}

// The JSON text of an object without its closing brace, for members to follow.
std::string OpenObject(const json::Value& object) {
  // The object must have at least one member, since callers continue with a comma. {"a":1} becomes
  // {"a":1 and can take ,"b":2} after it, while an empty object would give {, which is not JSON.
  std::string text = ScriptSafeJson(object);
  text.pop_back();
  return text;
}

// A recording as the page shows it: a 16-bit PCM WAV for the player (and
// for the waveform, which the script reads from the same bytes), its words
// and where each begins and ends, and its spectrogram. The two long base64
// strings go straight to the page: base64 needs no escaping in JSON.
void WriteRecordingData(const SampledRecording& recording, const PageWriter& write) {
  // The JSON is written in pieces that make sense only together and in this order: the head's
  // members, the spectrogram with its levels as the last member, then the WAV.
  const auto sample_count = static_cast<std::uint32_t>(recording.samples.size());
  json::Value head = json::Value::object();
  head["entry"] = recording.entry;
  head["number"] = json::Utf8Text(recording.number);
  head["sample_rate"] = recording_layout::kSamplesPerSecond;
  head["samples"] = sample_count;
  const std::vector<SpokenWord> spoken = SpokenWords(recording.number);
  json::Value words = json::Value::array();
  for (const SpokenWord& word : spoken) {
    // Each word is a triple of text, first sample and end sample; dividing by sample_rate gives
    // seconds.
    words.push_back(json::Value::array({word.word, word.start_sample, word.end_sample}));
  }
  head["words"] = std::move(words);
  head["transcript"] = Transcript(spoken);
  const Spectrogram spectrogram = SpectrogramOf(recording.samples);
  json::Value spectrum = json::Value::object();
  spectrum["frames"] = spectrogram.frames;
  spectrum["bins"] = kSpectrogramBins;
  spectrum["window"] = kSpectrogramWindow;
  spectrum["hop"] = kSpectrogramHop;
  // Two objects and one string are open after this line. The piece before the WAV closes the
  // string and the spectrogram, and the last piece closes the recording.
  write(OpenObject(head) + ",\"spectrogram\":" + OpenObject(spectrum) + ",\"levels\":\"");
  write(Base64(spectrogram.levels));

  const PcmWavHeaderBytes header = PcmWavHeader(sample_count);
  // Header and samples are joined before encoding, because Base64 pads the end of its input:
  // encoded apart, the header could leave = signs in the middle of the string.
  std::vector<std::uint8_t> wav(header.begin(), header.end());
  // Two bytes for each sample. The count is widened first, so that the product is not computed in
  // 32 bits.
  wav.reserve(header.size() + std::size_t{sample_count} * 2);
  for (const std::int16_t sample : recording.samples) {
    // WAV stores the low byte first. The sample -2 has the bits 0xfffe and becomes the bytes fe,
    // ff.
    const auto bits = static_cast<std::uint16_t>(sample);
    wav.push_back(static_cast<std::uint8_t>(bits & 0xff));
    wav.push_back(static_cast<std::uint8_t>(bits >> 8));
  }
  write("\"},\"wav\":\"");
  write(Base64(wav));
  write("\"}");
}

// The title and the note are escaped, the id and the class are not, so pass fixed strings for
// those two. An empty note leaves its paragraph out.
std::string Chart(std::string_view id, const std::string& title, std::string_view css_class = "chart",
                  const std::string& note = {}) {
  return "<section class=\"" + std::string(css_class) + "\"><h2>" + EscapeHtml(title) +
         "</h2><div class=\"frame\"><canvas id=\"" + std::string(id) + "\"></canvas></div>" +
         (note.empty() ? "" : "<p class=\"note\">" + EscapeHtml(note) + "</p>") + "</section>\n";
}

std::string ChartsSection(const ReportInput& input, const json::Value& expected) {
  // The format is trusted only when the walk has established it; otherwise the durations chart is
  // left out.
  const bool with_recordings = input.walk->format == OutputMode::kWithRecordings && input.walk->format_known;
  // A summary without a period counts as daily.
  const bool per_month = input.summary->value("period", "day") == "month";
  std::string html = "<div class=\"charts\">";
  html += Chart("chart-kinds", Tr("Calls by kind"));
  html += "<section class=\"chart wide\"><h2>" + EscapeHtml(Tr("Calls by hour of the day and day of the week")) +
          "</h2><div class=\"heatmap\"><canvas id=\"heatmap\"></canvas></div></section>\n";
  // This chart, like those for weekdays and patterns, compares observed with expected counts and
  // appears only if the verdict supplied them.
  if (expected.contains("hours")) html += Chart("chart-hours", Tr("Calls by hour of the day"));
  if (expected.contains("weekdays")) html += Chart("chart-weekdays", Tr("Calls by day of the week"));
  html += Chart("chart-periods", per_month ? Tr("Calls per month") : Tr("Calls per day"), "chart wide");
  html += Chart("chart-shapes", Tr("Number shapes"));
  html += Chart("chart-lengths", Tr("Number lengths"));
  if (expected.contains("patterns")) html += Chart("chart-patterns", Tr("Calls by number pattern"));
  // Past the numbers counted exactly, both recurrence charts are estimates.
  const bool exact = input.summary->at("recurrence").value("exact", true);
  const std::string estimated =
      exact ? std::string()
            : FormatMessage(Tr("Estimated: more than %s distinct numbers. The top callers come from a sketch of %s "
                               "counters; how often numbers call counts the first %s numbers only."),
                            std::to_string(NumberRecurrence::kExactNumbers).c_str(),
                            std::to_string(NumberRecurrence::kSketchCounters).c_str(),
                            std::to_string(NumberRecurrence::kExactNumbers).c_str());
  html += Chart("chart-top", Tr("The numbers that call most"), "chart", estimated);
  html += Chart("chart-recurrence", Tr("How many numbers call how often"), "chart", estimated);
  if (with_recordings) html += Chart("chart-durations", Tr("Recording durations"));
  return html + "</div>\n";
}

std::string RecordingsSection(const ReportInput& input) {
  // With nothing sampled, the heading is left out too.
  if (input.recordings.empty()) return {};
  std::string html = "<section id=\"recordings\"><h2>" + EscapeHtml(Tr("Recordings")) + "</h2>\n";
  for (std::size_t i = 0; i < input.recordings.size(); ++i) {
    const SampledRecording& recording = input.recordings[i];
    // The ids use the position in the list, not the entry number. It is the position the recording
    // has in the JSON array as well, so the third recording, entry 57 say, is found under
    // waveform-2 and recordings[2].
    const std::string n = std::to_string(i);
    html += "<article class=\"recording\"><h3>" +
            EscapeHtml(FormatMessage(Tr("entry %s: %s"), Count(recording.entry).c_str(),
                                     json::Utf8Text(recording.number).c_str())) +
            "</h3><p class=\"transcript\" id=\"transcript-" + n + "\"></p>" +
            "<canvas class=\"waveform\" id=\"waveform-" + n +
            "\"></canvas><canvas class=\"spectrogram\" id=\"spectrogram-" + n + "\"></canvas>" +
            "<audio controls preload=\"none\" id=\"player-" + n + "\"></audio></article>\n";
  }
  return html + "</section>\n";
}

}  // namespace

// Both kinds of quote are replaced, so the result can also stand inside an attribute value. Each
// input character is looked at once, so the & of a replacement is not escaped again, and the bytes
// of multi-byte UTF-8 characters pass through unchanged.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ScriptSafeJson(const json::Value& value) {
  const std::string text = json::Text(value);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Base64(std::span<const std::uint8_t> bytes) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits, cut into four indexes of 6 bits. The bytes 1, 2, 3 give 0x010203
    // and the indexes 0, 16, 8, 3, which is AQID. The top index needs no mask, as nothing lies
    // above bit 23.
    const std::uint32_t group = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kAlphabet[group >> 18];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += kAlphabet[group & 63];
  }
  // One or two bytes left over are filled up with zero bits, and = marks the missing bytes. A
  // single byte 255 gives the indexes 63 and 48, so /w==; two bytes give three letters and one =.
  if (const std::size_t left = bytes.size() - i; left > 0) {
    const std::uint32_t group = std::uint32_t{bytes[i]} << 16 | (left == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    out += kAlphabet[group >> 18];
    out += kAlphabet[(group >> 12) & 63];
    out += left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Some pieces are temporaries, so the writer must use or copy each one before it returns. The
// pieces are valid HTML only in the order they are sent.
void WriteReportPage(const ReportInput& input, const PageWriter& write) {
  const std::string file = json::Utf8Text(input.file);
  const json::Value expected = ExpectedCounts(input.conformance);

  std::string html;
  html += "<!DOCTYPE html>\n<html lang=\"" + EscapeHtml(Tr("en")) + "\">\n<head>\n<meta charset=\"utf-8\">\n";
  // A policy in a meta element applies to what follows it, so it stands ahead of the style and the
  // scripts.
  html += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(kContentSecurityPolicy) + "\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<meta name=\"generator\" content=\"kolvento-inspect " + EscapeHtml(input.program_version) + "\">\n";
  html += "<title>" + EscapeHtml(FormatMessage(Tr("Call file %s"), file.c_str())) + "</title>\n<style>\n";
  write(html);
  // The style sheet goes in unescaped, as the scripts do below; none of them may contain the
  // closing tag of its own element.
  write(kReportStyle);
  // The string is reused for the next part; what it held has already been written.
  html = "</style>\n</head>\n<body>\n";
  html += "<header><h1>" + EscapeHtml(FormatMessage(Tr("Call file %s"), file.c_str())) + "</h1></header>\n<main>\n";
  html += VerdictSection(input);
  html += ConformanceSection(input);
  html += ChartsSection(input, expected);
  html += RecordingsSection(input);
  html += "</main>\n<footer>" +
          EscapeHtml(FormatMessage(Tr("Made by kolvento-inspect %s. Charts drawn by Chart.js (MIT licence)."),
                                   std::string(input.program_version).c_str())) +
          "</footer>\n";
  write(html);

  // The data behind the charts, one JSON object written member by member:
  // {"texts":..,"format":..,"summary":..,"expected":..,"recordings":[..]}.
  json::Value data = json::Value::object();
  data["texts"] = ScriptTexts();
  data["format"] = input.walk->format == OutputMode::kPlain ? "plain" : "recordings";
  data["summary"] = *input.summary;
  data["expected"] = expected;
  // The data object stays open and the recordings follow one at a time, so their long base64 texts
  // need not be held in memory together.
  write("<script type=\"application/json\" id=\"report-data\">" + OpenObject(data) + ",\"recordings\":[");
  for (std::size_t i = 0; i < input.recordings.size(); ++i) {
    // The comma goes before each recording but the first, since JSON allows none after the last.
    if (i > 0) write(",");
    WriteRecordingData(input.recordings[i], write);
  }
  // Closes the array and the data object, then opens an HTML comment for the licence, whose text
  // must not contain the comment's end mark.
  write("]}</script>\n<!--\n");
  write(kChartJsLicence);
  write("-->\n<script>\n");
  // Chart.js has to come before the page's own script, which draws its charts with it.
  write(kChartJs);
  write("\n</script>\n<script>\n");
  write(kReportScript);
  write("\n</script>\n</body>\n</html>\n");
}

// Collects the whole page in one string, so all recordings are in memory at once; WriteReportPage
// with a writer of its own avoids that.
std::string ReportPage(const ReportInput& input) {
  std::string page;
  WriteReportPage(input, [&page](std::string_view piece) { page += piece; });
  return page;
}

}  // namespace kolvento
