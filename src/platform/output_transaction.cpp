/*
 * Collects the outputs of a run and publishes them in two passes. The opening methods store each
 * output that could be opened and hand back a raw pointer, which later serves as the key for
 * Leave() and Published(). Commit() first completes the files, then closes them and publishes the
 * directories; an error in either pass discards what is not yet done. `done` keeps an output from
 * being handled twice, and `ended_` does the same for the whole transaction. Declare inputs before
 * opening outputs, since the comparison is made at opening.
 */
#include "platform/output_transaction.h"
#include "platform/path_names.h"

#include <algorithm>
#include <utility>

#include "platform/input_files.h"
#include "platform/stop_signals.h"

namespace kolvento {

OutputTransaction::OutputTransaction(FileSystem& file_system) : file_system_(file_system) {
  ForgetInputs();
  RegisterLiveTemporary(*this);
}

OutputTransaction::~OutputTransaction() { Discard(); }

void OutputTransaction::DeclareInput(const std::string& path) { kolvento::DeclareInput(file_system_, path); }

std::optional<Status> OutputTransaction::StandardOutputIsAnInput() const {
  return kolvento::StandardOutputIsAnInput(file_system_);
}

TransactionFile OutputTransaction::Keep(OpenedOutput opened, const DirectoryOutput* directory) {
  // The pointer is read before the move below, and stays valid when files_ grows, since only the
  // owning unique_ptr moves.
  TransactionFile kept{opened.file.get(), std::move(opened.status), opened.refused, opened.replaces,
                       opened.is_standard_output};
  if (opened.file) files_.push_back({std::move(opened.file), directory});
  return kept;
}

TransactionFile OutputTransaction::Open(const std::string& name, OutputContent content) {
  return Keep(OpenOutput(file_system_, name, content), nullptr);
}

TransactionFile OutputTransaction::Open(const DirectoryOutput& directory, const std::string& name,
                                        OutputContent content) {
  const std::string& path = directory.path();
  return Keep(OpenOutput(file_system_, PathInDirectory(path, name), content), &directory);
}

TransactionDirectory OutputTransaction::OpenDirectory(const std::string& name, const EarlierOutput& earlier) {
  CreatedDirectory created = CreateDirectoryReplacement(file_system_, name, earlier);
  TransactionDirectory kept{created.directory.get(), std::move(created.status), created.refused};
  if (created.directory) directories_.push_back({std::move(created.directory)});
  return kept;
}

void OutputTransaction::Leave(const OutputFile* file) {
  for (File& kept : files_) {
    if (kept.file.get() != file || kept.done) continue;
    // `published` stays false, so Published() answers no for an output left out.
    kept.file->Discard();
    kept.done = true;
  }
}

void OutputTransaction::Leave(const DirectoryOutput* directory) {
  for (File& kept : files_) {
    if (kept.directory == directory) Leave(kept.file.get());
  }
  for (Directory& kept : directories_) {
    if (kept.directory.get() != directory || kept.done) continue;
    kept.directory->Discard();
    kept.done = true;
  }
}

CommitResult OutputTransaction::Commit() {
  // A finished commit sets ended_ as well, so a second call returns this error and touches no
  // output.
  if (ended_) return {Status::Error(Tr("the outputs were discarded"))};
  // Everything that can fail on its own, a flush into a full disk or a pipe
  // that is gone, fails here, while every final name still holds what it
  // held; and while the stop signals still cut a write short.
  for (File& kept : files_) {
    if (kept.done) continue;
    if (Status completed = kept.file->Complete(); !completed.ok()) {
      DiscardAll();
      // DiscardAll() marks entries done but does not erase them, so this pointer is still valid.
      return {std::move(completed), kept.file.get()};
    }
  }
  // Held until return, so a stop cannot fall between two renames or into the discard after a
  // failure.
  const StopSignalsHeld held;
  for (File& kept : files_) {
    if (kept.done) continue;
    if (Status closed = kept.file->Close(); !closed.ok()) {
      DiscardAll();
      return {std::move(closed), kept.file.get()};
    }
    kept.done = true;
    kept.published = true;
  }
  // Files inside a directory were closed by the loop above, so it is whole before it takes its
  // place.
  for (Directory& kept : directories_) {
    if (kept.done) continue;
    if (Status published = kept.directory->Publish(); !published.ok()) {
      DiscardAll();
      return {std::move(published), nullptr, kept.directory.get()};
    }
    kept.done = true;
    kept.published = true;
  }
  ended_ = true;
  UnregisterLiveTemporary(*this);
  return {};
}

// For a file inside a directory, true means it was closed there; the other overload tells whether
// the directory was published.
bool OutputTransaction::Published(const OutputFile* file) const {
  return std::ranges::any_of(files_, [&](const File& kept) { return kept.file.get() == file && kept.published; });
}

bool OutputTransaction::Published(const DirectoryOutput* directory) const {
  return std::ranges::any_of(
      directories_, [&](const Directory& kept) { return kept.directory.get() == directory && kept.published; });
}

void OutputTransaction::Discard() {
  if (!ended_) DiscardAll();
}

void OutputTransaction::DiscardAll() {
  // The files first: those inside a directory go with it anyway.
  for (File& kept : files_) {
    if (!kept.done) kept.file->Discard();
    kept.done = true;
  }
  for (Directory& kept : directories_) {
    if (!kept.done) kept.directory->Discard();
    kept.done = true;
  }
  ended_ = true;
  // Unregistering here means the frame's later sweep no longer finds this object, which may be
  // destroyed by then.
  UnregisterLiveTemporary(*this);
}

}  // namespace kolvento
