#include "callfile/call_file_walker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "callfile/chunked_reader.h"
#include "callfile/digit_clip_bank.h"
#include "callfile/recording_format.h"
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

class Walk {
 public:
  Walk(InputFile& input, EntryVisitor& visitor, ContentRules* rules)
      : reader_(input), visitor_(visitor), rules_(rules) {}

  WalkResult Run() {
    for (;;) {
      entry_.index = result_.entries + 1;
      entry_.offset = reader_.offset();
      if (!ReadRecord()) break;
      if (!CheckEntryRecord()) break;
      const bool whole = Handed(visitor_.OnRecord(entry_)) &&
                         (result_.format == OutputMode::kPlain || WalkRecording()) && Handed(visitor_.OnEntry(entry_));
      if (!whole) {
        visitor_.OnEntryAbandoned();
        break;
      }
      ++result_.entries;
    }
    result_.format_known = format_known_;
    return std::move(result_);
  }

 private:
  // False at the end of the file or when the record is cut short.
  bool ReadRecord() {
    // Nearly every record lies whole in the reader's chunk, and is checked
    // where it lies; only one that straddles two chunks is gathered first.
    std::span<const std::uint8_t> image = reader_.Next(layout::kRecordSize);
    if (image.size() < layout::kRecordSize) {
      std::copy(image.begin(), image.end(), gathered_.begin());
      const std::size_t got = image.size() + reader_.ReadInto(std::span(gathered_).subspan(image.size()));
      image = std::span(gathered_).first(got);
    }
    const std::size_t got = image.size();
    if (!reader_.status().ok()) return ReadFailed();
    if (got == 0) {
      // An empty file can only be a file with recordings (the default).
      format_known_ = true;
      return false;
    }
    if (got < layout::kRecordSize) {
      Violate(Rule::kIncompleteRecord, reader_.offset(), IncompleteRecordMessage(got));
      return false;
    }
    image_ = image.first<layout::kRecordSize>();
    if (!format_known_) {
      result_.format = FormatOfFirstRecord(CallRecord(image_));
      format_known_ = true;
    }
    return true;
  }

  std::string IncompleteRecordMessage(std::size_t got) const {
    const std::size_t whole = layout::kRecordSize;
    if (!format_known_) {
      return FormatMessage(Tr("the file ends inside its first record (%zu of %zu bytes)"), got, whole);
    }
    if (result_.format == OutputMode::kPlain) {
      return FormatMessage(Tr("the file size is not a multiple of %zu: the last record has %zu of %zu bytes"), whole,
                           got, whole);
    }
    return FormatMessage(Tr("the file ends inside a record (%zu of %zu bytes)"), got, whole);
  }

  bool CheckEntryRecord() {
    // The image is checked where it lies in the chunk, and copied to the
    // entry after: the check's loads are the first to touch its bytes, and
    // the copy finds them at hand.
    const std::optional<CallTime> sound_time =
        rules_ != nullptr ? SoundRecordTime(image_, result_.format, *rules_) : SoundRecordTime(image_, result_.format);
    if (sound_time) {
      entry_.time = *sound_time;
      TakeSoundImage();
    } else {
      entry_.record = CallRecord(image_);
      // Only a broken record comes here, to be told what is wrong with it.
      RecordVerdict verdict = CheckRecord(entry_.record, result_.format, entry_.offset, entry_.index, rules_);
      if (verdict.violation) {
        result_.end = WalkEnd::kViolation;
        result_.violation = std::move(verdict.violation);
        return false;
      }
      entry_.time = *verdict.time;
    }
    entry_.sample_bytes = result_.format == OutputMode::kWithRecordings
                              ? entry_.record.recording_length() - static_cast<std::uint32_t>(kRecordingHeaderSize)
                              : 0;
    if (rules_ != nullptr) {
      if (std::optional<Violation> violation = rules_->CheckNext(entry_)) {
        result_.end = WalkEnd::kViolation;
        result_.violation = std::move(violation);
        return false;
      }
    }
    return true;
  }

  // A sound image's reserved bytes are all zero, and so are those of the
  // entry's record: it was made zero, and has since held only sound records
  // (a broken one ends the walk). So only the fields are copied, a quarter of
  // the record: the bytes from kind to odd_digit, and recording_length.
  void TakeSoundImage() {
    constexpr std::size_t kFieldsBegin = layout::kKind;
    constexpr std::size_t kFieldsEnd = layout::kOddDigit + 1;
    constexpr std::size_t kLengthSize = 4;
    entry_.record.set_bytes(kFieldsBegin, image_.subspan<kFieldsBegin, kFieldsEnd - kFieldsBegin>());
    entry_.record.set_bytes(layout::kRecordingLength, image_.subspan<layout::kRecordingLength, kLengthSize>());
  }

  // The record has been checked, so recording_length is exactly the header
  // plus the clips of the number's digits; nothing here can run away with a
  // length the file made up.
  bool WalkRecording() {
    const RecordingHeaderBytes expected = RecordingHeader(entry_.sample_bytes);
    RecordingHeaderBytes header;
    const std::uint64_t header_offset = reader_.offset();
    const std::size_t got = reader_.ReadInto(header);
    if (!reader_.status().ok()) return ReadFailed();
    if (got < header.size()) return RecordingCut();
    const auto [found, wanted] = std::mismatch(header.begin(), header.end(), expected.begin());
    if (found != header.end()) {
      const auto at = static_cast<std::size_t>(found - header.begin());
      Violate(Rule::kRecordingHeader, header_offset + at,
              FormatMessage(Tr("the recording's WAV header: field %s has the byte %s instead of %s"),
                            Tr(HeaderFieldAt(at)), Hex(*found).c_str(), Hex(*wanted).c_str()));
      return false;
    }
    if (!Handed(visitor_.OnRecordingBytes(header))) return false;

    for (const char digit : entry_.record.number()) {
      const std::span<const std::uint8_t> clip = DigitClip(digit - '0');
      std::size_t done = 0;
      while (done < clip.size()) {
        const std::uint64_t chunk_offset = reader_.offset();
        const std::span<const std::uint8_t> chunk = reader_.Next(clip.size() - done);
        if (chunk.empty()) return reader_.status().ok() ? RecordingCut() : ReadFailed();
        const auto clip_part = clip.subspan(done, chunk.size());
        // memcmp first: the samples are nearly all of a file's bytes, and
        // this is the one loop over each of them.
        if (std::memcmp(chunk.data(), clip_part.data(), chunk.size()) != 0) {
          const auto [found_sample, wanted_sample] = std::mismatch(chunk.begin(), chunk.end(), clip_part.begin());
          const auto at = static_cast<std::size_t>(found_sample - chunk.begin());
          Violate(Rule::kRecordingSamples, chunk_offset + at,
                  FormatMessage(Tr("sample %zu of %zu of the recording of digit %c has the byte %s instead of %s"),
                                done + at + 1, clip.size(), digit, Hex(*found_sample).c_str(),
                                Hex(*wanted_sample).c_str()));
          return false;
        }
        if (!Handed(visitor_.OnRecordingBytes(chunk))) return false;
        done += chunk.size();
      }
    }
    return true;
  }

  bool RecordingCut() {
    const std::uint64_t end = entry_.offset + layout::kRecordSize + entry_.record.recording_length();
    Violate(Rule::kIncompleteRecording, reader_.offset(),
            FormatMessage(Tr("the file ends inside a recording: %s of its %u bytes are missing"),
                          std::to_string(end - reader_.offset()).c_str(), entry_.record.recording_length()));
    return false;
  }

  void Violate(Rule rule, std::uint64_t offset, std::string message) {
    result_.end = WalkEnd::kViolation;
    result_.violation = Violation{rule, entry_.index, offset, std::move(message)};
  }

  bool ReadFailed() {
    result_.end = WalkEnd::kReadFailed;
    result_.failure = reader_.status();
    return false;
  }

  bool Handed(Status status) {
    if (status.ok()) return true;
    result_.end = WalkEnd::kVisitorFailed;
    result_.failure = std::move(status);
    return false;
  }

  ChunkedReader reader_;
  // The record being checked: in the reader's chunk, or gathered from two.
  std::array<std::uint8_t, layout::kRecordSize> gathered_{};
  std::span<const std::uint8_t, layout::kRecordSize> image_{gathered_};
  EntryVisitor& visitor_;
  ContentRules* rules_;
  WalkResult result_;
  bool format_known_ = false;
  Entry entry_;
};

}  // namespace

WalkResult WalkCallFile(InputFile& input, EntryVisitor& visitor, ContentRules* rules) {
  return Walk(input, visitor, rules).Run();
}

}  // namespace kolvento
