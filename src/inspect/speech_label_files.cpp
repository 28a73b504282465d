#include "inspect/speech_label_files.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "inspect/speech_labels.h"
#include "platform/replacement.h"

namespace kolvento {
namespace {

// About a hundred manifest lines a write.
constexpr std::size_t kFlushThreshold = std::size_t{64} * 1024;

std::string PathIn(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

Status WriteOut(OutputFile& file, std::string& buffer) {
  if (buffer.empty()) return Status::Ok();
  Status status = file.Write(std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size()));
  buffer.clear();
  return status;
}

}  // namespace

SpeechLabelFiles::SpeechLabelFiles(FileSystem& file_system, std::string directory, std::string audio_directory)
    : file_system_(file_system), directory_(std::move(directory)), audio_directory_(std::move(audio_directory)) {}

SpeechLabelFiles::~SpeechLabelFiles() { Discard(); }

std::string_view SpeechLabelFiles::NameOf(std::size_t file) {
  switch (file) {
    case kManifest:
      return kManifestName;
    case kAlignment:
      return kAlignmentName;
    default:
      return kKaldiDataNames[file - kWavScp];
  }
}

std::string SpeechLabelFiles::ManifestPath() const { return PathIn(directory_, kManifestName); }
std::string SpeechLabelFiles::AlignmentPath() const { return PathIn(directory_, kAlignmentName); }

Status SpeechLabelFiles::Start() {
  for (std::size_t file = 0; file < kLabelFileCount; ++file) {
    CreatedFile created = CreateReplacement(file_system_, PathIn(directory_, NameOf(file)));
    if (!created.file) {
      Discard();
      return created.status;
    }
    outputs_[file].file = std::move(created.file);
  }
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
    if (output.buffer.size() >= kFlushThreshold) return Flush();
  }
  return Status::Ok();
}

Status SpeechLabelFiles::Flush() {
  Status status = Status::Ok();
  for (Output& output : outputs_) {
    status = WriteOut(*output.file, output.buffer);
    if (!status.ok()) break;
  }
  if (!status.ok()) {
    failure_ = status;
    Discard();
  }
  return status;
}

Status SpeechLabelFiles::Finish() {
  if (!failure_.ok()) return failure_;
  if (!started_) return Status::Error("the label files were not started");
  Status status = Flush();
  for (std::size_t file = kManifest + 1; file < kLabelFileCount && status.ok(); ++file) {
    status = outputs_[file].file->Close();
  }
  if (status.ok()) status = outputs_[kManifest].file->Close();
  if (!status.ok()) Discard();
  for (Output& output : outputs_) output.file.reset();
  started_ = false;
  return status;
}

void SpeechLabelFiles::Discard() {
  for (Output& output : outputs_) {
    if (output.file) output.file->Discard();
    output.file.reset();
    output.buffer.clear();
  }
  started_ = false;
}

}  // namespace kolvento
