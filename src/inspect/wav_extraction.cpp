#include "inspect/wav_extraction.h"

#include <algorithm>
#include <cstdio>

#include "callfile/alaw.h"
#include "callfile/record_layout.h"
#include "callfile/recording_format.h"
#include "platform/replacement.h"

namespace kolvento {

static_assert(kSmallestEntryWithRecording == layout::kRecordSize + kRecordingHeaderSize +
                                                 *std::min_element(kDigitClipLengths.begin(), kDigitClipLengths.end()));

int EntryNumberPlaces(std::optional<std::uint64_t> input_size) {
  if (!input_size) return kEntryNumberPlacesOfAPipe;
  int places = 1;
  for (std::uint64_t entries = *input_size / kSmallestEntryWithRecording; entries >= 10; entries /= 10) ++places;
  return std::max(places, kEntryNumberPlaces);
}

std::string ExtractedWavName(std::uint64_t entry, std::string_view number, int places) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%0*llu_", places, static_cast<unsigned long long>(entry));
  return prefix + std::string(number) + ".wav";
}

WavExtraction::WavExtraction(FileSystem& file_system, std::string directory, WavEncoding encoding)
    : file_system_(file_system), directory_(std::move(directory)), encoding_(encoding) {}

WavExtraction::~WavExtraction() { OnEntryAbandoned(); }

Status WavExtraction::OnRecord(const Entry& entry) {
  // A plain file has no recordings; its entries pass by.
  if (entry.record.recording_length() == 0) return Status::Ok();
  std::string path = directory_;
  if (!path.empty() && path.back() != '/') path += '/';
  path += ExtractedWavName(entry.index, entry.record.number(), entry_places_);
  CreatedFile created = CreateReplacement(file_system_, path);
  if (!created.file) return created.status;
  file_ = std::move(created.file);
  sample_bytes_ = entry.sample_bytes;
  header_written_ = false;
  return Status::Ok();
}

Status WavExtraction::OnRecordingBytes(std::span<const std::uint8_t> bytes) {
  if (!file_) return Status::Ok();
  if (!header_written_) {
    header_written_ = true;
    if (bytes.size() != kRecordingHeaderSize) {
      return DiscardOnFailure(Status::Error("the WAV header must come in one piece"));
    }
    if (encoding_ == WavEncoding::kPcm16) return DiscardOnFailure(file_->Write(PcmWavHeader(sample_bytes_)));
    // The walker handed on only a header it found to be RecordingHeader(sample_bytes_).
    return DiscardOnFailure(file_->Write(StandaloneRecordingHeader(sample_bytes_)));
  }
  if (encoding_ == WavEncoding::kPcm16) {
    decoded_.resize(bytes.size() * pcm_wav_layout::kBytesPerSample);
    DecodeALawToPcm(bytes, decoded_);
    return DiscardOnFailure(file_->Write(decoded_));
  }
  return DiscardOnFailure(file_->Write(bytes));
}

Status WavExtraction::OnEntry(const Entry& /*entry*/) {
  if (!file_) return Status::Ok();
  if (encoding_ == WavEncoding::kALaw && sample_bytes_ % 2 == 1) {
    static constexpr std::uint8_t kPad[1] = {0};
    if (Status status = DiscardOnFailure(file_->Write(kPad)); !status.ok()) return status;
  }
  // A failed close may have lost data: the file is not whole, so it goes.
  if (Status status = DiscardOnFailure(file_->Close()); !status.ok()) return status;
  file_.reset();
  ++files_written_;
  return Status::Ok();
}

void WavExtraction::OnEntryAbandoned() {
  if (!file_) return;
  file_->Discard();
  file_.reset();
}

Status WavExtraction::DiscardOnFailure(Status status) {
  if (!status.ok()) OnEntryAbandoned();
  return status;
}

}  // namespace kolvento
