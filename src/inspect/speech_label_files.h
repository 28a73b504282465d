#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "callfile/call_file_reader.h"
#include "inspect/wav_extraction.h"
#include "platform/output_transaction.h"

namespace kolvento {

// The label files written beside the extracted recordings.
inline constexpr std::string_view kManifestName = "manifest.jsonl";
inline constexpr std::string_view kAlignmentName = "alignment.ctm";
// A Kaldi data directory's files, which Kaldi, ESPnet and lhotse read.
inline constexpr std::array<std::string_view, 4> kKaldiDataNames = {"wav.scp", "text", "utt2spk", "spk2utt"};

// Writes "manifest.jsonl" (a line per recording: file, duration, transcript,
// word timings), "alignment.ctm" (a line per word) and a Kaldi data
// directory's "wav.scp", "text", "utt2spk" and "spk2utt" (a line per
// recording) in the extraction's directory, for the recordings the extraction
// leaves whole. They are outputs of the program's transaction, inside the
// directory the extraction builds, and are published with it at the commit,
// so an interrupted extraction never leaves a partial one behind.
//
// Kaldi wants its files sorted byte-wise (LC_ALL=C sort) by utterance id.
// The ids are the recordings' names, which sort in file order
// (EntryNumberPlaces), so the lines are written as the entries come, and
// none is held for a sort: any count fits in the same memory.
//
// Give it an entry once the WavExtraction has taken it, and only then: so it
// labels only a recording whose file is whole.
class SpeechLabelFiles {
 public:
  // `outputs` and `directory`, one of its directories, must outlive the label
  // files. `audio_directory` goes before each recording's name in
  // manifest.jsonl and wav.scp: empty for names relative to the directory,
  // else the directory's final path with a '/'.
  SpeechLabelFiles(OutputTransaction& outputs, const DirectoryOutput& directory, std::string audio_directory = {});
  SpeechLabelFiles(const SpeechLabelFiles&) = delete;
  SpeechLabelFiles& operator=(const SpeechLabelFiles&) = delete;

  // The places of the entry number in the recordings' names, as the
  // WavExtraction's; set before the first entry.
  void SetEntryPlaces(int places) { entry_places_ = places; }

  // Opens the files in the transaction.
  Status Start();
  // Adds the lines of an entry with a recording; an entry of a plain file has
  // none.
  Status Add(const Entry& entry);
  // Writes what is still buffered, for the commit to publish.
  Status Finish();

 private:
  // In the order they are written.
  enum LabelFile : std::size_t { kManifest, kAlignment, kWavScp, kText, kUtt2Spk, kSpk2Utt, kLabelFileCount };
  struct Output {
    OutputFile* file = nullptr;  // the transaction's
    std::string buffer;
  };

  static std::string_view NameOf(std::size_t file);
  Status Flush();

  OutputTransaction& transaction_;
  const DirectoryOutput& directory_;
  std::string audio_directory_;
  int entry_places_ = kEntryNumberPlaces;
  std::array<Output, kLabelFileCount> outputs_;
  bool started_ = false;
  Status failure_ = Status::Ok();  // the first failed write
};

}  // namespace kolvento
