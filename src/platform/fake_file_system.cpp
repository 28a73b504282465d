/*
 * Keeps output files as byte vectors in a map. CreateExclusive marks a path open and empties it,
 * and the handle it returns writes straight into that map, so partial data shows there before
 * Close.
 */
#include "platform/fake_file_system.h"

#include <memory>

namespace kolvento {
namespace {

class FakeOutputFile final : public OutputFile {
 public:
  FakeOutputFile(FakeFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

  Status Write(std::span<const std::uint8_t> bytes) override {
    // The count rises before the check, so a failing call uses up its number: with
    // fail_write_number 1 the second call fails and the third goes through.
    const std::size_t call = fs_.write_calls++;
    if (fs_.fail_write_number && *fs_.fail_write_number == call) {
      return Status::Error("write " + path_ + ": injected failure");
    }
    auto& contents = fs_.files[path_];
    contents.insert(contents.end(), bytes.begin(), bytes.end());
    fs_.write_sizes.push_back(bytes.size());
    return Status::Ok();
  }

  Status Close() override {
    // The path is released even when the close is told to fail, and the bytes stay in files.
    fs_.open_paths.erase(path_);
    if (fs_.fail_close) return Status::Error("close " + path_ + ": injected failure");
    return Status::Ok();
  }

  void Discard() override {
    fs_.files.erase(path_);
    fs_.open_paths.erase(path_);
    fs_.discarded.push_back(path_);
  }

 private:
  FakeFileSystem& fs_;
  std::string path_;
};

}  // namespace

CreatedFile FakeFileSystem::CreateExclusive(const std::string& path) {
  if (fail_create) return {nullptr, Status::Error("create " + path + ": injected failure")};
  if (open_paths.contains(path)) return {nullptr, Status::Error(path + " is in use by another run")};
  open_paths.insert(path);
  files[path].clear();
  return {std::make_unique<FakeOutputFile>(*this, path), Status::Ok()};
}

}  // namespace kolvento
