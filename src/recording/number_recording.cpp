#include "recording/number_recording.h"

#include <span>

#include "recording/digit_clip_bank.h"

namespace kolvento {
namespace {

// The header goes to the file in the pieces the format was defined by: the
// RIFF preamble with the size of the format block, the format block, and
// the data chunk's header.
constexpr std::size_t kPreambleSize = 20;
constexpr std::size_t kFormatBlockSize = 18;
constexpr std::size_t kDataChunkHeaderSize = 8;
static_assert(kPreambleSize + kFormatBlockSize + kDataChunkHeaderSize == kRecordingHeaderSize);

constexpr std::uint16_t kFormatALaw = 6;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint32_t kSampleRate = 8000;
constexpr std::uint16_t kBytesPerSample = 1;

class HeaderBuilder {
 public:
  explicit HeaderBuilder(RecordingHeaderBytes& bytes) : bytes_(bytes) {}

  void Tag(const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) bytes_[at_++] = static_cast<std::uint8_t>(tag[i]);
  }
  void U16(std::uint16_t value) {
    for (int i = 0; i < 2; ++i) bytes_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  void U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  std::size_t size() const { return at_; }

 private:
  RecordingHeaderBytes& bytes_;
  std::size_t at_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::uint32_t RecordingDataLength(std::string_view number) {
  std::uint32_t length = 0;
  for (char c : number) {
    if (IsDigit(c)) length += static_cast<std::uint32_t>(DigitClipLength(c - '0'));
  }
  return length;
}

std::uint32_t RecordingLength(std::string_view number) {
  return static_cast<std::uint32_t>(kRecordingHeaderSize) + RecordingDataLength(number);
}

RecordingHeaderBytes RecordingHeader(std::uint32_t data_length) {
  RecordingHeaderBytes bytes{};
  HeaderBuilder header(bytes);
  const auto total = static_cast<std::uint32_t>(kRecordingHeaderSize) + data_length;

  header.Tag("RIFF");
  header.U32(total - 8);  // everything after the RIFF chunk's own header
  header.Tag("WAVE");
  header.Tag("fmt ");
  header.U32(kFormatBlockSize);

  header.U16(kFormatALaw);
  header.U16(kChannels);
  header.U32(kSampleRate);
  header.U32(kSampleRate * kChannels * kBytesPerSample);  // bytes per second
  header.U16(kChannels * kBytesPerSample);                // block align
  header.U16(8 * kBytesPerSample);                        // bits per sample
  header.U16(0);                                          // no extra format bytes

  header.Tag("data");
  header.U32(data_length);
  return bytes;
}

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
  for (char c : number) {
    if (!IsDigit(c)) continue;
    if (Status s = file.Write(DigitClip(c - '0')); !s.ok()) return s;
  }
  return Status::Ok();
}

}  // namespace kolvento
