// The report page: its pieces (escaping, base64, the spectrogram, the
// recordings taken for it), and kolvento-inspect --report with the file
// promise: the page is whole or absent, for a valid file and a broken one.
// What the page shows in a browser is checked by report_browser_test.py.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <csignal>
#include <numbers>
#include <optional>

#include "callfile/alaw.h"
#include "callfile/call_file_reader.h"
#include "callfile/call_record.h"
#include "callfile/record_layout.h"
#include "callfile/recording_format.h"
#include "inspect/call_file_summary.h"
#include "inspect/file_aggregates.h"
#include "inspect/inspect_command.h"
#include "inspect/recording_sampler.h"
#include "inspect/report_assets.h"
#include "inspect/report_page.h"
#include "inspect/spectrogram.h"
#include "json/json_writer.h"
#include "platform/memory_input_file.h"
#include "test_support/fake_file_system.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

TEST(ReportPageTest, Base64FollowsRfc4648) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {std::string_view("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& c : cases) {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size());
    EXPECT_EQ(Base64(bytes), c.out) << c.in;
  }
}

// What a user may not control and the page shows: names and content that
// would end, bend or leave an element if they were markup.
constexpr std::string_view kHostile[] = {
    "</script><script>alert(1)</script>",
    "</SCRIPT >",
    "<!--<script>",
    "<img src=x onerror=alert(1)>",
    "-->]]>&lt;&amp;\"'\\",
    "\xe2\x80\xa8line\xe2\x80\xa9paragraph",
    "\xff\xfe\xc0\xaf not UTF-8",
    "\x01\n\x7f",  // no NUL: a name and a record's text field end at their first
};

// The text of the page's one data element, to its first "</script>".
std::string_view DataText(std::string_view page) {
  constexpr std::string_view kOpen = R"(<script type="application/json" id="report-data">)";
  const std::size_t from = page.find(kOpen);
  if (from == std::string_view::npos) return {};
  const std::size_t data = from + kOpen.size();
  return page.substr(data, page.find("</script>", data) - data);
}

json::Value DataOf(std::string_view page) {
  return json::Value::parse(DataText(page), nullptr, /*allow_exceptions=*/false);
}

// The template with every asset in its slot and no data: what a page is
// whatever its data holds.
std::string Skeleton() {
  const std::pair<std::string_view, std::string_view> slots[] = {{"{{report.css}}", kReportStyle},
                                                                 {"{{report-data}}", ""},
                                                                 {"{{chart.js-licence}}", kChartJsLicence},
                                                                 {"{{chart.js}}", kChartJs},
                                                                 {"{{report.js}}", kReportScript}};
  std::string page(kReportTemplate);
  for (const auto& [slot, text] : slots) {
    const std::size_t at = page.find(slot);
    if (at == std::string::npos) return "no slot " + std::string(slot);
    page.replace(at, slot.size(), text);
  }
  return page;
}

// Every hostile string comes out of the escaping as JSON of the same text
// (invalid UTF-8 as its \xhh) with nothing an HTML parser or a script can
// stop at.
TEST(ReportPageTest, ScriptSafeJsonLeavesNothingThatEndsItsElement) {
  for (const std::string_view hostile : kHostile) {
    const json::Value data = {{"name", hostile}, {std::string(hostile), 1}};
    const std::string safe = ScriptSafeJson(data);
    EXPECT_EQ(safe.find('<'), std::string::npos) << safe;
    EXPECT_EQ(safe.find("\xe2\x80\xa8"), std::string::npos) << safe;
    EXPECT_EQ(safe.find("\xe2\x80\xa9"), std::string::npos) << safe;
    EXPECT_TRUE(json::IsUtf8(safe)) << safe;
    const json::Value read = json::Value::parse(safe, nullptr, false);
    EXPECT_EQ(read.value("name", ""), json::Utf8Text(hostile)) << safe;
    EXPECT_EQ(read.value(json::Utf8Text(hostile), 0), 1) << "the key too: " << safe;
  }
}

// The template holds each slot once and no other; what fills them is put in
// as it is, so none may hold what would end its element early.
TEST(ReportPageTest, TheTemplatesSlotsAndAssetsCannotEndTheirElements) {
  std::vector<std::string_view> slots;
  for (std::size_t at = kReportTemplate.find("{{"); at != std::string_view::npos;
       at = kReportTemplate.find("{{", at + 2)) {
    slots.push_back(kReportTemplate.substr(at + 2, kReportTemplate.find("}}", at) - at - 2));
  }
  EXPECT_EQ(slots,
            (std::vector<std::string_view>{"report.css", "report-data", "chart.js-licence", "chart.js", "report.js"}));
  for (const std::string_view script : {kChartJs, kReportScript}) {
    EXPECT_EQ(script.find("</script"), std::string_view::npos);
    EXPECT_EQ(script.find("<!--"), std::string_view::npos);
  }
  EXPECT_EQ(kReportStyle.find("</style"), std::string_view::npos);
  EXPECT_EQ(kChartJsLicence.find("-->"), std::string_view::npos);
  EXPECT_NE(kChartJsLicence.find("Permission is hereby granted"), std::string_view::npos);
  // The page's script builds its elements from text alone.
  EXPECT_EQ(kReportScript.find("innerHTML"), std::string_view::npos);
  EXPECT_EQ(kReportScript.find("insertAdjacentHTML"), std::string_view::npos);
  EXPECT_EQ(kReportScript.find("document.write"), std::string_view::npos);
}

// Hostile text in every string the page shows, the file's name, a number
// and a scenario's pattern: the page is the template, unchanged around its
// data, and the data holds the text as it was.
TEST(ReportPageTest, HostileNamesAndContentStayInsideTheData) {
  const json::Value summary = {{"recurrence", {{"exact", true}}}};
  ReadOutcome walk;
  walk.format_known = true;
  walk.entries = 1;
  for (const std::string_view hostile : kHostile) {
    ConformanceVerdict verdict;
    verdict.tests.push_back({ConformanceTestId::kPatterns, NotTested::kTested, {}, {7}, {7.0}});
    verdict.tested = 1;
    verdict.pattern_cells = {std::string(hostile)};
    const SampledRecording recordings[] = {{1, std::string(hostile), {0xd5, 0x55}}};
    ReportInput input;
    input.file = hostile;
    input.walk = &walk;
    input.summary = &summary;
    input.scenario_sha256 = "00";
    input.conformance = &verdict;
    input.recordings = recordings;
    input.program_version = hostile;
    const std::string page = ReportPage(input);
    const std::string_view data = DataText(page);
    EXPECT_EQ(data.find('<'), std::string_view::npos) << data.substr(0, 300);
    std::string around = page;
    around.erase(static_cast<std::size_t>(data.data() - page.data()), data.size());
    EXPECT_EQ(around, Skeleton()) << "the data changed the page around it: " << json::Utf8Text(hostile);

    const json::Value read = DataOf(page);
    ASSERT_TRUE(read.is_object()) << data.substr(0, 300);
    const std::string text = json::Utf8Text(hostile);
    EXPECT_EQ(read["file"], text);
    EXPECT_EQ(read.contains("file_hex"), !json::IsUtf8(hostile)) << "the name's bytes beside it when not UTF-8";
    EXPECT_EQ(read["title"], "Call file " + text);
    EXPECT_EQ(read["generator"], "kolvento-inspect " + text);
    EXPECT_EQ(read["recordings"][0]["number"], text);
    EXPECT_EQ(read["recordings"][0]["heading"], "entry 1: " + text);
    EXPECT_EQ(read["expected"]["patterns"]["labels"][0], text);
  }
}

TEST(SpectrogramTest, ATonesEnergyIsInItsBand) {
  // 1000 Hz at 8000 samples a second: bin 1000 / (8000 / 256) = 32.
  std::vector<std::int16_t> tone(8000);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<std::int16_t>(
        std::lround(10000 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 8000.0)));
  }
  const Spectrogram s = SpectrogramOf(tone);
  ASSERT_EQ(s.frames, (8000 - kSpectrogramWindow + kSpectrogramHop - 1) / kSpectrogramHop + 1);
  ASSERT_EQ(s.levels.size(), s.frames * kSpectrogramBins);
  for (std::size_t f = 0; f < s.frames; ++f) {
    const auto frame = std::span(s.levels).subspan(f * kSpectrogramBins, kSpectrogramBins);
    const auto loudest = static_cast<std::size_t>(std::ranges::max_element(frame) - frame.begin());
    EXPECT_EQ(loudest, 32u) << "frame " << f;
    EXPECT_GE(frame[32], 250);
    EXPECT_LT(frame[100], 60) << "far from the tone, far below it";
  }
}

TEST(SpectrogramTest, ShortSilentAndEmptyRecordings) {
  const std::vector<std::int16_t> short_one(100, 500);
  EXPECT_EQ(SpectrogramOf(short_one).frames, 1u) << "padded to one window";
  const Spectrogram silent = SpectrogramOf(std::vector<std::int16_t>(1000, 0));
  EXPECT_TRUE(std::ranges::all_of(silent.levels, [](std::uint8_t l) { return l == 0; }));
  EXPECT_EQ(SpectrogramOf({}).frames, 0u);
}

// The sampler keeps the first K whole recordings, decoded; the reader never
// gives it a broken one.
TEST(RecordingSamplerTest, KeepsTheFirstWholeRecordingsDecoded) {
  const Bytes file = test::FileWithRecordingsOf({test::SoundRecord(CallKind::k0, "19123"),
                                                 test::SoundRecord(CallKind::k1, "123456789"),
                                                 test::SoundRecord(CallKind::k0, "500600700")});
  RecordingSampler sampler(2);
  MemoryInputFile input(file);
  CallFileReader reader(input);
  while (const CallFileEntry* entry = reader.Next()) sampler.Add(*entry);
  ASSERT_EQ(reader.outcome().end, ReadEnd::kValid);
  ASSERT_EQ(sampler.recordings().size(), 2u);
  EXPECT_EQ(sampler.recordings()[0].entry, 1u);
  EXPECT_EQ(sampler.recordings()[1].number, "123456789");
  // Entry 1's samples: after its record and the 46-byte header.
  const std::size_t samples = sampler.recordings()[0].alaw.size();
  ASSERT_EQ(samples, RecordingDataLength("19123"));
  for (std::size_t i = 0; i < samples; ++i) {
    ASSERT_EQ(sampler.recordings()[0].alaw[i], file[512 + 46 + i]) << i;
  }

  Bytes cut = file;
  cut.resize(512 + 46 + samples + 512 + 100);  // inside entry 2's recording
  RecordingSampler from_cut(5);
  MemoryInputFile cut_input(cut);
  CallFileReader cut_reader(cut_input);
  while (const CallFileEntry* entry = cut_reader.Next()) from_cut.Add(*entry);
  EXPECT_EQ(cut_reader.outcome().end, ReadEnd::kViolation);
  EXPECT_EQ(from_cut.recordings().size(), 1u) << "the cut recording is not shown";
}

// Counted on a second thread in batches of any size, with or without room
// made for the numbers first, a file's entries give the aggregates they give
// counted at the end on one thread, recordings' durations too.
TEST(FileAggregatesTest, CountedInBatchesOnASecondThreadTheyEqualCountedAlone) {
  for (const OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    const Bytes file = test::GeneratedFile(mode, 2000, 77);
    std::optional<std::string> alone;
    const struct {
      std::size_t batch;
      bool expect_size;
    } cases[] = {{4096, false}, {1, false}, {7, true}, {1024, false}, {1024, true}};
    for (const auto& c : cases) {
      SummaryCollector summary;
      FileAggregates aggregates(summary, c.batch);
      if (c.expect_size) aggregates.ExpectInputBytes(file.size());
      MemoryInputFile input(file);
      CallFileReader reader(input);
      while (const CallFileEntry* entry = reader.Next()) {
        summary.Add(*entry);
        aggregates.Add(*entry);
      }
      ASSERT_EQ(reader.outcome().end, ReadEnd::kValid);
      const std::string counted = aggregates.Json(mode).dump();
      EXPECT_NE(counted.find("\"entries\":" + std::to_string(reader.outcome().entries) + ","), std::string::npos)
          << counted.substr(0, 200);
      if (!alone) {
        alone = counted;
      } else {
        EXPECT_EQ(counted, *alone) << "batches of " << c.batch << (c.expect_size ? ", room made first" : "");
      }
    }
  }
}

// Past the numbers counted exactly, the summary tells only what is sure:
// the limit, each top caller with the least and the most it may call, and
// the most any other number may. A file of calls by numbers that each call
// once or a few times (more distinct numbers than the limit): its top
// callers are none, and the page says so in words instead of bars.
TEST(FileAggregatesTest, PastTheExactLimitTheSummaryAndPageTellOnlyWhatIsSure) {
  const Bytes file = test::GeneratedFile(OutputMode::kPlain, 3000, 78);
  SummaryCollector summary;
  FileAggregates aggregates(summary, FileAggregates::kBatch, {.exact_numbers = 100, .sketch_counters = 10});
  MemoryInputFile input(file);
  CallFileReader reader(input);
  while (const CallFileEntry* entry = reader.Next()) {
    summary.Add(*entry);
    aggregates.Add(*entry);
  }
  const ReadOutcome& walk = reader.outcome();
  ASSERT_EQ(walk.end, ReadEnd::kValid);
  const json::Value counted = aggregates.Json(OutputMode::kPlain);
  const json::Value& recurrence = counted["recurrence"];
  EXPECT_EQ(recurrence["exact"], false);
  EXPECT_EQ(recurrence["exact_limit"], 100);
  EXPECT_EQ(recurrence["distinct"], 100) << "the numbers counted exactly";
  ASSERT_TRUE(recurrence.contains("others_at_most")) << recurrence.dump().substr(0, 300);
  std::map<std::string, std::uint64_t> truth;
  for (std::size_t at = 0; at + 512 <= file.size(); at += 512) {
    const std::span<const std::uint8_t> bytes(file);
    const CallRecord record(bytes.subspan(at).first<layout::kRecordSize>());
    ++truth[std::string(record.number())];
  }
  std::uint64_t most = 0;
  for (const auto& [number, calls] : truth) most = std::max(most, calls);
  EXPECT_GE(recurrence["others_at_most"].get<std::uint64_t>(), most);
  EXPECT_TRUE(recurrence["top"].empty()) << "no number calls surely more than the rest: " << recurrence["top"];

  const json::Value whole = {{"recurrence", recurrence}};
  ReportInput report;
  report.walk = &walk;
  report.summary = &whole;
  const json::Value data = ReportData(report);
  const auto top =
      std::ranges::find_if(data["charts"], [](const json::Value& c) { return c["canvas"] == "chart-top"; });
  ASSERT_NE(top, data["charts"].end());
  EXPECT_EQ((*top)["empty"], true) << "a note, no bars";
  EXPECT_NE((*top)
                .value("note", "")
                .find("No number calls more than " + std::to_string(recurrence["others_at_most"].get<std::uint64_t>()) +
                      " times"),
            std::string::npos)
      << *top;
}

class ReportCommandTest : public testing::Test {
 protected:
  int Run(
      std::vector<std::string_view> args, const std::function<int()>& stop_signal = [] { return 0; }) {
    const ParsedInspectOptions parsed = ParseInspectOptions(args);
    EXPECT_TRUE(parsed.options) << parsed.error;
    if (!parsed.options) return -1;
    return RunInspect(*parsed.options, files, stop_signal);
  }

  FakeFileSystem files;
};

// The 16-bit PCM WAV of A-law samples, worked out here sample by sample.
Bytes PcmWavOf(std::span<const std::uint8_t> alaw) {
  const PcmWavHeaderBytes header = PcmWavHeader(static_cast<std::uint32_t>(alaw.size()));
  Bytes wav(header.begin(), header.end());
  for (const std::uint8_t code : alaw) {
    const auto sample = static_cast<std::uint16_t>(DecodeALaw(code));
    wav.push_back(static_cast<std::uint8_t>(sample & 0xff));
    wav.push_back(static_cast<std::uint8_t>(sample >> 8));
  }
  return wav;
}

std::vector<std::string> Canvases(const json::Value& data) {
  std::vector<std::string> canvases;
  for (const json::Value& chart : data["charts"]) canvases.push_back(chart["canvas"]);
  return canvases;
}

TEST_F(ReportCommandTest, AValidFilesPageHasItsVerdictChartsAndRecordings) {
  files.files["a.XA6"] = test::FileWithRecordingsOf(
      {test::SoundRecord(CallKind::k0, "19123"), test::SoundRecord(CallKind::k1, "123456789")});
  EXPECT_EQ(Run({"-q", "a.XA6", "--report", "a.html", "--report-recordings", "1"}), kExitSuccess);
  const std::string page = files.Text("a.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html>", 0), 0u);
  EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none'"), std::string::npos);
  EXPECT_NE(page.find("</html>\n"), std::string::npos);
  const json::Value data = DataOf(page);
  ASSERT_TRUE(data.is_object()) << DataText(page).substr(0, 300);
  EXPECT_EQ(data["language"], "en");
  EXPECT_EQ(data["title"], "Call file a.XA6");
  EXPECT_EQ(data["verdict"]["status"], "valid");
  EXPECT_EQ(data["verdict"]["heading"], "Valid");
  EXPECT_EQ(data["verdict"]["message"], "2 entries, file with recordings");
  EXPECT_FALSE(data["verdict"].contains("partial"));
  EXPECT_TRUE(data["conformance"].is_null()) << "no scenario";
  EXPECT_EQ(Canvases(data),
            (std::vector<std::string>{"chart-kinds", "heatmap", "chart-periods", "chart-shapes", "chart-lengths",
                                      "chart-top", "chart-recurrence", "chart-durations"}));
  EXPECT_EQ(data["summary"]["entries"], 2);
  ASSERT_EQ(data["recordings"].size(), 1u) << "one recording asked for";
  const json::Value& recording = data["recordings"][0];
  EXPECT_EQ(recording["heading"], "entry 1: 19123");
  EXPECT_EQ(recording["transcript"], "jeden dziewięć jeden dwa trzy");
  // The player's WAV: the header of the one writer, then every sample decoded.
  const Bytes& file = files.files["a.XA6"];
  const auto samples = std::span(file).subspan(512 + 46, RecordingDataLength("19123"));
  EXPECT_EQ(recording["samples"], samples.size());
  EXPECT_EQ(recording["wav"], Base64(PcmWavOf(samples)));
}

// A broken file still gets its page: the verdict in words first, the
// charts of the entries before the break; the exit says invalid.
TEST_F(ReportCommandTest, ABrokenFilesPageSaysWhereItBreaks) {
  const CallRecord records[] = {test::SoundRecord(CallKind::k0, "123456789"), test::SoundRecord(CallKind::k3, "19123")};
  Bytes plain = test::PlainFileOf(records);
  plain[512] = 9;  // entry 2's kind
  files.files["b.XR6"] = plain;
  EXPECT_EQ(Run({"-q", "b.XR6", "--report", "b.html"}), kExitFailure);
  const json::Value data = DataOf(files.Text("b.html"));
  ASSERT_TRUE(data.is_object());
  const json::Value& verdict = data["verdict"];
  EXPECT_EQ(verdict["status"], "invalid");
  EXPECT_EQ(verdict["heading"], "Invalid");
  EXPECT_EQ(verdict["entry"], 2);
  EXPECT_EQ(verdict["offset"], 512);
  EXPECT_EQ(
      verdict.value("message", "").rfind("rule " + verdict.value("rule", "?") + " broken at entry 2, byte 512: ", 0),
      0u)
      << verdict;
  EXPECT_EQ(verdict["partial"], "The charts below show the 1 valid entries before the error.");
  EXPECT_EQ(data["summary"]["entries"], 1) << "the charts' numbers: entry 1 alone";
}

// A hostile file name through the whole command: the page's data names it
// as it is, and the markup around the data is the template's.
TEST_F(ReportCommandTest, AHostileFileNameIsTextOnItsPage) {
  const CallRecord records[] = {test::SoundRecord(CallKind::k0, "123456789")};
  const std::string name = "</script><img src=x onerror=alert(1)><!--\xe2\x80\xa8\xff.XR6";
  files.files[name] = test::PlainFileOf(records);
  EXPECT_EQ(Run({"-q", name, "--report", "a.html"}), kExitSuccess);
  const std::string page = files.Text("a.html");
  const std::string_view data = DataText(page);
  std::string around = page;
  around.erase(static_cast<std::size_t>(data.data() - page.data()), data.size());
  EXPECT_EQ(around, Skeleton());
  const json::Value read = DataOf(page);
  EXPECT_EQ(read["file"], json::Utf8Text(name));
  EXPECT_EQ(read["file_hex"], json::Hex(name));
  EXPECT_EQ(read["title"], "Call file " + json::Utf8Text(name));
}

// Conformance results and the charts beside them are picked by the tests'
// ids: a verdict's tests, failing one, untested ones and the pattern cells.
TEST(ReportPageTest, ConformanceTestsAreNamedByTheirIds) {
  const json::Value summary = {{"recurrence", {{"exact", true}}}};
  ReadOutcome walk;
  walk.format_known = true;
  ConformanceVerdict verdict;
  verdict.tests = {{ConformanceTestId::kKinds, NotTested::kTested, {1.5, 1, 0.2}, {3, 4}, {3.5, 3.5}},
                   {ConformanceTestId::kHours, NotTested::kNoTimeLaw, {}, {}, {}},
                   {ConformanceTestId::kWeekdays, NotTested::kNoTimeLaw, {}, {}, {}},
                   {ConformanceTestId::kPatterns, NotTested::kTested, {30, 1, 1e-9}, {10, 0}, {5, 5}},
                   {ConformanceTestId::kPopularity, NotTested::kSeedUnknown, {}, {}, {}}};
  verdict.tested = 2;
  verdict.failing = 3;
  verdict.pattern_cells = {"#########", "19###"};
  ReportInput input;
  input.walk = &walk;
  input.summary = &summary;
  input.scenario_sha256 = "ab";
  input.conformance = &verdict;
  const json::Value data = ReportData(input);
  const json::Value& conformance = data["conformance"];
  EXPECT_EQ(conformance["sha256"], "ab");
  EXPECT_EQ(conformance["conforms"], false);
  EXPECT_EQ(conformance["failing"], "patterns");
  EXPECT_EQ(conformance.value("outcome", "").rfind("the calls do not conform to the scenario: patterns, p = 1e-09", 0),
            0u)
      << conformance;
  std::vector<std::string> ids;
  for (const json::Value& test : conformance["tests"]) ids.push_back(test["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"kinds", "hours", "weekdays", "patterns", "popularity"}));
  EXPECT_EQ(conformance["tests"][0]["result"], "passes");
  EXPECT_EQ(conformance["tests"][3]["result"], "fails");
  EXPECT_EQ(conformance["tests"][3]["fails"], true);
  EXPECT_EQ(conformance["tests"][4]["not_tested"], "seed-unknown");
  EXPECT_EQ(conformance["tests"][4]["reason"], "not tested: seed unknown");
  EXPECT_EQ(conformance["tests"][1]["name"], "hours of the day");
  // Cells of the tests that have them, under their ids; the charts follow.
  EXPECT_EQ(data["expected"]["patterns"]["labels"], (json::Value{"#########", "19###"}));
  EXPECT_EQ(data["expected"]["kinds"]["observed"], (json::Value{3, 4}));
  EXPECT_FALSE(data["expected"].contains("hours"));
  const std::vector<std::string> canvases = Canvases(data);
  EXPECT_NE(std::ranges::find(canvases, "chart-patterns"), canvases.end());
  EXPECT_EQ(std::ranges::find(canvases, "chart-hours"), canvases.end()) << "the hours were not tested";

  input.conformance = nullptr;
  EXPECT_EQ(ReportData(input)["conformance"]["not_tested"], "not tested: the file is not valid");
}

json::Value Periods(std::initializer_list<std::pair<std::string_view, int>> periods) {
  json::Value list = json::Value::array();
  for (const auto& [period, calls] : periods) list.push_back(json::Value::array({period, calls}));
  return list;
}

// The calls per day (or month) of the page: every period from the first
// with calls to the last, 0 for those the summary leaves out, across the
// end of a month, a leap day and the end of a year.
TEST(ReportPageTest, EveryPeriodOfTheSpanHasItsCountZeroOrNot) {
  const struct {
    json::Value summary;
    std::string_view first;
    std::vector<std::uint64_t> counts;
  } cases[] = {
      {{{"period", "day"}, {"calls_per_period", Periods({{"2004-02-27", 3}, {"2004-03-01", 1}, {"2004-03-02", 5}})}},
       "2004-02-27",
       {3, 0, 0, 1, 5}},
      {{{"period", "day"}, {"calls_per_period", Periods({{"2009-12-31", 2}, {"2010-01-03", 4}})}},
       "2009-12-31",
       {2, 0, 0, 4}},
      {{{"period", "month"}, {"calls_per_period", Periods({{"2001-11", 7}, {"2002-02", 1}})}}, "2001-11", {7, 0, 0, 1}},
      {{{"period", "day"}, {"calls_per_period", Periods({{"2005-06-01", 9}})}}, "2005-06-01", {9}},
  };
  ReadOutcome walk;
  walk.format_known = true;
  for (const auto& c : cases) {
    json::Value summary = c.summary;
    summary["recurrence"] = {{"exact", true}};
    ReportInput input;
    input.walk = &walk;
    input.summary = &summary;
    const json::Value periods = ReportData(input)["periods"];
    EXPECT_EQ(periods["unit"], c.summary["period"]) << c.summary;
    EXPECT_EQ(periods["first"], c.first) << c.summary;
    EXPECT_EQ(periods["counts"], json::Value(c.counts)) << c.summary;
  }
  const json::Value empty = {
      {"period", "day"}, {"calls_per_period", json::Value::array()}, {"recurrence", {{"exact", true}}}};
  ReportInput input;
  input.walk = &walk;
  input.summary = &empty;
  const json::Value periods = ReportData(input)["periods"];
  EXPECT_TRUE(periods["first"].is_null()) << periods;
  EXPECT_TRUE(periods["counts"].empty()) << periods;
}

// The page exists whole or not at all: a stop or a failed write leaves
// what the name held before.
TEST_F(ReportCommandTest, AStopOrAFailedWriteLeavesThePreviousPage) {
  const CallRecord records[] = {test::SoundRecord(CallKind::k0, "123456789")};
  files.files["a.XR6"] = test::PlainFileOf(records);
  files.files["a.html"] = {'o', 'l', 'd'};
  // A failure, which the program frame makes 128 + the signal.
  EXPECT_EQ(Run({"-q", "a.XR6", "--report", "a.html"}, [] { return SIGTERM; }), kExitFailure);
  EXPECT_NE(files.Text("/dev/stderr").find("kolvento-inspect: stopped\n"), std::string::npos)
      << files.Text("/dev/stderr");
  EXPECT_EQ(files.Text("a.html"), "old");
  files.fail_write_number = 0;
  EXPECT_EQ(Run({"-q", "a.XR6", "--report", "a.html"}), kExitFailure);
  EXPECT_EQ(files.Text("a.html"), "old");
  EXPECT_NE(files.Text("/dev/stderr").find("a.html: error: cannot write the report: "), std::string::npos)
      << files.Text("/dev/stderr");
  EXPECT_TRUE(files.open_paths.empty());
}

TEST_F(ReportCommandTest, ThePageGoesToStandardOutputAlone) {
  const CallRecord records[] = {test::SoundRecord(CallKind::k0, "123456789")};
  files.files["a.XR6"] = test::PlainFileOf(records);
  EXPECT_EQ(Run({"a.XR6", "--report", "-"}), kExitSuccess);
  EXPECT_EQ(files.Text("/dev/stdout").rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(files.Text("/dev/stderr").find("a.XR6: valid"), std::string::npos) << "the summary keeps out of its way";
}

TEST(ReportOptionsTest, RefusesWhatCannotBeMade) {
  const struct {
    std::vector<std::string_view> args;
    std::string_view error;
  } cases[] = {
      {{"a.XR6", "b.XR6", "--report", "r.html"}, "option --report takes only one call file"},
      {{"a.XR6", "--report-recordings", "3"}, "option --report-recordings needs --report"},
      {{"a.XR6", "--report", "r.html", "--report-recordings", "x"},
       "bad count of recordings 'x': a whole number from 0 to 1000"},
      {{"a.XR6", "--report", "-", "--verdict", "json"},
       "the report and another output do not both fit on the standard output: give the report a file"},
      {{"a.XR6", "--report", "-", "--csv", "-o", "-"},
       "the report and another output do not both fit on the standard output: give the report a file"},
  };
  for (const auto& c : cases) {
    const ParsedInspectOptions parsed = ParseInspectOptions(c.args);
    EXPECT_FALSE(parsed.options);
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
  }
}

}  // namespace
}  // namespace kolvento
