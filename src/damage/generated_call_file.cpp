#include "damage/generated_call_file.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "damage/damage_texts.h"

namespace kolvento {

// What the run writes and the reader reads, one lock for both: the run
// waits while it is full, the reader while it is empty.
class GeneratedCallFile::Channel {
 public:
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;

  // The run's side. Fails once the reader has gone.
  Status Write(std::span<const std::uint8_t> bytes) {
    std::unique_lock lock(mutex_);
    while (!bytes.empty()) {
      changed_.wait(lock, [this] { return reader_gone_ || size_ < kCapacity; });
      if (reader_gone_) return Status::Error(Tr(texts::kGenerationAbandoned));
      const std::size_t tail = (head_ + size_) % kCapacity;
      const std::size_t count = std::min({bytes.size(), kCapacity - size_, kCapacity - tail});
      std::copy_n(bytes.begin(), count, ring_.begin() + static_cast<std::ptrdiff_t>(tail));
      size_ += count;
      bytes = bytes.subspan(count);
      changed_.notify_all();
    }
    return Status::Ok();
  }

  // The end of the run, whole or not.
  void End(Status status) {
    std::lock_guard lock(mutex_);
    ended_ = true;
    end_status_ = std::move(status);
    changed_.notify_all();
  }

  // The reader's side.
  ReadResult Read(std::span<std::uint8_t> out) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return size_ > 0 || ended_; });
    if (size_ == 0) return {0, end_status_};
    const std::size_t count = std::min({out.size(), size_, kCapacity - head_});
    std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(head_), count, out.begin());
    head_ = (head_ + count) % kCapacity;
    size_ -= count;
    changed_.notify_all();
    return {count, Status::Ok()};
  }

  void LeaveReading() {
    std::lock_guard lock(mutex_);
    reader_gone_ = true;
    changed_.notify_all();
  }

  bool ReaderGone() {
    std::lock_guard lock(mutex_);
    return reader_gone_;
  }

  std::thread run;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint8_t> ring_ = std::vector<std::uint8_t>(kCapacity);
  std::size_t head_ = 0;  // the next byte to read
  std::size_t size_ = 0;  // bytes written and not yet read
  bool ended_ = false;
  bool reader_gone_ = false;
  Status end_status_ = Status::Ok();
};

namespace {

// The run's output file: its bytes go into the channel. Whether the run
// closes it or discards it, the reader learns how the run ended from the
// run's outcome, which says why.
class ChannelOutput final : public OutputFile {
 public:
  explicit ChannelOutput(GeneratedCallFile::Channel& channel) : channel_(channel) {}
  Status Write(std::span<const std::uint8_t> bytes) override { return channel_.Write(bytes); }
  Status Close() override { return Status::Ok(); }
  void Discard() override {}

 private:
  GeneratedCallFile::Channel& channel_;
};

// The file system the run sees: the one file it makes goes into the channel;
// it needs nothing else.
class ChannelFileSystem final : public FileSystem {
 public:
  explicit ChannelFileSystem(GeneratedCallFile::Channel& channel) : channel_(channel) {}

  OpenedInput OpenForReading(const std::string& path) override { return {nullptr, Unused(path)}; }
  std::unique_ptr<InputFile> ReadDescriptor(int /*fd*/, std::string /*name*/) override { return nullptr; }
  CreatedFile CreateReplacement(const std::string& /*final_path*/) override {
    return {std::make_unique<ChannelOutput>(channel_), Status::Ok()};
  }
  std::unique_ptr<OutputFile> WriteDescriptor(int /*fd*/, std::string /*name*/) override {
    return std::make_unique<ChannelOutput>(channel_);
  }
  std::unique_ptr<OutputFile> WriteStream(int /*fd*/, std::string /*name*/) override {
    return std::make_unique<ChannelOutput>(channel_);
  }
  CreatedFile OpenForWriting(const std::string& path) override { return {nullptr, Unused(path)}; }
  Status MakeDirectory(const std::string& path) override { return Unused(path); }
  Status Remove(const std::string& path) override { return Unused(path); }
  IdentifiedFile Identify(const std::string& path) override { return {{}, Unused(path)}; }
  IdentifiedFile IdentifyDescriptor(int /*fd*/) override { return {{}, Unused("")}; }

 private:
  static Status Unused(const std::string& path) { return Status::Error("not available to a generated file: " + path); }
  GeneratedCallFile::Channel& channel_;
};

// The window of a run nobody watches; it stops the run once the reader has
// gone.
class NoWindow final : public WindowServices {
 public:
  explicit NoWindow(GeneratedCallFile::Channel& channel) : channel_(channel) {}
  void SetProgressMaximum(int /*maximum*/) override {}
  void SetProgressPosition(int position) override { position_ = position; }
  int ProgressPosition() const override { return position_; }
  void DisableWindow() override {}
  void EnableWindow() override {}
  void HandlePendingEvents() override {}
  void ShowMessage(std::string_view /*text*/, std::string_view /*caption*/, MessageIcon /*icon*/) override {}
  bool StopRequested() override { return channel_.ReaderGone(); }

 private:
  GeneratedCallFile::Channel& channel_;
  int position_ = 0;
};

}  // namespace

GeneratedCallFile::GeneratedCallFile(RunSettings settings) : channel_(std::make_unique<Channel>()) {
  channel_->run = std::thread([channel = channel_.get(), settings = std::move(settings)] {
    ChannelFileSystem file_system(*channel);
    NoWindow window(*channel);
    const RunOutcome outcome = GenerationRun(settings, window, file_system);
    channel->End(outcome.result == RunResult::kCompleted
                     ? Status::Ok()
                     : Status::Error(Tr(texts::kGenerationFailed) + outcome.detail.message()));
  });
}

GeneratedCallFile::~GeneratedCallFile() {
  channel_->LeaveReading();
  channel_->run.join();
}

ReadResult GeneratedCallFile::Read(std::span<std::uint8_t> buffer) { return channel_->Read(buffer); }

}  // namespace kolvento
