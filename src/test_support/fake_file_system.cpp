#include "test_support/fake_file_system.h"

#include <memory>
#include <utility>

#include "platform/memory_input_file.h"

namespace kolvento {
namespace {

Status Injected(const std::string& what, const std::string& path) {
  return Status::Error(what + " " + path + ": injected failure");
}

class FakeReplacement final : public OutputFile {
 public:
  FakeReplacement(FakeFileSystem& fs, std::string final_path)
      : fs_(fs), final_path_(std::move(final_path)), temporary_path_(TemporaryPathFor(final_path_)) {}
  FakeReplacement(const FakeReplacement&) = delete;
  FakeReplacement& operator=(const FakeReplacement&) = delete;
  ~FakeReplacement() override { Discard(); }

  Status Write(std::span<const std::uint8_t> bytes) override {
    const std::size_t call = fs_.write_calls++;
    if (fs_.fail_write_number && *fs_.fail_write_number == call) return Injected("write", temporary_path_);
    auto& contents = fs_.files[temporary_path_];
    contents.insert(contents.end(), bytes.begin(), bytes.end());
    fs_.write_sizes.push_back(bytes.size());
    return Status::Ok();
  }

  Status Close() override {
    if (fs_.fail_close) return Fail(Injected("close", temporary_path_));
    if (fs_.fail_rename) return Fail(Injected("rename", temporary_path_));
    // The rename replaces whatever name stood there, a link included.
    fs_.links.erase(final_path_);
    fs_.read_only.erase(final_path_);
    fs_.files[final_path_] = std::move(fs_.files[temporary_path_]);
    fs_.files.erase(temporary_path_);
    fs_.open_paths.erase(final_path_);
    open_ = false;
    return Status::Ok();
  }

  void Discard() override {
    if (!open_) return;
    open_ = false;
    fs_.files.erase(temporary_path_);
    fs_.open_paths.erase(final_path_);
    fs_.discarded.push_back(final_path_);
  }

 private:
  Status Fail(Status status) {
    Discard();
    return status;
  }

  FakeFileSystem& fs_;
  std::string final_path_;
  std::string temporary_path_;
  bool open_ = true;
};

class FakeDescriptorOutput final : public OutputFile {
 public:
  // `fd` is -1 for a file opened by name.
  FakeDescriptorOutput(FakeFileSystem& fs, int fd, std::string path, std::string name)
      : fs_(fs), fd_(fd), path_(std::move(path)), name_(std::move(name)) {}

  Status Write(std::span<const std::uint8_t> bytes) override {
    if (fs_.failing_descriptors.contains(fd_)) return Status::Error("write " + name_ + ": No space left on device");
    auto& contents = fs_.files[path_];
    contents.insert(contents.end(), bytes.begin(), bytes.end());
    return Status::Ok();
  }
  Status Close() override { return Status::Ok(); }
  void Discard() override {}

 private:
  FakeFileSystem& fs_;
  int fd_;
  std::string path_;
  std::string name_;
};

// Files live in the map under their paths, so a directory's files are those
// whose paths start with it.
void MoveTree(FakeFileSystem& fs, const std::string& from, const std::string& to) {
  for (auto it = fs.files.lower_bound(to + "/"); it != fs.files.end() && it->first.starts_with(to + "/");)
    it = fs.files.erase(it);
  for (auto it = fs.files.lower_bound(from + "/"); it != fs.files.end() && it->first.starts_with(from + "/");) {
    fs.files[to + it->first.substr(from.size())] = std::move(it->second);
    it = fs.files.erase(it);
  }
  fs.directories.erase(from);
  fs.directories.insert(to);
}

class FakeDirectoryOutput final : public DirectoryOutput {
 public:
  FakeDirectoryOutput(FakeFileSystem& fs, std::string final_path)
      : fs_(fs), final_path_(std::move(final_path)), temporary_path_(TemporaryPathFor(final_path_)) {
    fs_.directories.insert(temporary_path_);
  }
  ~FakeDirectoryOutput() override { Discard(); }

  const std::string& path() const override { return temporary_path_; }
  Status Publish() override {
    if (fs_.fail_publish) {
      Discard();
      return Injected("renameat2", temporary_path_);
    }
    MoveTree(fs_, temporary_path_, final_path_);
    open_ = false;
    return Status::Ok();
  }
  void Discard() override {
    if (!open_) return;
    open_ = false;
    for (auto it = fs_.files.lower_bound(temporary_path_ + "/");
         it != fs_.files.end() && it->first.starts_with(temporary_path_ + "/");)
      it = fs_.files.erase(it);
    fs_.directories.erase(temporary_path_);
  }

 private:
  FakeFileSystem& fs_;
  std::string final_path_;
  std::string temporary_path_;
  bool open_ = true;
};

}  // namespace

CreatedDirectory FakeFileSystem::CreateDirectoryReplacement(const std::string& final_path,
                                                            const EarlierOutput& /*earlier*/) {
  if (fail_make_directory) return {nullptr, Injected("mkdir", final_path)};
  if (files.contains(final_path)) return {nullptr, Status::Error(final_path + " exists and is not a directory"), true};
  return {std::make_unique<FakeDirectoryOutput>(*this, final_path), Status::Ok()};
}

std::string FakeFileSystem::Resolve(const std::string& path) const {
  const auto link = links.find(path);
  return link == links.end() ? path : link->second;
}

OpenedInput FakeFileSystem::OpenForReading(const std::string& path) {
  if (fail_open) return {nullptr, Injected("open", path)};
  const std::string target = Resolve(path);
  if (directories.contains(target)) return {nullptr, Status::Error("open " + path + ": Is a directory")};
  const auto found = files.find(target);
  if (found == files.end()) return {nullptr, Status::Error("open " + path + ": No such file or directory")};
  auto input = std::make_unique<MemoryInputFile>(found->second);
  input->fail_at = fail_read_at;
  input->max_read = max_read;
  return {std::move(input), Status::Ok()};
}

std::unique_ptr<InputFile> FakeFileSystem::ReadDescriptor(int fd, std::string /*name*/) {
  const std::string& path = descriptors.at(fd);
  const auto found = files.find(path);
  auto input = std::make_unique<MemoryInputFile>(found == files.end() ? std::span<const std::uint8_t>{}
                                                                      : std::span<const std::uint8_t>(found->second));
  // A descriptor of a pipe reads once, and its size is unknown.
  const auto type = types.find(path);
  input->rewindable = type == types.end() || type->second == FileType::kRegular;
  return input;
}

CreatedFile FakeFileSystem::CreateReplacement(const std::string& final_path) {
  if (fail_create) return {nullptr, Injected("create", final_path)};
  if (directories.contains(final_path)) return {nullptr, Status::Error("open " + final_path + ": Is a directory")};
  if (read_only.contains(final_path)) return {nullptr, Status::Error("open " + final_path + ": Permission denied")};
  if (open_paths.contains(final_path)) {
    return {nullptr, Status::Error(final_path + " is being written by another run")};
  }
  open_paths.insert(final_path);
  files[TemporaryPathFor(final_path)].clear();
  return {std::make_unique<FakeReplacement>(*this, final_path), Status::Ok()};
}

std::unique_ptr<OutputFile> FakeFileSystem::WriteDescriptor(int fd, std::string name) {
  return std::make_unique<FakeDescriptorOutput>(*this, fd, descriptors.at(fd), std::move(name));
}

CreatedFile FakeFileSystem::OpenForWriting(const std::string& path) {
  if (fail_open) return {nullptr, Injected("open", path)};
  const std::string target = Resolve(path);
  const auto typed = types.find(target);
  if (typed == types.end()) {
    return {nullptr, Status::Error(path + (files.contains(target) ? " is a regular file: it is replaced, not written to"
                                                                  : ": No such file or directory"))};
  }
  return {std::make_unique<FakeDescriptorOutput>(*this, -1, target, path), Status::Ok()};
}

Status FakeFileSystem::MakeDirectory(const std::string& path) {
  if (fail_make_directory) return Injected("mkdir", path);
  if (files.contains(path)) return Status::Error("mkdir " + path + ": File exists");
  directories.insert(path);
  return Status::Ok();
}

Status FakeFileSystem::Remove(const std::string& path) {
  if (fail_remove) return Injected("unlink", path);
  if (links.erase(path) > 0 || files.erase(path) > 0) return Status::Ok();
  return Status::Error("unlink " + path + ": No such file or directory");
}

IdentifiedFile FakeFileSystem::Identify(const std::string& path) {
  if (fail_identify) return {{}, Injected("stat", path)};
  const std::string target = Resolve(path);
  FileType type = FileType::kRegular;
  if (terminals.contains(target)) {
    type = FileType::kCharacterDevice;
  } else if (const auto typed = types.find(target); typed != types.end()) {
    type = typed->second;
  } else if (directories.contains(target)) {
    type = FileType::kDirectory;
  } else if (!files.contains(target)) {
    return {{}, Status::Error("stat " + path + ": No such file or directory")};
  }
  const auto [inode, added] = inodes_.try_emplace(target, inodes_.size() + 1);
  const std::uint64_t size = type == FileType::kRegular ? files.at(target).size() : 0;
  return {{.device = 1, .inode = inode->second, .type = type, .terminal = terminals.contains(target), .size = size},
          Status::Ok()};
}

IdentifiedFile FakeFileSystem::IdentifyDescriptor(int fd) { return Identify(descriptors.at(fd)); }

std::string FakeFileSystem::Text(const std::string& path) const {
  const auto found = files.find(path);
  return found == files.end() ? std::string() : std::string(found->second.begin(), found->second.end());
}

}  // namespace kolvento
