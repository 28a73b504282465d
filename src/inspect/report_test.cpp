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
#include "callfile/recording_format.h"
#include "inspect/call_file_summary.h"
#include "inspect/file_aggregates.h"
#include "inspect/inspect_command.h"
#include "inspect/recording_sampler.h"
#include "inspect/report_assets.h"
#include "inspect/report_page.h"
#include "inspect/spectrogram.h"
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

// A file's name is the user's: whatever it holds stays text on the page.
TEST(ReportPageTest, NamesAndDataCannotEndTheirElement) {
  EXPECT_EQ(EscapeHtml("<b>\"Tom & 'Jerry'\"</b>"), "&lt;b&gt;&quot;Tom &amp; &#39;Jerry&#39;&quot;&lt;/b&gt;");
  const json::Value data = {{"name", "</script><script>alert(1)</script><!--"}};
  const std::string safe = ScriptSafeJson(data);
  EXPECT_EQ(safe.find('<'), std::string::npos) << safe;
  EXPECT_EQ(nlohmann::ordered_json::parse(safe), data) << "still the same JSON";
  // The scripts built into the page are inserted as they are: none may
  // hold what would end its element early.
  for (const std::string_view script : {kChartJs, kReportScript}) {
    EXPECT_EQ(script.find("</script"), std::string_view::npos);
    EXPECT_EQ(script.find("<!--"), std::string_view::npos);
  }
  EXPECT_EQ(kChartJsLicence.find("-->"), std::string_view::npos);
  EXPECT_NE(kChartJsLicence.find("Permission is hereby granted"), std::string_view::npos);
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
  const std::size_t samples = sampler.recordings()[0].samples.size();
  ASSERT_EQ(samples, RecordingDataLength("19123"));
  for (std::size_t i = 0; i < samples; ++i) {
    ASSERT_EQ(sampler.recordings()[0].samples[i], DecodeALaw(file[512 + 46 + i])) << i;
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

TEST_F(ReportCommandTest, AValidFilesPageHasItsVerdictChartsAndRecordings) {
  files.files["a.XA6"] = test::FileWithRecordingsOf(
      {test::SoundRecord(CallKind::k0, "19123"), test::SoundRecord(CallKind::k1, "123456789")});
  EXPECT_EQ(Run({"-q", "a.XA6", "--report", "a.html", "--report-recordings", "1"}), kInspectValid);
  const std::string page = files.Text("a.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
  EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none'"), std::string::npos);
  EXPECT_LT(page.find("id=\"verdict\" class=\"verdict valid\""), page.find("id=\"chart-kinds\""))
      << "the verdict first";
  EXPECT_NE(page.find("<strong>Valid</strong>: 2 entries, file with recordings"), std::string::npos);
  EXPECT_NE(page.find("id=\"chart-durations\""), std::string::npos);
  EXPECT_NE(page.find("id=\"waveform-0\""), std::string::npos);
  EXPECT_EQ(page.find("id=\"waveform-1\""), std::string::npos) << "one recording asked for";
  EXPECT_NE(page.find("entry 1: 19123"), std::string::npos);
  EXPECT_NE(page.find("\"transcript\":\"jeden dziewięć jeden dwa trzy\""), std::string::npos);
  EXPECT_NE(page.find("</html>\n"), std::string::npos);
}

// A broken file still gets its page: the verdict in words first, the
// charts of the entries before the break; the exit says invalid.
TEST_F(ReportCommandTest, ABrokenFilesPageSaysWhereItBreaks) {
  const CallRecord records[] = {test::SoundRecord(CallKind::k0, "123456789"), test::SoundRecord(CallKind::k3, "19123")};
  Bytes plain = test::PlainFileOf(records);
  plain[512] = 9;  // entry 2's kind
  files.files["b.XR6"] = plain;
  EXPECT_EQ(Run({"-q", "b.XR6", "--report", "b.html"}), kInspectInvalid);
  const std::string page = files.Text("b.html");
  EXPECT_NE(page.find("class=\"verdict invalid\"><p><strong>Invalid</strong>: rule "), std::string::npos) << page;
  EXPECT_NE(page.find("at entry 2, byte 512: "), std::string::npos);
  EXPECT_NE(page.find("The charts below show the 1 valid entries before the error."), std::string::npos);
  EXPECT_NE(page.find("\"entries\":1,"), std::string::npos) << "the charts' numbers: entry 1 alone";
}

// The page exists whole or not at all: a stop or a failed write leaves
// what the name held before.
TEST_F(ReportCommandTest, AStopOrAFailedWriteLeavesThePreviousPage) {
  const CallRecord records[] = {test::SoundRecord(CallKind::k0, "123456789")};
  files.files["a.XR6"] = test::PlainFileOf(records);
  files.files["a.html"] = {'o', 'l', 'd'};
  EXPECT_EQ(Run({"-q", "a.XR6", "--report", "a.html"}, [] { return SIGTERM; }), 128 + SIGTERM);
  EXPECT_EQ(files.Text("a.html"), "old");
  files.fail_write_number = 0;
  EXPECT_EQ(Run({"-q", "a.XR6", "--report", "a.html"}), kInspectInvalid);
  EXPECT_EQ(files.Text("a.html"), "old");
  EXPECT_NE(files.Text("/dev/stderr").find("a.html: error: cannot write the report: "), std::string::npos)
      << files.Text("/dev/stderr");
  EXPECT_TRUE(files.open_paths.empty());
}

TEST_F(ReportCommandTest, ThePageGoesToStandardOutputAlone) {
  const CallRecord records[] = {test::SoundRecord(CallKind::k0, "123456789")};
  files.files["a.XR6"] = test::PlainFileOf(records);
  EXPECT_EQ(Run({"a.XR6", "--report", "-"}), kInspectValid);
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
