// Files the generator writes, read back: valid, and exported with the fields
// the generator put in.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "callfile/call_file_reader.h"
#include "callfile/ole_date.h"
#include "callfile/recording_format.h"
#include "inspect/call_file_summary.h"
#include "inspect/record_export.h"
#include "platform/memory_input_file.h"
#include "platform/replacement.h"
#include "platform/temporary_names.h"
#include "synthesis/call_synthesis.h"
#include "test_support/fake_file_system.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

// Three calls whose every draw is chosen (see call synthesis for the order):
// kind, day-1, month-1, year-2001, minute, hour, code2, code3, number (shape
// draw, then digits), optional code (draw, then digits), odd_code4 for odd
// kinds, value480, value999 for kind 1, odd_digit for odd kinds.
std::vector<std::uint32_t> ThreeCalls() {
  // These are consumed one after another, so a value added or dropped shifts every field after it.
  // Some draws choose a case instead of being the value itself: 61 gives kind 1 and 81 kind 2. For
  // the number's shape, 0 gives "19" and three digits, 11 gives "00" and eleven digits, and 998
  // gives nine digits. For the optional code, 0 gives one, while 11 and 998 give none.
  return {// A: kind 0, 2004-03-07 14:05, "12", "345", "19" + 1 2 3, no optional code, 17.
          0, 6, 2, 3, 5, 14, 1, 2, 3, 4, 5, 0, 1, 2, 3, 11, 17,
          // B: kind 1, 2010-12-28 23:59, "80", "000", "00" + 4 8 + 1..8 0, "7777", "0123", 479, 998, 9.
          61, 27, 11, 9, 59, 23, 8, 0, 0, 0, 0, 11, 4, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 7, 7, 7, 7, 0, 1, 2, 3, 479,
          998, 9,
          // C: kind 2, 2001-01-01 00:00, "00", "000", nine 8s, no optional code, 0.
          81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 998, 8, 8, 8, 8, 8, 8, 8, 8, 8, 998, 0};
}

struct Exported {
  ReadOutcome read;
  std::string text;
  CallFileSummary summary;
};

// Reads the bytes once and hands each entry to both the summary and the exporter, all in memory.
// The name is only what the export prints for the file; nothing is opened under it.
Exported Export(const Bytes& bytes, const std::string& name, ExportFormat format) {
  FakeFileSystem files;
  // The replacement is not committed here, so its text stays under the temporary name, where it is
  // picked up below.
  CreatedFile out = CreateReplacement(files, "export");
  RecordExport export_(format, *out.file);
  export_.StartFile(name);
  SummaryCollector summary;
  MemoryInputFile input(bytes);
  CallFileReader reader(input);
  while (const CallFileEntry* entry = reader.Next()) {
    summary.Add(*entry);
    EXPECT_TRUE(export_.Add(*entry).ok());
  }
  // The outcome is taken only after Next has returned null, when it is known how reading ended.
  Exported result{reader.outcome(), {}, {}};
  // The flush comes before the bytes are copied, or text the exporter still holds would be missing
  // from the result.
  EXPECT_TRUE(export_.Flush().ok());
  const Bytes& written = files.files.at(TemporaryPathFor("export"));
  result.text.assign(written.begin(), written.end());
  result.summary = summary.summary();
  return result;
}

// The same three calls go through both formats: CSV is checked on the plain file and JSON lines on
// the one with recordings.
TEST(RoundTripTest, ScriptedCallsAreExportedFieldForField) {
  const Exported plain =
      Export(test::ScriptedFile(OutputMode::kPlain, 3, ThreeCalls()), "Rozmowy.XR6", ExportFormat::kCsv);
  ASSERT_EQ(plain.read.end, ReadEnd::kValid);
  // Plain entries lie 512 bytes apart, at 0, 512 and 1024. Codes and numbers keep their leading
  // zeros, and a code the call lacks is an empty field, not a zero.
  EXPECT_EQ(plain.text,
            "file,entry,offset,kind,timestamp,code2,code3,number,opt_code4,odd_code4,value480,value999,value999_copy,"
            "odd_digit,recording_length\n"
            "Rozmowy.XR6,1,0,0,2004-03-07T14:05:00,12,345,19123,,,17,0,0,0,0\n"
            "Rozmowy.XR6,2,512,1,2010-12-28T23:59:00,80,000,0048123456780,7777,0123,479,998,998,9,0\n"
            "Rozmowy.XR6,3,1024,2,2001-01-01T00:00:00,00,000,888888888,,,0,0,0,0,0\n");

  // Call C (kind 2) has no place in the file with recordings. A's recording is
  // 46 + 21445 bytes (clips 1 9 1 2 3), so B begins at 512 + 21491 = 22003;
  // B's is 46 + 56318 (clips 0 0 4 8 1 2 3 4 5 6 7 8 0).
  const Exported with =
      Export(test::ScriptedFile(OutputMode::kWithRecordings, 3, ThreeCalls()), "a \"b\".XA6", ExportFormat::kJsonLines);
  ASSERT_EQ(with.read.end, ReadEnd::kValid);
  // Codes are JSON strings, so "000" and "0123" keep their zeros, while the values and lengths are
  // bare numbers. The quotes in the file name come out escaped.
  EXPECT_EQ(
      with.text,
      "{\"file\":\"a \\\"b\\\".XA6\",\"entry\":1,\"offset\":0,\"kind\":0,\"timestamp\":\"2004-03-07T14:05:00\","
      "\"code2\":\"12\",\"code3\":\"345\",\"number\":\"19123\",\"opt_code4\":\"\",\"odd_code4\":\"\","
      "\"value480\":17,\"value999\":0,\"value999_copy\":0,\"odd_digit\":0,\"recording_length\":21491}\n"
      "{\"file\":\"a \\\"b\\\".XA6\",\"entry\":2,\"offset\":22003,\"kind\":1,\"timestamp\":\"2010-12-28T23:59:00\","
      "\"code2\":\"80\",\"code3\":\"000\",\"number\":\"0048123456780\",\"opt_code4\":\"7777\",\"odd_code4\":\"0123\","
      "\"value480\":479,\"value999\":998,\"value999_copy\":998,\"odd_digit\":9,\"recording_length\":56364}\n");

  // 21445 + 56318 = 77763 samples, 9.720 s; the longest 56318, 7.040 s.
  EXPECT_EQ(DescribeSummary(with.read.format, with.summary),
            "  format: file with recordings (like Rozmowy.XA6)\n"
            "  entries: 2\n"
            "  kinds: 0: 1, 1: 1, 2: 0, 3: 0\n"
            "  numbers: 9 digits: 0, 13 digits (00...): 1, 5 digits (19...): 1\n"
            "  dates: from 2004-03-07T14:05:00 to 2010-12-28T23:59:00\n"
            "  recordings: 9.720 s in all, the longest 7.040 s\n");
}

// A comma or quote in the name would upset the columns, so the field is quoted and each quote
// inside it doubled. The search text begins with the newline that ends the header, which ties the
// name to the start of the first entry's line.
TEST(RoundTripTest, CsvFileNamesAreQuotedWhenTheyMustBe) {
  const Bytes bytes = test::ScriptedFile(OutputMode::kPlain, 1, ThreeCalls());
  const Exported csv = Export(bytes, "dni, \"stare\".XR6", ExportFormat::kCsv);
  EXPECT_NE(csv.text.find("\n\"dni, \"\"stare\"\".XR6\",1,0,0,"), std::string::npos) << csv.text;
}

// Splits at every comma and knows nothing of quoting, which is enough for the bare file name "f"
// used below.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  // getline yields nothing after a final comma: "a," gives just "a", so the empty last field is
  // added by hand.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// The export of whole runs against the records the same seed makes.
TEST(RoundTripTest, GeneratedFilesAreValidAndExportWhatTheGeneratorMade) {
  for (const OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    for (const std::uint32_t seed : {1u, 20260215u}) {
      constexpr int kCalls = 400;
      const Exported result = Export(test::GeneratedFile(mode, kCalls, seed), "f", ExportFormat::kCsv);
      ASSERT_EQ(result.read.end, ReadEnd::kValid)
          << seed << ": " << result.read.violation.value_or(Violation{}).message;
      EXPECT_EQ(result.read.format, mode);

      std::vector<CallRecord> made;
      // A second source with the same seed repeats the generator's draws, so the records match as
      // long as both use them in the same order.
      Mt19937Source random(seed);
      for (int i = 0; i < kCalls; ++i) {
        CallRecord record;
        // Every call is made, even one that is then dropped for having no recording: its draws are
        // used up either way, and skipping them would shift all later calls.
        SynthesizeCall(random, record);
        if (mode == OutputMode::kPlain) {
          made.push_back(record);
        } else if (HasRecording(record.kind())) {
          record.set_recording_length(RecordingLength(record.number()));
          made.push_back(record);
        }
      }
      // The counts must agree before lines and records are paired by index below.
      ASSERT_EQ(result.read.entries, made.size());

      std::stringstream lines(result.text);
      std::string line;
      std::getline(lines, line);  // the header
      std::uint64_t offset = 0;
      for (std::size_t i = 0; i < made.size(); ++i) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::vector<std::string> f = Split(line);
        ASSERT_EQ(f.size(), 15u) << line;
        const CallRecord& r = made[i];
        EXPECT_EQ(f[1], std::to_string(i + 1));
        EXPECT_EQ(f[2], std::to_string(offset));
        EXPECT_EQ(f[3], std::to_string(KindNumber(r.kind())));
        int year, month, day, hour, minute;
        ASSERT_EQ(std::sscanf(f[4].c_str(), "%4d-%2d-%2dT%2d:%2d:00", &year, &month, &day, &hour, &minute), 5);
        // The printed time is turned back into an OLE date and must equal the record's own value
        // exactly, with no tolerance.
        EXPECT_EQ(OleTimestamp({year, month, day}, hour, minute), r.timestamp()) << line;
        EXPECT_EQ(f[5], r.text(layout::kCode2));
        EXPECT_EQ(f[6], r.text(layout::kCode3));
        EXPECT_EQ(f[7], r.number());
        EXPECT_EQ(f[8], r.text(layout::kOptCode4));
        EXPECT_EQ(f[9], r.text(layout::kOddCode4));
        EXPECT_EQ(f[10], std::to_string(r.u16(layout::kValue480)));
        EXPECT_EQ(f[11], std::to_string(r.u16(layout::kValue999)));
        EXPECT_EQ(f[12], std::to_string(r.u16(layout::kValue999Copy)));
        EXPECT_EQ(f[13], std::to_string(r.u8(layout::kOddDigit)));
        EXPECT_EQ(f[14], std::to_string(r.recording_length()));
        // The recording length already counts the 46 bytes that come with the samples, so only the
        // 512-byte record is added. After a call like A the next offset is 512 + 21491 = 22003.
        offset += 512 + r.recording_length();
      }
      EXPECT_FALSE(std::getline(lines, line)) << "one line per entry";

      // Counted from the remade records, apart from the collector. In the format with recordings,
      // the kinds that were dropped stay at 0 here and must be 0 in the summary too.
      std::uint64_t by_kind[4] = {};
      for (const CallRecord& r : made) ++by_kind[KindNumber(r.kind())];
      for (int k = 0; k < 4; ++k) EXPECT_EQ(result.summary.by_kind[k], by_kind[k]) << "kind " << k;
    }
  }
}

}  // namespace
}  // namespace kolvento
