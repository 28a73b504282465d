#include "callfile/call_file_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "callfile/digit_clip_bank.h"
#include "l10n/messages.h"

namespace kolvento {
namespace {

struct NamedHeaderField {
  recording_layout::HeaderField field;
  const char* name;
};

// The fields of the recording's WAV header, to name the one that is wrong.
constexpr NamedHeaderField kHeaderFieldNames[] = {
    {recording_layout::kRiffTag, N_("mark \"RIFF\"")},
    {recording_layout::kRiffSize, N_("RIFF size (recording length - 8)")},
    {recording_layout::kWaveTag, N_("mark \"WAVE\"")},
    {recording_layout::kFmtTag, N_("mark \"fmt \"")},
    {recording_layout::kFormatBlockSize, N_("format block size (18)")},
    {recording_layout::kFormatCode, N_("format (6, A-law)")},
    {recording_layout::kChannels, N_("channels (1)")},
    {recording_layout::kSampleRate, N_("samples per second (8000)")},
    {recording_layout::kByteRate, N_("bytes per second (8000)")},
    {recording_layout::kBlockAlign, N_("block alignment (1)")},
    {recording_layout::kBitsPerSample, N_("bits per sample (8)")},
    {recording_layout::kExtraFormatSize, N_("size of the extra format information (0)")},
    {recording_layout::kDataTag, N_("mark \"data\"")},
    {recording_layout::kDataSize, N_("data size (recording length - 46)")},
};
static_assert(std::size(kHeaderFieldNames) == recording_layout::kHeaderFields.size());

const char* HeaderFieldAt(std::size_t offset) {
  for (const NamedHeaderField& named : kHeaderFieldNames) {
    if (offset >= named.field.offset && offset < named.field.end()) return named.name;
  }
  return "?";
}

}  // namespace

CallFileReader::CallFileReader(InputFile& input, ContentRules* rules) : reader_(input), rules_(rules) {}

const CallFileEntry* CallFileReader::Next() {
  if (done_) return nullptr;
  entry_.index = outcome_.entries + 1;
  entry_.offset = reader_.offset();
  if (!ReadRecord() || !CheckEntryRecord()) return End();
  if (outcome_.format == OutputMode::kPlain) {
    entry_.bytes = image_;
  } else if (!ReadRecording()) {
    return End();
  }
  ++outcome_.entries;
  return &entry_;
}

const CallFileEntry* CallFileReader::End() {
  done_ = true;
  return nullptr;
}

// False at the end of the file or when the record is cut short.
bool CallFileReader::ReadRecord() {
  // Nearly every record lies whole in the reader's chunk, and is checked
  // where it lies; only one that straddles two chunks is gathered first.
  std::span<const std::uint8_t> image = reader_.Next(layout::kRecordSize);
  image_gathered_ = !image.empty() && image.size() < layout::kRecordSize;
  if (image_gathered_) {
    const std::span<std::uint8_t> gathered = Gathered();
    std::copy(image.begin(), image.end(), gathered.begin());
    const std::size_t got =
        image.size() + reader_.ReadInto(gathered.subspan(image.size(), layout::kRecordSize - image.size()));
    image = gathered.first(got);
  }
  const std::size_t got = image.size();
  if (!reader_.status().ok()) return ReadFailed();
  if (got == 0) {
    // An empty file can only be a file with recordings (the default).
    outcome_.format_known = true;
    return false;
  }
  if (got < layout::kRecordSize) {
    return Violate(Rule::kIncompleteRecord, reader_.offset(), IncompleteRecordMessage(got));
  }
  image_ = image.first<layout::kRecordSize>();
  if (!outcome_.format_known) {
    outcome_.format = FormatOfFirstRecord(CallRecord(image_));
    outcome_.format_known = true;
  }
  return true;
}

std::string CallFileReader::IncompleteRecordMessage(std::size_t got) const {
  const std::size_t whole = layout::kRecordSize;
  if (!outcome_.format_known) {
    return FormatMessage(Tr("the file ends inside its first record (%zu of %zu bytes)"), got, whole);
  }
  if (outcome_.format == OutputMode::kPlain) {
    return FormatMessage(Tr("the file size is not a multiple of %zu: the last record has %zu of %zu bytes"), whole, got,
                         whole);
  }
  return FormatMessage(Tr("the file ends inside a record (%zu of %zu bytes)"), got, whole);
}

bool CallFileReader::CheckEntryRecord() {
  // The image is checked where it lies in the chunk, and copied to the
  // entry after: the check's loads are the first to touch its bytes, and
  // the copy finds them at hand.
  const std::optional<CallTime> sound_time =
      rules_ != nullptr ? SoundRecordTime(image_, outcome_.format, *rules_) : SoundRecordTime(image_, outcome_.format);
  if (sound_time) {
    entry_.time = *sound_time;
    TakeSoundImage();
  } else {
    entry_.record = CallRecord(image_);
    // Only a broken record comes here, to be told what is wrong with it.
    RecordVerdict verdict = CheckRecord(entry_.record, outcome_.format, entry_.offset, entry_.index, rules_);
    if (verdict.violation) {
      outcome_.end = ReadEnd::kViolation;
      outcome_.violation = std::move(verdict.violation);
      return false;
    }
    entry_.time = *verdict.time;
  }
  entry_.sample_bytes = outcome_.format == OutputMode::kWithRecordings
                            ? entry_.record.recording_length() - static_cast<std::uint32_t>(kRecordingHeaderSize)
                            : 0;
  if (rules_ != nullptr) {
    if (std::optional<Violation> violation = rules_->CheckNext(entry_)) {
      outcome_.end = ReadEnd::kViolation;
      outcome_.violation = std::move(violation);
      return false;
    }
  }
  return true;
}

// A sound image's reserved bytes are all zero, and so are those of the
// entry's record: it was made zero, and has since held only sound records
// (a broken one ends the reading). So only the fields are copied, a quarter
// of the record: the bytes from kind to odd_digit, and recording_length.
void CallFileReader::TakeSoundImage() {
  constexpr std::size_t kFieldsBegin = layout::kKind;
  constexpr std::size_t kFieldsEnd = layout::kOddDigit + 1;
  constexpr std::size_t kLengthSize = 4;
  entry_.record.set_bytes(kFieldsBegin, image_.subspan<kFieldsBegin, kFieldsEnd - kFieldsBegin>());
  entry_.record.set_bytes(layout::kRecordingLength, image_.subspan<layout::kRecordingLength, kLengthSize>());
}

// The record has been checked, so recording_length is exactly the header
// plus the clips of the number's digits, at most kMaxEntrySize with the
// record; nothing here can run away with a length the file made up.
bool CallFileReader::ReadRecording() {
  const std::size_t length = entry_.record.recording_length();
  if (!image_gathered_ && reader_.buffered() >= length) {
    // The whole entry lies in the chunk, its recording right after the record.
    const std::span<const std::uint8_t> recording = reader_.Next(length);
    entry_.bytes = std::span(image_.data(), layout::kRecordSize + length);
    return CheckRecording(recording, length);
  }
  const std::span<std::uint8_t> gathered = Gathered();
  if (!image_gathered_) std::copy(image_.begin(), image_.end(), gathered.begin());
  const std::size_t got = reader_.ReadInto(gathered.subspan(layout::kRecordSize, length));
  entry_.bytes = gathered.first(layout::kRecordSize + length);
  return CheckRecording(gathered.subspan(layout::kRecordSize, got), length);
}

std::span<std::uint8_t> CallFileReader::Gathered() {
  // Left unset: only the bytes gathered into it are ever read.
  if (!gathered_) gathered_ = std::make_unique_for_overwrite<std::uint8_t[]>(kMaxEntrySize);
  return {gathered_.get(), kMaxEntrySize};
}

// `recording` is what the file holds of the `expected` bytes, fewer only
// when it ends or fails to be read first: the bytes it has are checked
// before the cut is told, in file order, as a reader going byte by byte
// would find them.
bool CallFileReader::CheckRecording(std::span<const std::uint8_t> recording, std::size_t expected) {
  const std::uint64_t begin = entry_.offset + layout::kRecordSize;
  const auto cut = [&] {
    if (!reader_.status().ok()) return ReadFailed();
    return Violate(
        Rule::kIncompleteRecording, reader_.offset(),
        FormatMessage(Tr("the file ends inside a recording: %s of its %u bytes are missing"),
                      std::to_string(expected - recording.size()).c_str(), entry_.record.recording_length()));
  };
  if (recording.size() < kRecordingHeaderSize) return cut();
  const RecordingHeaderBytes wanted_header = RecordingHeader(entry_.sample_bytes);
  const auto header = recording.first<kRecordingHeaderSize>();
  if (const auto [found, wanted] = std::mismatch(header.begin(), header.end(), wanted_header.begin());
      found != header.end()) {
    const auto at = static_cast<std::size_t>(found - header.begin());
    return Violate(Rule::kRecordingHeader, begin + at,
                   FormatMessage(Tr("the recording's WAV header: field %s has the byte %s instead of %s"),
                                 Tr(HeaderFieldAt(at)), Hex(*found).c_str(), Hex(*wanted).c_str()));
  }
  std::size_t at = kRecordingHeaderSize;
  for (const char digit : entry_.record.number()) {
    const std::span<const std::uint8_t> clip = DigitClip(digit - '0');
    const std::span<const std::uint8_t> samples = recording.subspan(at, std::min(clip.size(), recording.size() - at));
    // memcmp first: the samples are nearly all of a file's bytes, and this
    // is the one loop over each of them.
    if (std::memcmp(samples.data(), clip.data(), samples.size()) != 0) {
      const auto [found, wanted] = std::mismatch(samples.begin(), samples.end(), clip.begin());
      const auto sample = static_cast<std::size_t>(found - samples.begin());
      return Violate(Rule::kRecordingSamples, begin + at + sample,
                     FormatMessage(Tr("sample %zu of %zu of the recording of digit %c has the byte %s instead of %s"),
                                   sample + 1, clip.size(), digit, Hex(*found).c_str(), Hex(*wanted).c_str()));
    }
    at += samples.size();
    if (samples.size() < clip.size()) break;
  }
  if (recording.size() < expected) return cut();
  return true;
}

bool CallFileReader::Violate(Rule rule, std::uint64_t offset, std::string message) {
  outcome_.end = ReadEnd::kViolation;
  outcome_.violation = Violation{rule, entry_.index, offset, std::move(message)};
  return false;
}

bool CallFileReader::ReadFailed() {
  outcome_.end = ReadEnd::kReadFailed;
  outcome_.failure = reader_.status();
  return false;
}

}  // namespace kolvento
