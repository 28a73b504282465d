// A directory of outputs built whole under a temporary name beside the one it
// replaces, then put in its place in one step, so that whoever looks at the
// final name sees the old directory or the new whole one, never a mixture.
#include "platform/directory_replacement.h"
#include "platform/path_names.h"

#include <utility>

#include "platform/earlier_output.h"
#include "platform/input_files.h"
#include "platform/live_temporaries.h"
#include "platform/stop_signals.h"
#include "platform/temporary_names.h"

namespace kolvento {
namespace {

// Owns the directory from its creation until Publish() or Discard() ends it. A null lock_ marks
// that end, and both methods test it first, so whatever is called afterwards leaves the disk
// alone.
class DirectoryReplacement final : public DirectoryOutput, public LiveTemporary {
 public:
  DirectoryReplacement(FileSystem& file_system, std::unique_ptr<HeldFile> lock, std::string temporary_path,
                       std::string final_path)
      : file_system_(file_system),
        lock_(std::move(lock)),
        temporary_path_(std::move(temporary_path)),
        final_path_(std::move(final_path)) {
    // Done in the body, once every member is set, so that the registry never holds a half-built
    // object.
    RegisterLiveTemporary(*this);
  }
  DirectoryReplacement(const DirectoryReplacement&) = delete;
  DirectoryReplacement& operator=(const DirectoryReplacement&) = delete;
  ~DirectoryReplacement() override { Discard(); }

  const std::string& path() const override { return temporary_path_; }

  Status Publish() override {
    if (!lock_) return Status::Error(FormatMessage(Tr("cannot create %s"), final_path_.c_str()));
    if (!MayPublish()) {
      Discard();
      return Status::Stopped();
    }
    // Publishing goes by path, so the name must still lead to the directory held open in lock_;
    // otherwise someone else's files would reach the final name.
    if (!StillAtTemporaryName()) {
      Discard();
      return Status::Error(FormatMessage(Tr("cannot create %s: its temporary directory %s was removed or replaced by "
                                            "someone else while it was written"),
                                         final_path_.c_str(), temporary_path_.c_str()));
    }
    // Asked now, not remembered from the creation. With nothing at the final name the move is kNew
    // and leaves the temporary name free; with a directory there it is kExchange, and the old one
    // has to be removed below.
    const bool exchange = file_system_.Identify(final_path_, Links::kNoFollow).status.ok();
    if (Status published = file_system_.PublishDirectory(
            temporary_path_, final_path_, exchange ? DirectoryPublish::kExchange : DirectoryPublish::kNew, final_path_);
        !published.ok()) {
      Discard();
      return published;
    }
    // Unregistered before the removal below, because the temporary name no longer stands for the
    // directory that was built.
    UnregisterLiveTemporary(*this);
    // The lock belongs to the directory now at its final name. Letting it go also turns the
    // destructor's Discard() into a no-op.
    lock_.reset();
    // The old directory is at the temporary name now; nothing refers to it.
    if (exchange) (void)file_system_.Remove(temporary_path_);
    return Status::Ok();
  }

  void Discard() override {
    if (!lock_) return;
    UnregisterLiveTemporary(*this);
    if (StillAtTemporaryName()) (void)file_system_.Remove(temporary_path_);
    // Released only after the removal, so that another run cannot lock the directory and start
    // filling it while it is being deleted.
    lock_.reset();
  }

 private:
  // Compares the open directory with whatever bears its name now. Links are not followed, so a
  // link put there does not pass for the directory, and a failed look at either counts as a no.
  bool StillAtTemporaryName() const {
    const IdentifiedFile held = lock_->Identify();
    const IdentifiedFile named = file_system_.Identify(temporary_path_, Links::kNoFollow);
    return held.status.ok() && named.status.ok() && held.identity.SameFileAs(named.identity);
  }

  FileSystem& file_system_;
  std::unique_ptr<HeldFile> lock_;  // the directory being built, open; null once published or abandoned
  std::string temporary_path_;
  std::string final_path_;
};

CreatedDirectory Refused(std::string message) { return {nullptr, Status::Error(std::move(message)), true}; }

std::string InTheWay(const std::string& final_path, const std::string& temporary_path) {
  return FormatMessage(Tr("cannot create %s: %s is in the way and is not a leftover of an earlier run (remove it)"),
                       final_path.c_str(), temporary_path.c_str());
}

}  // namespace

// The order of the steps matters: recovery before the final name is judged, the lock before the
// contents are looked at, and the search for inputs before anything is deleted.
CreatedDirectory CreateDirectoryReplacement(FileSystem& file_system, const std::string& final_path,
                                            const EarlierOutput& earlier) {
  if (IsTemporaryPath(final_path)) {
    return Refused(
        FormatMessage(Tr("%s has the form of a temporary file's name, which is never an output"), final_path.c_str()));
  }
  // Given "out/", the temporary name is formed from "out", so that it lies beside the directory
  // and not within it.
  const std::string trimmed(WithoutTrailingSeparators(final_path));
  const std::string temporary_path = TemporaryPathFor(trimmed);
  // Whatever a publish cut short left is put right first, so that the final
  // name is judged by the whole directory it holds.
  if (Status recovered = file_system.RecoverDirectoryPublish(temporary_path, trimmed); !recovered.ok()) {
    return {nullptr, std::move(recovered)};
  }
  if (auto refusal = ExistingDirectoryRefusal(file_system, final_path, earlier)) {
    return {nullptr, std::move(refusal->status), refusal->refused};
  }
  // Nothing at the name is the usual case and passes. A file or a link there, even a link to a
  // directory, stops the run and is left as it is.
  const IdentifiedFile leftover = file_system.Identify(temporary_path, Links::kNoFollow);
  if (leftover.status.ok() && leftover.identity.type != FileType::kDirectory) {
    return {nullptr, Status::Error(InTheWay(final_path, temporary_path))};
  }
  OpenedDirectory made = file_system.MakeDirectory(temporary_path, final_path);
  if (!made.directory) return {nullptr, std::move(made.status)};
  // A directory found here may belong to a run still writing it; only holding the lock shows that
  // it is a leftover and may be emptied.
  if (LockAttempt lock = made.directory->TryLock(); lock.result != LockResult::kLocked) {
    if (lock.result == LockResult::kHeldElsewhere) {
      return {nullptr, Status::Error(FormatMessage(Tr("%s is being written by another run"), final_path.c_str()))};
    }
    return {nullptr, std::move(lock.status)};
  }
  // Must come before the loop below, which would delete the input with the rest.
  if (const auto input = InputUnder(file_system, temporary_path)) {
    return Refused(FormatMessage(Tr("cannot create %s: its temporary name %s holds the input %s"), final_path.c_str(),
                                 temporary_path.c_str(), input->c_str()));
  }
  // A leftover of a killed run starts afresh.
  for (const DirectoryEntry& entry : file_system.ListDirectory(temporary_path).entries) {
    (void)file_system.Remove(PathInDirectory(temporary_path, entry.name));
  }
  return {std::make_unique<DirectoryReplacement>(file_system, std::move(made.directory), temporary_path,
                                                 trimmed == final_path ? final_path : trimmed),
          Status::Ok()};
}

}  // namespace kolvento
