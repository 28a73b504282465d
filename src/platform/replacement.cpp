// A new file under a temporary name beside its final name, renamed over the
// final name only once it is whole. The temporary name is fixed for a final
// name, and its lock is what keeps two writers of one name apart.
#include "platform/replacement.h"

#include <cerrno>
#include <utility>

#include "platform/input_files.h"
#include "platform/live_temporaries.h"
#include "platform/stop_signals.h"
#include "platform/temporary_names.h"

namespace kolvento {
namespace {

class Replacement final : public OutputFile, public LiveTemporary {
 public:
  Replacement(FileSystem& file_system, std::unique_ptr<WritableFile> file, std::string temporary_path,
              std::string final_path)
      : file_system_(file_system),
        file_(std::move(file)),
        temporary_path_(std::move(temporary_path)),
        final_path_(std::move(final_path)) {
    RegisterLiveTemporary(*this);
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement() override { Discard(); }

  Status Write(std::span<const std::uint8_t> bytes) override {
    if (!file_ || completed_) return Status::Error(FormatMessage(Tr("cannot write %s"), final_path_.c_str()));
    // Every tool's writes come here, so a stop is seen between any two of
    // them, whether or not the tool looks for it itself.
    if (StopSignal() != 0) return Status::Stopped();
    return file_->Write(bytes);
  }

  Status Complete() override {
    if (completed_) return Status::Ok();
    if (!file_) return Status::Error(FormatMessage(Tr("cannot write %s"), final_path_.c_str()));
    if (Status flushed = file_->Flush(); !flushed.ok()) return Fail(std::move(flushed));
    if (Status held = StillAtTemporaryName(); !held.ok()) return Fail(std::move(held));
    completed_ = true;
    return Status::Ok();
  }

  Status Close() override {
    if (Status completed = Complete(); !completed.ok()) return completed;
    if (!MayPublish()) return Fail(Status::Stopped());
    // Checked once more just before the rename: whatever stands at the
    // temporary name now would take the final name.
    if (Status held = StillAtTemporaryName(); !held.ok()) return Fail(std::move(held));
    if (Status renamed = file_system_.Rename(temporary_path_, final_path_, final_path_); !renamed.ok()) {
      return Fail(std::move(renamed));
    }
    UnregisterLiveTemporary(*this);
    file_.reset();
    return Status::Ok();
  }

  void Discard() override {
    if (!file_) return;
    UnregisterLiveTemporary(*this);
    // Only the file this run made and still holds locked is removed: one
    // that another run has put at the name since is that run's.
    if (StillAtTemporaryName().ok()) (void)file_system_.Remove(temporary_path_);
    file_.reset();
  }

 private:
  // The temporary name must still stand for the file this run holds locked;
  // someone may have removed it and another run made a new one there.
  Status StillAtTemporaryName() const {
    const IdentifiedFile held = file_->Identify();
    const IdentifiedFile named = file_system_.Identify(temporary_path_, Links::kNoFollow);
    if (held.status.ok() && named.status.ok() && held.identity.SameFileAs(named.identity)) return Status::Ok();
    return Status::Error(FormatMessage(
        Tr("cannot create %s: its temporary file %s was removed or replaced by someone else while it was written"),
        final_path_.c_str(), temporary_path_.c_str()));
  }

  Status Fail(Status status) {
    Discard();
    return status;
  }

  FileSystem& file_system_;
  std::unique_ptr<WritableFile> file_;  // null once published or abandoned
  std::string temporary_path_;
  std::string final_path_;
  bool completed_ = false;
};

CreatedFile Refused(std::string message) { return {nullptr, Status::Error(std::move(message)), true}; }

// A link to one of this process's standard streams (/dev/stdout and the
// like) belongs to the system, not to the user who named it.
bool LinksToAStandardStream(FileSystem& file_system, const std::string& final_path) {
  const IdentifiedFile target = file_system.Identify(final_path, Links::kFollow);
  if (!target.status.ok()) return false;
  for (const StandardStream stream : {StandardStream::kInput, StandardStream::kOutput, StandardStream::kError}) {
    const IdentifiedFile open = file_system.IdentifyStandardStream(stream);
    if (open.status.ok() && open.identity.SameFileAs(target.identity)) return true;
  }
  return false;
}

// What stands at the final name that must not be replaced.
CreatedFile RefuseFinalName(FileSystem& file_system, const std::string& final_path) {
  if (IsTemporaryPath(final_path)) {
    return Refused(
        FormatMessage(Tr("%s has the form of a temporary file's name, which is never an output"), final_path.c_str()));
  }
  const IdentifiedFile existing = file_system.Identify(final_path, Links::kNoFollow);
  if (!existing.status.ok()) return {nullptr, Status::Ok()};
  const FileIdentity& info = existing.identity;
  if (info.type == FileType::kDirectory) return {nullptr, ErrnoError(N_("cannot create %s"), final_path, EISDIR)};
  if (info.type == FileType::kRegular && !info.write_denied.empty()) {
    return {nullptr,
            Status::Error(FormatMessage(Tr("cannot create %s"), final_path.c_str()) + ": " + info.write_denied)};
  }
  if (info.type != FileType::kRegular && info.type != FileType::kSymbolicLink) {
    // A device or a pipe renamed over would be lost, and as root that takes
    // the device with it.
    return Refused(FormatMessage(Tr("%s is not a regular file, and only a file is replaced"), final_path.c_str()));
  }
  if (info.type == FileType::kSymbolicLink && LinksToAStandardStream(file_system, final_path)) {
    return Refused(
        FormatMessage(Tr("%s is a standard stream: it can be written to, not replaced"), final_path.c_str()));
  }
  const IdentifiedFile target = file_system.Identify(final_path, Links::kFollow);
  if (target.status.ok()) {
    if (const auto input = InputThatIs(target.identity)) {
      return Refused(FormatMessage(Tr("%s is the same file as the input %s"), final_path.c_str(), input->c_str()));
    }
  }
  return {nullptr, Status::Ok()};
}

}  // namespace

CreatedFile CreateReplacement(FileSystem& file_system, const std::string& final_path) {
  if (CreatedFile refused = RefuseFinalName(file_system, final_path); !refused.status.ok()) return refused;
  const std::string temporary_path = TemporaryPathFor(final_path);
  // Another writer may remove the temporary file between its opening and its
  // lock: then the lock is on an orphan. The locked file must still be the
  // one at the name; if not, the new one is tried.
  for (int attempt = 0; attempt < 8; ++attempt) {
    OpenedFile opened = file_system.OpenForWriting(temporary_path, Opening::kMadeOrFound, final_path);
    if (!opened.file) return {nullptr, std::move(opened.status)};
    const IdentifiedFile locked = opened.file->Identify();
    if (!locked.status.ok()) return {nullptr, locked.status};
    // A leftover is taken over only when it can be nothing but a killed
    // run's file: a regular file with no other name, and not one this
    // program reads. Emptying anything else would destroy someone's data.
    if (locked.identity.type != FileType::kRegular || locked.identity.links != 1) {
      return {nullptr, Status::Error(FormatMessage(
                           Tr("cannot create %s: %s is in the way and is not a leftover of an earlier run (remove it)"),
                           final_path.c_str(), temporary_path.c_str()))};
    }
    if (const auto input = InputThatIs(locked.identity)) {
      return {nullptr, Status::Error(FormatMessage(Tr("cannot create %s: its temporary name %s is the input %s"),
                                                   final_path.c_str(), temporary_path.c_str(), input->c_str()))};
    }
    if (LockAttempt lock = opened.file->TryLock(); lock.result != LockResult::kLocked) {
      if (lock.result == LockResult::kHeldElsewhere) {
        return {nullptr, Status::Error(FormatMessage(Tr("%s is being written by another run"), final_path.c_str()))};
      }
      return {nullptr, std::move(lock.status)};
    }
    const IdentifiedFile named = file_system.Identify(temporary_path, Links::kNoFollow);
    if (!named.status.ok() || !named.identity.SameFileAs(locked.identity)) continue;
    // What is there is a leftover of a run that was killed: it starts afresh.
    if (Status emptied = opened.file->Truncate(); !emptied.ok()) return {nullptr, std::move(emptied)};
    return {std::make_unique<Replacement>(file_system, std::move(opened.file), temporary_path, final_path),
            Status::Ok()};
  }
  return {nullptr, Status::Error(FormatMessage(Tr("%s keeps being replaced by another run"), final_path.c_str()))};
}

}  // namespace kolvento
