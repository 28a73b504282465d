/*
 * Sizes a recording from the digits of the number before writing any byte, because the record goes
 * first and has to carry that length.
 */
#include "callfile/call_entry.h"

#include <span>

#include "callfile/digit_clip_bank.h"
#include "callfile/recording_format.h"

namespace kolvento {
namespace {

void Append(std::vector<std::uint8_t>& entry, std::span<const std::uint8_t> bytes) {
  entry.insert(entry.end(), bytes.begin(), bytes.end());
}

}  // namespace

void AppendCallEntry(CallRecord& record, OutputMode mode, std::vector<std::uint8_t>& entry) {
  if (mode == OutputMode::kPlain) {
    Append(entry, record.bytes());
    return;
  }
  if (!HasRecording(record.kind())) return;
  const std::string_view number = record.number();
  const std::uint32_t data_length = RecordingDataLength(number);
  // Must come before the record is appended, or the entry would hold the old length; "19123" gives
  // 46 + 21445 = 21491.
  record.set_recording_length(static_cast<std::uint32_t>(kRecordingHeaderSize) + data_length);
  Append(entry, record.bytes());
  Append(entry, RecordingHeader(data_length));
  for (const char c : number) Append(entry, DigitClip(c - '0'));  // not a digit: an empty clip, not voiced
}

}  // namespace kolvento
