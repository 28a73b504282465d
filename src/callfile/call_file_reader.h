#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "callfile/call_record.h"
#include "callfile/chunked_reader.h"
#include "callfile/content_rules.h"
#include "callfile/output_mode.h"
#include "callfile/record_check.h"
#include "callfile/recording_format.h"
#include "callfile/timestamp_check.h"
#include "callfile/violation.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace kolvento {

// The fields of one entry of a call file: a record and, in the file with
// recordings, the recording that follows it.
struct Entry {
  std::uint64_t index = 0;   // its place among the file's entries, from 1
  std::uint64_t offset = 0;  // of its record
  CallRecord record;
  CallTime time{};
  std::uint32_t sample_bytes = 0;  // of its recording; 0 in the plain file
};

// An entry as the reader gives it: its fields, and its bytes as the file
// holds them, every one of them checked.
struct CallFileEntry : Entry {
  // The record's 512 bytes, then in the file with recordings its recording.
  // Valid until the reader's next Next().
  std::span<const std::uint8_t> bytes;

  std::span<const std::uint8_t> record_bytes() const { return bytes.first(layout::kRecordSize); }
  // The WAV header, then the samples; empty in the plain file.
  std::span<const std::uint8_t> recording() const { return bytes.subspan(layout::kRecordSize); }
  std::span<const std::uint8_t> samples() const {
    return recording().empty() ? recording() : recording().subspan(kRecordingHeaderSize);
  }
};

enum class ReadEnd {
  kValid,      // every entry so far is sound; at the end, up to the end of the file
  kViolation,  // the file breaks a rule: see violation
  kReadFailed  // the file could not be read to its end: see failure
};

// How the reading of a file went, so far or to its end.
struct ReadOutcome {
  ReadEnd end = ReadEnd::kValid;
  // Told apart by the first record: its recording_length is 0 only in the
  // plain file. An empty file can only be a file with recordings, of a run
  // whose calls were all of kinds 2 and 3.
  OutputMode format = OutputMode::kWithRecordings;
  // False only when the file ends inside its first record, before its
  // content could say which format it is (and before the first Next()).
  bool format_known = false;
  std::uint64_t entries = 0;  // whole, sound entries given so far
  std::optional<Violation> violation;
  Status failure = Status::Ok();
};

// The format a file whose first record is `first` is read as: its
// recording_length is 0 only in the plain file.
inline OutputMode FormatOfFirstRecord(const CallRecord& first) {
  return first.recording_length() == 0 ? OutputMode::kPlain : OutputMode::kWithRecordings;
}

// The largest entry a sound file can hold: a record and the recording of a
// number that fills its field with the longest clip. The checked
// recording_length never exceeds it, so an entry is gathered in this much.
inline constexpr std::size_t kMaxEntrySize =
    layout::kRecordSize + kRecordingHeaderSize +
    layout::kNumber.capacity * *std::max_element(kDigitClipLengths.begin(), kDigitClipLengths.end());

// Reads a call file from front to back in bounded memory, works out which of
// the two formats it is, and checks every promise of that format, one entry
// at a time:
//
//   CallFileReader reader(input);
//   while (const CallFileEntry* entry = reader.Next()) Use(*entry);
//   if (reader.outcome().end != ReadEnd::kValid) ...
//
// Stops at the first broken rule. `rules`, when given, put a scenario's
// promises in place of the default law's; they and `input` must outlive the
// reader.
class CallFileReader {
 public:
  explicit CallFileReader(InputFile& input, ContentRules* rules = nullptr);
  CallFileReader(const CallFileReader&) = delete;
  CallFileReader& operator=(const CallFileReader&) = delete;

  // The next entry, whole and sound, valid until the next call; none at the
  // end of the file, at the first broken rule or read failure (outcome()
  // says which), and on every call after.
  const CallFileEntry* Next();

  const ReadOutcome& outcome() const { return outcome_; }

 private:
  const CallFileEntry* End();
  std::span<std::uint8_t> Gathered();
  bool ReadRecord();
  bool CheckEntryRecord();
  void TakeSoundImage();
  bool ReadRecording();
  bool CheckRecording(std::span<const std::uint8_t> recording, std::size_t expected);
  std::string IncompleteRecordMessage(std::size_t got) const;
  bool Violate(Rule rule, std::uint64_t offset, std::string message);
  bool ReadFailed();

  ChunkedReader reader_;
  ContentRules* rules_;
  ReadOutcome outcome_;
  bool done_ = false;
  CallFileEntry entry_;
  // An entry that does not lie whole in the reader's chunk, gathered; of
  // kMaxEntrySize, made at the first such entry.
  std::unique_ptr<std::uint8_t[]> gathered_;
  // The record being checked: in the reader's chunk, or gathered.
  std::span<const std::uint8_t, layout::kRecordSize> image_{entry_.record.bytes()};
  bool image_gathered_ = false;
};

}  // namespace kolvento
