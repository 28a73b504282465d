#include "recording/number_recording.h"

#include <span>

#include "recording/digit_clip_bank.h"

namespace kolvento {
namespace {

// The header goes to the file in the pieces the format was defined by: the
// RIFF preamble with the size of the format block, the format block, and
// the data chunk's header.
constexpr std::size_t kPreambleSize = recording_layout::kFormatCode.offset;
constexpr std::size_t kFormatBlockSize = recording_layout::kDataTag.offset - kPreambleSize;

}  // namespace

Status WriteCallWithRecording(CallRecord& record, OutputFile& file) {
  if (!HasRecording(record.kind())) return Status::Ok();

  const std::string_view number = record.number();
  const std::uint32_t data_length = RecordingDataLength(number);
  record.set_recording_length(static_cast<std::uint32_t>(kRecordingHeaderSize) + data_length);
  const RecordingHeaderBytes header = RecordingHeader(data_length);
  const std::span<const std::uint8_t> header_bytes(header);

  if (Status s = file.Write(record.bytes()); !s.ok()) return s;
  if (Status s = file.Write(header_bytes.subspan(0, kPreambleSize)); !s.ok()) return s;
  if (Status s = file.Write(header_bytes.subspan(kPreambleSize, kFormatBlockSize)); !s.ok()) return s;
  if (Status s = file.Write(header_bytes.subspan(kPreambleSize + kFormatBlockSize)); !s.ok()) return s;
  for (const char c : number) {
    const std::span<const std::uint8_t> clip = DigitClip(c - '0');
    if (clip.empty()) continue;  // not a digit: not voiced
    if (Status s = file.Write(clip); !s.ok()) return s;
  }
  return Status::Ok();
}

}  // namespace kolvento
