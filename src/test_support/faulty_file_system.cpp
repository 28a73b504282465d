/*
 * Passes file operations on to a wrapped file system and makes chosen ones fail. A file opened as
 * kMadeOrFound comes back inside a FaultyFile, which reads the switches and counters of its
 * FaultyFileSystem at each write and flush, so a test can change them while files are open. The
 * FaultyFileSystem must therefore outlive the files it hands out.
 */
#include "test_support/faulty_file_system.h"

#include <utility>

namespace kolvento {
namespace {

Status Injected(const std::string& what, const std::string& name) {
  return Status::Error(what + " " + name + ": injected failure");
}

}  // namespace

// A file the program made, with its writes counted and failed on demand.
class FaultyFile final : public WritableFile {
 public:
  FaultyFile(FaultyFileSystem& faults, std::unique_ptr<WritableFile> inner, std::string name)
      : faults_(faults), inner_(std::move(inner)), name_(std::move(name)) {
    faults_.open_names.insert(name_);
  }
  FaultyFile(const FaultyFile&) = delete;
  FaultyFile& operator=(const FaultyFile&) = delete;
  ~FaultyFile() override { faults_.open_names.erase(name_); }

  Status Write(std::span<const std::uint8_t> bytes) override {
    // Counted before the check and across all made files, so a failed write uses up a number too:
    // with fail_write_number 2, calls 0 and 1 go through, the third fails and the fourth goes
    // through again.
    const std::size_t call = faults_.write_calls++;
    if (faults_.fail_write_number == call) return Injected("write", name_);
    return inner_->Write(bytes);
  }
  Status Flush() override {
    if (faults_.fail_flush) return Injected("close", name_);
    return inner_->Flush();
  }
  Status Truncate() override { return inner_->Truncate(); }
  IdentifiedFile Identify() const override { return inner_->Identify(); }
  LockAttempt TryLock() override { return inner_->TryLock(); }

 private:
  FaultyFileSystem& faults_;
  std::unique_ptr<WritableFile> inner_;
  std::string name_;
};

OpenedFile FaultyFileSystem::OpenForWriting(const std::string& path, Opening opening, const std::string& name) {
  // Files opened in another way are returned unwrapped: their writes are neither counted nor
  // failed.
  if (opening != Opening::kMadeOrFound) return inner_.OpenForWriting(path, opening, name);
  if (fail_create) return {nullptr, Injected("create", name)};
  OpenedFile opened = inner_.OpenForWriting(path, opening, name);
  // When the inner open fails there is nothing to wrap, and its own status goes back unchanged.
  if (opened.file) opened.file = std::make_unique<FaultyFile>(*this, std::move(opened.file), name);
  return opened;
}

Status FaultyFileSystem::Rename(const std::string& from, const std::string& to, const std::string& name) {
  // Runs before the count and the check, so the hook is also called for a rename that is about to
  // fail.
  if (before_rename) before_rename();
  const std::size_t call = rename_calls++;
  if (fail_rename_number == call) return Injected("rename", name);
  return inner_.Rename(from, to, name);
}

OpenedDirectory FaultyFileSystem::MakeDirectory(const std::string& path, const std::string& name) {
  if (fail_make_directory) return {nullptr, Injected("mkdir", name)};
  return inner_.MakeDirectory(path, name);
}

Status FaultyFileSystem::PublishDirectory(const std::string& from, const std::string& to, DirectoryPublish how,
                                          const std::string& name) {
  if (fail_publish) return Injected("renameat2", name);
  return inner_.PublishDirectory(from, to, how, name);
}

}  // namespace kolvento
