#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "callfile/call_file_walker.h"
#include "callfile/recording_format.h"
#include "platform/file_system.h"

namespace kolvento {

// "00042_123456789.wav": the entry's place in the file, zero-padded so that
// the names sort in file order, and the number the recording voices.
std::string ExtractedWavName(std::uint64_t entry, std::string_view number);

// Writes each recording of a file with recordings as a standalone .wav in
// `directory`, while the walk checks it; a recording the walk finds broken is
// removed, so every file left behind is whole.
class WavExtraction final : public EntryVisitor {
 public:
  // `file_system` must outlive the extraction.
  WavExtraction(FileSystem& file_system, std::string directory, WavEncoding encoding = WavEncoding::kALaw);
  WavExtraction(const WavExtraction&) = delete;
  WavExtraction& operator=(const WavExtraction&) = delete;
  ~WavExtraction() override;

  Status OnRecord(const Entry& entry) override;
  Status OnRecordingBytes(std::span<const std::uint8_t> bytes) override;
  Status OnEntry(const Entry& entry) override;
  void OnEntryAbandoned() override;

  std::uint64_t files_written() const { return files_written_; }

 private:
  Status DiscardOnFailure(Status status);

  FileSystem& file_system_;
  std::string directory_;
  WavEncoding encoding_;
  std::unique_ptr<OutputFile> file_;  // the recording being written, if any
  std::uint32_t sample_bytes_ = 0;
  bool header_written_ = false;
  std::uint64_t files_written_ = 0;
  std::vector<std::uint8_t> decoded_;  // a piece of samples as PCM
};

}  // namespace kolvento
