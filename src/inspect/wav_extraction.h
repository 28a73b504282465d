#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "callfile/call_file_reader.h"
#include "callfile/recording_format.h"
#include "platform/file_system.h"
#include "platform/output_file.h"

namespace kolvento {

// The fewest bytes an entry with a recording takes: its record, the WAV
// header and the shortest clip, of a one-digit number.
inline constexpr std::uint64_t kSmallestEntryWithRecording = 3466;
// The places of the entry number in a name when they are not worked out from
// the input: the names' width from the start, enough for 99,999 entries.
inline constexpr int kEntryNumberPlaces = 5;
// The same for an input whose size is unknown (a pipe): enough for any count
// the generator makes.
inline constexpr int kEntryNumberPlacesOfAPipe = 10;

// The places of the entry number in the names of an input's recordings: as
// many as the input's entries can need (its size / 3466 has that many
// digits), so that every name has the same width and a byte-wise sort puts
// them in file order; never fewer than kEntryNumberPlaces, so that names of
// a file that fits are what they always were.
int EntryNumberPlaces(std::optional<std::uint64_t> input_size);

// "00042_123456789.wav": the entry's place in the file, zero-padded to
// `places`, and the number the recording voices.
std::string ExtractedWavName(std::uint64_t entry, std::string_view number, int places = kEntryNumberPlaces);

// Writes each recording of a file with recordings as a standalone .wav in
// `directory`. The reader gives only whole, sound entries, and a file whose
// writing fails is removed, so every file left behind is whole.
class WavExtraction {
 public:
  // `file_system` must outlive the extraction.
  WavExtraction(FileSystem& file_system, std::string directory, WavEncoding encoding = WavEncoding::kALaw);
  WavExtraction(const WavExtraction&) = delete;
  WavExtraction& operator=(const WavExtraction&) = delete;

  // Writes the entry's recording to a file of its own; an entry of a plain
  // file has none.
  Status Add(const CallFileEntry& entry);

  // The places of the entry number in the names, EntryNumberPlaces() of the
  // input; set before the first entry.
  void SetEntryPlaces(int places) { entry_places_ = places; }

  std::uint64_t files_written() const { return files_written_; }

 private:
  Status Write(OutputFile& file, const CallFileEntry& entry);

  FileSystem& file_system_;
  std::string directory_;
  WavEncoding encoding_;
  int entry_places_ = kEntryNumberPlaces;
  std::uint64_t files_written_ = 0;
  std::vector<std::uint8_t> decoded_;  // a piece of samples as PCM
};

}  // namespace kolvento
