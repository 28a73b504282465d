#include "inspect/speech_label_files.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "inspect/speech_labels.h"
#include "inspect/wav_extraction.h"

namespace kolvento {
namespace {

// About a hundred manifest lines; the walk's own reads are 64 KiB too.
constexpr std::size_t kFlushThreshold = std::size_t{64} * 1024;

std::string PathIn(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

Status WriteOut(OutputFile& file, std::string& buffer) {
  Status status = file.Write(std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size()));
  buffer.clear();
  return status;
}

}  // namespace

SpeechLabelFiles::SpeechLabelFiles(FileSystem& file_system, std::string directory)
    : file_system_(file_system), directory_(std::move(directory)) {}

SpeechLabelFiles::~SpeechLabelFiles() { Discard(); }

std::string SpeechLabelFiles::ManifestPath() const { return PathIn(directory_, kManifestName); }
std::string SpeechLabelFiles::AlignmentPath() const { return PathIn(directory_, kAlignmentName); }

Status SpeechLabelFiles::Start() {
  CreatedFile manifest = file_system_.CreateReplacement(ManifestPath());
  if (!manifest.file) return manifest.status;
  CreatedFile alignment = file_system_.CreateReplacement(AlignmentPath());
  if (!alignment.file) {
    manifest.file->Discard();
    return alignment.status;
  }
  manifest_ = std::move(manifest.file);
  alignment_ = std::move(alignment.file);
  return Status::Ok();
}

Status SpeechLabelFiles::OnEntry(const Entry& entry) {
  if (!manifest_ || entry.sample_bytes == 0) return Status::Ok();
  const std::string wav_name = ExtractedWavName(entry.index, entry.record.number());
  manifest_buffer_ += ManifestLine(wav_name, entry.index, entry.record.number());
  alignment_buffer_ += AlignmentLines(wav_name, entry.record.number());
  if (manifest_buffer_.size() < kFlushThreshold && alignment_buffer_.size() < kFlushThreshold) return Status::Ok();
  return Flush();
}

Status SpeechLabelFiles::Flush() {
  Status status = WriteOut(*manifest_, manifest_buffer_);
  if (status.ok()) status = WriteOut(*alignment_, alignment_buffer_);
  if (!status.ok()) {
    failure_ = status;
    Discard();
  }
  return status;
}

Status SpeechLabelFiles::Finish() {
  if (!failure_.ok()) return failure_;
  if (!manifest_) return Status::Error("the label files were not started");
  Status status = Flush();
  if (status.ok()) status = alignment_->Close();
  if (status.ok()) status = manifest_->Close();
  if (!status.ok()) Discard();
  manifest_.reset();
  alignment_.reset();
  return status;
}

void SpeechLabelFiles::Discard() {
  if (manifest_) manifest_->Discard();
  if (alignment_) alignment_->Discard();
  manifest_.reset();
  alignment_.reset();
}

}  // namespace kolvento
