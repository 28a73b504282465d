#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "callfile/call_file_walker.h"
#include "platform/file_system.h"

namespace kolvento {

// The label files written beside the extracted recordings.
inline constexpr std::string_view kManifestName = "manifest.jsonl";
inline constexpr std::string_view kAlignmentName = "alignment.ctm";

// Writes "manifest.jsonl" (a line per recording: file, duration, transcript,
// word timings) and "alignment.ctm" (a line per word) in the extraction's
// directory, for the recordings the extraction leaves whole. Both are written
// under temporary names and take their final names only in Finish(), so an
// interrupted extraction never leaves a partial one behind.
//
// Walk it after the WavExtraction in one EntryVisitorList: the list stops at
// the first visitor that fails, so an entry reaches this one only once its
// recording's file is whole.
class SpeechLabelFiles final : public EntryVisitor {
 public:
  // `file_system` must outlive the label files.
  SpeechLabelFiles(FileSystem& file_system, std::string directory);
  SpeechLabelFiles(const SpeechLabelFiles&) = delete;
  SpeechLabelFiles& operator=(const SpeechLabelFiles&) = delete;
  ~SpeechLabelFiles() override;

  // Creates both files under their temporary names.
  Status Start();
  // Adds the lines of an entry with a recording; an entry of a plain file has
  // none. A failed write discards both files.
  Status OnEntry(const Entry& entry) override;
  // Writes what is buffered and gives both files their final names, the
  // manifest, which indexes the corpus, last: after any failure the manifest
  // keeps what it held before.
  Status Finish();
  // Removes both temporary files; the final names keep what they held.
  void Discard();

  std::string ManifestPath() const;
  std::string AlignmentPath() const;

 private:
  Status Flush();

  FileSystem& file_system_;
  std::string directory_;
  std::unique_ptr<OutputFile> manifest_;
  std::unique_ptr<OutputFile> alignment_;
  std::string manifest_buffer_;
  std::string alignment_buffer_;
  Status failure_ = Status::Ok();  // the first failed write, after which both files are gone
};

}  // namespace kolvento
