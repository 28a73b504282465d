/*
 * Turns a call entry that has a recording into a WAV file of its own, as A-law or 16-bit PCM. Add
 * names the file, creates a replacement for it, has Write put in header and samples, then closes
 * it; a failure after creation discards the file and goes back to the caller. The width of the
 * entry number comes from entry_places_, which has to be settled before the first Add, or the
 * names of one run would not sort in file order.
 */
#include "inspect/wav_extraction.h"

#include <algorithm>
#include <cstdio>

#include "callfile/alaw.h"
#include "callfile/record_layout.h"
#include "callfile/recording_format.h"
#include "platform/path_names.h"
#include "platform/replacement.h"

namespace kolvento {

static_assert(kSmallestEntryWithRecording == layout::kRecordSize + kRecordingHeaderSize +
                                                 *std::min_element(kDigitClipLengths.begin(), kDigitClipLengths.end()));

int EntryNumberPlaces(std::optional<std::uint64_t> input_size) {
  if (!input_size) return kEntryNumberPlacesOfAPipe;
  int places = 1;
  // 346,599,999 / 3466 is 99,999, which takes four divisions to reach five places; one byte more
  // gives 100,000 and six.
  for (std::uint64_t entries = *input_size / kSmallestEntryWithRecording; entries >= 10; entries /= 10) ++places;
  return std::max(places, kEntryNumberPlaces);
}

std::string ExtractedWavName(std::uint64_t entry, std::string_view number, int places) {
  // The longest 64-bit number has 20 digits, so with '_' and the terminator it needs 22 bytes;
  // `places` may go up to 30 before the text is cut.
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%0*llu_", places, static_cast<unsigned long long>(entry));
  return prefix + std::string(number) + ".wav";
}

WavExtraction::WavExtraction(FileSystem& file_system, std::string directory, WavEncoding encoding)
    : file_system_(file_system), directory_(std::move(directory)), encoding_(encoding) {}

Status WavExtraction::Add(const CallFileEntry& entry) {
  // A plain file has no recordings; its entries pass by.
  if (entry.recording().empty()) return Status::Ok();
  const std::string path =
      PathInDirectory(directory_, ExtractedWavName(entry.index, entry.record.number(), entry_places_));
  CreatedFile created = CreateReplacement(file_system_, path);
  if (!created.file) return created.status;
  // A failed close may have lost data: the file is not whole, so it goes.
  Status written = Write(*created.file, entry);
  if (written.ok()) written = created.file->Close();
  if (!written.ok()) {
    created.file->Discard();
    return written;
  }
  ++files_written_;
  return Status::Ok();
}

Status WavExtraction::Write(OutputFile& file, const CallFileEntry& entry) {
  const std::span<const std::uint8_t> samples = entry.samples();
  if (encoding_ == WavEncoding::kPcm16) {
    if (Status status = file.Write(PcmWavHeader(entry.sample_bytes)); !status.ok()) return status;
    decoded_.resize(samples.size() * pcm_wav_layout::kBytesPerSample);
    DecodeALawToPcm(samples, decoded_);
    return file.Write(decoded_);
  }
  // The reader gave only a recording whose header is RecordingHeader(sample_bytes).
  if (Status status = file.Write(StandaloneRecordingHeader(entry.sample_bytes)); !status.ok()) return status;
  if (Status status = file.Write(samples); !status.ok()) return status;
  // RIFF chunks are padded to an even length: 21445 samples get one zero byte, which the data size
  // does not count. PCM needs none, at two bytes a sample.
  if (entry.sample_bytes % 2 == 1) {
    static constexpr std::uint8_t kPad[1] = {0};
    return file.Write(kPad);
  }
  return Status::Ok();
}

}  // namespace kolvento
