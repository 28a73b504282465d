/*
 * Turns each extracted recording into lines for six label files, gathers them in one buffer per
 * file and writes them to the transaction's outputs. Start opens the outputs, Add appends and now
 * and then flushes, and Finish writes the rest. The first failed write is kept and returned by
 * every later flush.
 */
#include "inspect/speech_label_files.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "inspect/speech_labels.h"

namespace kolvento {
namespace {

// About a hundred manifest lines a write.
constexpr std::size_t kFlushThreshold = std::size_t{64} * 1024;

// The buffer is emptied even when the write fails, so the same bytes are not offered twice.
Status WriteOut(OutputFile& file, std::string& buffer) {
  if (buffer.empty()) return Status::Ok();
  Status status = file.Write(std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size()));
  buffer.clear();
  return status;
}

}  // namespace

SpeechLabelFiles::SpeechLabelFiles(OutputTransaction& outputs, const DirectoryOutput& directory,
                                   std::string audio_directory)
    : transaction_(outputs), directory_(directory), audio_directory_(std::move(audio_directory)) {}

std::string_view SpeechLabelFiles::NameOf(std::size_t file) {
  switch (file) {
    case kManifest:
      return kManifestName;
    case kAlignment:
      return kAlignmentName;
    default:
      // The four Kaldi names follow the order of the enum from kWavScp on, so kSpk2Utt, 5, gives
      // index 5 - 2 = 3.
      return kKaldiDataNames[file - kWavScp];
  }
}

Status SpeechLabelFiles::Start() {
  for (std::size_t file = 0; file < kLabelFileCount; ++file) {
    const TransactionFile opened = transaction_.Open(directory_, std::string(NameOf(file)), OutputContent::kText);
    if (!opened.file) return opened.status;
    outputs_[file].file = opened.file;
  }
  // Set only when all six are open, since Flush uses every file pointer unchecked.
  started_ = true;
  return Status::Ok();
}

Status SpeechLabelFiles::Add(const Entry& entry) {
  if (!started_ || entry.sample_bytes == 0) return Status::Ok();
  const std::string_view number = entry.record.number();
  const std::string wav_name = ExtractedWavName(entry.index, number, entry_places_);
  const std::string audio_filepath = audio_directory_ + wav_name;
  outputs_[kManifest].buffer += ManifestLine(audio_filepath, entry.index, number);
  outputs_[kAlignment].buffer += AlignmentLines(wav_name, number);
  const KaldiDataLines kaldi = KaldiLines(wav_name, audio_filepath, number);
  outputs_[kWavScp].buffer += kaldi.wav_scp;
  outputs_[kText].buffer += kaldi.text;
  outputs_[kUtt2Spk].buffer += kaldi.utt2spk;
  outputs_[kSpk2Utt].buffer += kaldi.spk2utt;
  for (const Output& output : outputs_) {
    // One full buffer flushes all six, which keeps the writes in the enum's order.
    if (output.buffer.size() >= kFlushThreshold) return Flush();
  }
  return Status::Ok();
}

Status SpeechLabelFiles::Flush() {
  if (!failure_.ok()) return failure_;
  Status status = Status::Ok();
  for (Output& output : outputs_) {
    status = WriteOut(*output.file, output.buffer);
    // Later files are left unwritten after a failure.
    if (!status.ok()) break;
  }
  if (!status.ok()) failure_ = status;
  return status;
}

Status SpeechLabelFiles::Finish() {
  if (!failure_.ok()) return failure_;
  if (!started_) return Status::Error("the label files were not started");
  return Flush();
}

}  // namespace kolvento
