/*
 * Passes bytes straight through to a WritableFile, with no temporary name and no rename at the
 * end. StandardStreamOutput chooses the label and the pace, then goes through StreamOutput, which
 * builds the object. Results of writes and flushes pass through Noted on their way back. Once
 * Discard has dropped the file, Write fails, while Complete and Close still succeed.
 */
#include "platform/stream_output.h"

#include <utility>

#include "platform/standard_streams.h"
#include "platform/stop_signals.h"

namespace kolvento {
namespace {

class WrittenInPlace final : public OutputFile {
 public:
  WrittenInPlace(std::unique_ptr<WritableFile> file, std::string name, StreamContent content, bool standard_output)
      : file_(std::move(file)), name_(std::move(name)), content_(content), standard_output_(standard_output) {}

  Status Write(std::span<const std::uint8_t> bytes) override {
    if (!file_) return Status::Error(FormatMessage(Tr("cannot write %s"), name_.c_str()));
    // Looked at before the bytes are handed on, so a data write after a stop sends nothing.
    if (content_ == StreamContent::kData && StopSignal() != 0) return Status::Stopped();
    return Noted(file_->Write(bytes));
  }
  Status Complete() override {
    if (!file_) return Status::Ok();
    // The file is kept, so Close() after Complete() flushes again.
    return Noted(file_->Flush());
  }
  // What was opened by name is closed by the flush; a standard stream stays
  // open, since it is the process's.
  Status Close() override { return Complete(); }
  // Forgets what is still held.
  void Discard() override { file_.reset(); }

 private:
  Status Noted(Status status) const {
    // A stop is no loss, so it is not noted; the caller gets the status unchanged either way.
    if (standard_output_ && !status.ok() && !status.stopped()) NoteStandardOutputLost(status);
    return status;
  }

  std::unique_ptr<WritableFile> file_;
  std::string name_;
  StreamContent content_;
  bool standard_output_;
};

}  // namespace

std::unique_ptr<OutputFile> StreamOutput(std::unique_ptr<WritableFile> file, std::string name, StreamContent content,
                                         bool standard_output) {
  return std::make_unique<WrittenInPlace>(std::move(file), std::move(name), content, standard_output);
}

std::unique_ptr<OutputFile> StandardStreamOutput(FileSystem& file_system, StandardStream stream,
                                                 StreamContent content) {
  const char* name = stream == StandardStream::kOutput ? "(stdout)" : "(stderr)";
  const Pace pace = content == StreamContent::kData ? Pace::kGathered : Pace::kAsWritten;
  return StreamOutput(file_system.WriteStandardStream(stream, pace, name), name, content,
                      stream == StandardStream::kOutput);
}

}  // namespace kolvento
