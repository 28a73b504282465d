/*
 * Keeps a file system in memory as containers keyed by path, with switches that make chosen calls
 * fail. Beside the paths runs a table of inode numbers: handles remember a number, and renames and
 * tree moves carry it to the new path, so a made file that is still open follows its file. Locks
 * and the record of open made files are keyed by the same numbers. Handles hold a reference to the
 * file system and report to it when destroyed, so it must outlive them.
 */
#include "test_support/fake_file_system.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/memory_input_file.h"

namespace kolvento {
namespace {

Status Injected(const std::string& what, const std::string& path) {
  return Status::Error(what + " " + path + ": injected failure");
}

// Avoids a double slash: "/" and "a" give "/a", "/d" and "a" give "/d/a".
std::string Child(const std::string& directory, const std::string& name) {
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

// The device is the same for all, so two files differ by inode alone.
FileIdentity IdentityOf(std::uint64_t inode, FileType type) {
  FileIdentity identity;
  identity.device = 1;
  identity.inode = inode;
  identity.type = type;
  return identity;
}

// The two overloads let MoveKeys and EraseTree treat sets of paths and maps from paths alike.
const std::string& KeyOf(const std::string& key) { return key; }
template <typename Value>
const std::string& KeyOf(const std::pair<const std::string, Value>& entry) {
  return entry.first;
}

// Strictly below: "/a/b" is under "/a", while "/a" itself and "/ab" are not.
bool Under(const std::string& path, const std::string& directory) {
  return path.size() > directory.size() + 1 && path.starts_with(directory) && path[directory.size()] == '/';
}

// A file open for writing: one the program made (counted, and failing on
// demand), one opened in place, or a standard stream.
class FakeWritableFile final : public WritableFile {
 public:
  enum class Kind { kMade, kInPlace, kStream };

  // The inode is looked up before `path` is moved from, which holds because inode_ is declared
  // ahead of path_.
  FakeWritableFile(FakeFileSystem& fs, Kind kind, std::string path, std::string name,
                   std::optional<StandardStream> stream = std::nullopt)
      : fs_(fs),
        kind_(kind),
        inode_(fs.InodeOf(path)),
        path_(std::move(path)),
        name_(std::move(name)),
        stream_(stream) {
    if (kind_ == Kind::kMade) fs_.Opened(inode_, name_);
  }
  // The handle's address identifies it as a lock holder, and its destructor takes back one Opened
  // record, so a copy would upset both.
  FakeWritableFile(const FakeWritableFile&) = delete;
  FakeWritableFile& operator=(const FakeWritableFile&) = delete;
  ~FakeWritableFile() override {
    fs_.Unlock(inode_, this);
    if (kind_ == Kind::kMade) fs_.Closed(inode_, name_);
  }

  Status Write(std::span<const std::uint8_t> bytes) override {
    if (flushed_) return Status::Error("write " + name_ + ": the file was flushed");
    if (kind_ == Kind::kMade) {
      // Counts from 0 over all made files, failing writes included: a fail_write_number of 2 fails
      // the third write. Writes refused after a flush are not counted.
      const std::size_t call = fs_.write_calls++;
      if (fs_.fail_write_number && *fs_.fail_write_number == call) return Injected("write", path_);
    }
    if (stream_ && fs_.failing_streams.contains(*stream_)) {
      return Status::Error("write " + name_ + ": No space left on device");
    }
    // A made file is looked up by inode at each write, so its bytes land at the new path after a
    // rename. The other kinds keep to the path they were opened at.
    const std::string path = kind_ == Kind::kMade ? fs_.PathOf(inode_) : path_;
    if (path.empty()) return Status::Ok();  // removed while open: the bytes go nowhere
    auto& contents = fs_.files[path];
    contents.insert(contents.end(), bytes.begin(), bytes.end());
    if (kind_ == Kind::kMade) fs_.write_sizes.push_back(bytes.size());
    return Status::Ok();
  }

  Status Flush() override {
    if (flushed_) return Status::Ok();
    // Leaves flushed_ unset, so another Flush fails again for as long as the switch is on.
    if (kind_ == Kind::kMade && fs_.fail_close) return Injected("close", path_);
    // A standard stream takes more after a flush; a file is done.
    flushed_ = kind_ != Kind::kStream;
    return Status::Ok();
  }

  // Write appends, so the next bytes after this start at offset 0. A file removed in the meantime
  // has nothing to clear, and that is no error.
  Status Truncate() override {
    const std::string path = fs_.PathOf(inode_);
    if (!path.empty()) fs_.files[path].clear();
    return Status::Ok();
  }

  IdentifiedFile Identify() const override {
    const std::string path = fs_.PathOf(inode_);
    if (path.empty()) {
      // No path leads to the file any more: it keeps its inode but has no links, as an unlinked
      // file held open does.
      FileIdentity orphan = IdentityOf(inode_, FileType::kRegular);
      orphan.links = 0;
      return {orphan};
    }
    IdentifiedFile identified = fs_.Identify(path, Links::kNoFollow);
    // Permission matters when a file is opened; this handle is already open for writing.
    identified.identity.write_denied.clear();
    return identified;
  }

  // Does not wait. Handles on one inode compete whatever names they were opened by, and a handle
  // that already holds the lock gets it again.
  LockAttempt TryLock() override {
    if (fs_.Lock(inode_, this)) return {LockResult::kLocked};
    return {LockResult::kHeldElsewhere};
  }

 private:
  FakeFileSystem& fs_;
  Kind kind_;
  std::uint64_t inode_;
  std::string path_;  // where it was opened
  std::string name_;
  std::optional<StandardStream> stream_;
  bool flushed_ = false;
};

// Holds a directory by its inode, so a lock taken here stays with the directory when MoveTree
// gives it another path. The lock ends with the handle.
class FakeDirectory final : public HeldFile {
 public:
  FakeDirectory(FakeFileSystem& fs, const std::string& path) : fs_(fs), inode_(fs.InodeOf(path)) {}
  FakeDirectory(const FakeDirectory&) = delete;
  FakeDirectory& operator=(const FakeDirectory&) = delete;
  ~FakeDirectory() override { fs_.Unlock(inode_, this); }

  IdentifiedFile Identify() const override { return {IdentityOf(inode_, FileType::kDirectory)}; }
  LockAttempt TryLock() override {
    if (fs_.Lock(inode_, this)) return {LockResult::kLocked};
    return {LockResult::kHeldElsewhere};
  }

 private:
  FakeFileSystem& fs_;
  std::uint64_t inode_;
};

}  // namespace

// Gives out a number the first time a path is asked about, whether or not anything exists there.
// Once Remove has dropped a path, a new file of that name gets a fresh number, so old handles do
// not reach it.
std::uint64_t FakeFileSystem::InodeOf(const std::string& path) {
  const auto [inode, added] = inodes_.try_emplace(path, next_inode_);
  if (added) ++next_inode_;
  return inode->second;
}

std::string FakeFileSystem::PathOf(std::uint64_t inode) const {
  for (const auto& [path, number] : inodes_) {
    // A number may belong to a path where nothing exists, so the path must also be present. An
    // empty result tells callers that the file is gone.
    if (number == inode && (files.contains(path) || directories.contains(path) || types.contains(path))) return path;
  }
  return {};
}

// try_emplace leaves an existing holder in place, so the second test is true only for a handle
// that already has the lock.
bool FakeFileSystem::Lock(std::uint64_t inode, const void* holder) {
  const auto [lock, added] = locks_.try_emplace(inode, holder);
  return added || lock->second == holder;
}

void FakeFileSystem::Unlock(std::uint64_t inode, const void* holder) {
  const auto lock = locks_.find(inode);
  // Destructors call this whether or not they got the lock, so another handle's lock must be left
  // alone.
  if (lock != locks_.end() && lock->second == holder) locks_.erase(lock);
}

void FakeFileSystem::Opened(std::uint64_t inode, const std::string& name) {
  made_and_open_.emplace(inode, name);
  open_paths.insert(name);
}

// Drops one record for this inode and name. With two handles open as "a", the first close leaves
// "a" in open_paths and the second removes it.
void FakeFileSystem::Closed(std::uint64_t inode, const std::string& name) {
  for (auto [it, end] = made_and_open_.equal_range(inode); it != end; ++it) {
    if (it->second == name) {
      made_and_open_.erase(it);
      // The erase has invalidated the iterator, so the loop must not advance it.
      break;
    }
  }
  if (std::ranges::none_of(made_and_open_, [&](const auto& open) { return open.second == name; })) {
    open_paths.erase(name);
  }
}

// Follows a single step: a link to another link gives that second link's path. A hard link is
// stored as a name pointing to the path that holds the bytes.
std::string FakeFileSystem::Resolve(const std::string& path) const {
  if (const auto link = links.find(path); link != links.end()) return link->second;
  if (const auto link = hard_links.find(path); link != hard_links.end()) return link->second;
  return path;
}

// A symbolic link exists even when its target does not. A directory merely implied by a file's
// path does not count here, though ListDirectory shows it.
bool FakeFileSystem::Exists(const std::string& path) const {
  return files.contains(path) || directories.contains(path) || links.contains(path) || hard_links.contains(path) ||
         types.contains(path) || terminals.contains(path);
}

OpenedInput FakeFileSystem::OpenForReading(const std::string& path) {
  if (fail_open) return {nullptr, Injected("open", path)};
  const std::string target = Resolve(path);
  if (directories.contains(target)) return {nullptr, Status::Error("open " + path + ": Is a directory")};
  const auto found = files.find(target);
  if (found == files.end()) return {nullptr, Status::Error("open " + path + ": No such file or directory")};
  auto input = std::make_unique<MemoryInputFile>(found->second);
  // Read failures and short reads are handed to the input, since they happen after the open has
  // succeeded.
  input->fail_at = fail_read_at;
  input->max_read = max_read;
  return {std::move(input), Status::Ok()};
}

std::unique_ptr<InputFile> FakeFileSystem::ReadStandardInput() {
  const std::string path = Resolve(streams.at(StandardStream::kInput));
  const auto found = files.find(path);
  // A path with no file behind it reads as empty input, not as an error.
  auto input = std::make_unique<MemoryInputFile>(found == files.end() ? std::span<const std::uint8_t>{}
                                                                      : std::span<const std::uint8_t>(found->second));
  // A pipe reads once, and its size is unknown.
  const auto type = types.find(path);
  input->rewindable = type == types.end() || type->second == FileType::kRegular;
  return input;
}

std::unique_ptr<WritableFile> FakeFileSystem::WriteStandardStream(StandardStream stream, Pace /*pace*/,
                                                                  const std::string& name) {
  // Stream output collects in `files` under the path that `streams` gives. These writes are
  // outside write_calls and fail through failing_streams.
  return std::make_unique<FakeWritableFile>(*this, FakeWritableFile::Kind::kStream, Resolve(streams.at(stream)), name,
                                            stream);
}

OpenedFile FakeFileSystem::OpenForWriting(const std::string& path, Opening opening, const std::string& name) {
  // This mode follows links, creates nothing and obeys fail_open; the other may create the file
  // and obeys fail_create.
  if (opening == Opening::kExisting) {
    if (fail_open) return {nullptr, Injected("open", name)};
    const std::string target = Resolve(path);
    if (!Exists(target)) return {nullptr, Status::Error("open " + name + ": No such file or directory")};
    return {std::make_unique<FakeWritableFile>(*this, FakeWritableFile::Kind::kInPlace, target, name)};
  }
  if (fail_create) return {nullptr, Injected("create", name)};
  // Never through a symbolic link, as O_NOFOLLOW.
  if (links.contains(path)) return {nullptr, Status::Error("open " + name + ": Too many levels of symbolic links")};
  // Symbolic links were refused above, so only a hard link can be followed here.
  const std::string target = Resolve(path);
  if (directories.contains(target)) return {nullptr, Status::Error("open " + name + ": Is a directory")};
  // Creates an empty entry. A file already there keeps its contents until Truncate is called.
  if (!Exists(target)) files[target];
  return {std::make_unique<FakeWritableFile>(*this, FakeWritableFile::Kind::kMade, target, name)};
}

// Moves a single file; whole directories go through PublishDirectory. A failure returns before
// anything is changed.
Status FakeFileSystem::Rename(const std::string& from, const std::string& to, const std::string& /*name*/) {
  if (fail_rename) return Injected("rename", from);
  const auto moved = files.find(from);
  if (moved == files.end()) return Status::Error("rename " + from + ": No such file or directory");
  // The rename replaces whatever name stood there, a link included.
  links.erase(to);
  hard_links.erase(to);
  read_only.erase(to);
  files[to] = std::move(moved->second);
  files.erase(from);
  // The number travels with the file, so a made file still open goes on writing at `to`. The
  // number `to` had before is overwritten, so a handle on the replaced file finds no path and its
  // writes are dropped.
  const std::uint64_t inode = InodeOf(from);
  inodes_[to] = inode;
  inodes_.erase(from);
  return Status::Ok();
}

OpenedDirectory FakeFileSystem::MakeDirectory(const std::string& path, const std::string& name) {
  if (fail_make_directory) return {nullptr, Injected("mkdir", name)};
  // A directory that is already there is accepted, and the caller gets a handle on it.
  if (Exists(path) && !directories.contains(path))
    return {nullptr, Status::Error("mkdir " + name + ": Not a directory")};
  directories.insert(path);
  return {std::make_unique<FakeDirectory>(*this, path)};
}

namespace {

// Renames `from`, and everything under it, to `to`, in a map or a set of paths.
template <typename Container>
void MoveKeys(Container& container, const std::string& from, const std::string& to) {
  // The keys are gathered first, because extracting while iterating would disturb the loop.
  std::vector<std::string> moving;
  for (const auto& entry : container) {
    if (KeyOf(entry) == from || Under(KeyOf(entry), from)) moving.push_back(KeyOf(entry));
  }
  for (const std::string& key : moving) {
    auto node = container.extract(key);
    // Map nodes have a key() and set nodes a value(). From "/a" to "/b", the key "/a/x" becomes
    // "/b" plus "/x".
    if constexpr (requires { node.key(); }) {
      node.key() = to + key.substr(from.size());
    } else {
      node.value() = to + key.substr(from.size());
    }
    // An element already at the new key would win and the moved one would be lost, so callers
    // clear the destination first.
    container.insert(std::move(node));
  }
}

// Removes `path` and everything under it from a map or a set of paths.
template <typename Container>
void EraseTree(Container& container, const std::string& path) {
  std::erase_if(container, [&](const auto& entry) { return KeyOf(entry) == path || Under(KeyOf(entry), path); });
}

}  // namespace

void FakeFileSystem::MoveTree(const std::string& from, const std::string& to) {
  MoveKeys(files, from, to);
  MoveKeys(directories, from, to);
  MoveKeys(links, from, to);
  MoveKeys(hard_links, from, to);
  MoveKeys(types, from, to);
  // Moving the numbers along with the paths keeps open handles and their locks attached to the
  // moved tree.
  MoveKeys(inodes_, from, to);
}

// Either moves a tree to a name not yet taken or swaps two that exist. The checks come before the
// first move, so a refusal leaves both trees as they were.
Status FakeFileSystem::PublishDirectory(const std::string& from, const std::string& to, DirectoryPublish how,
                                        const std::string& /*name*/) {
  if (fail_publish) return Injected("renameat2", from);
  if (!directories.contains(from)) return Status::Error("renameat2 " + from + ": No such file or directory");
  if (how == DirectoryPublish::kNew) {
    if (Exists(to)) return Status::Error("renameat2 " + to + ": File exists");
    MoveTree(from, to);
    return Status::Ok();
  }
  if (!Exists(to)) return Status::Error("renameat2 " + to + ": No such file or directory");
  // A swap needs a third place, as MoveKeys does not overwrite. This name continues `from` with a
  // newline, not a slash, so it is not under `from` and the second move leaves it alone.
  const std::string aside = from + "\n(exchanged)";
  MoveTree(to, aside);
  MoveTree(from, to);
  MoveTree(aside, from);
  return Status::Ok();
}

// Derives the entries from the stored paths: each key below `path` contributes its first
// component. They come grouped by container, not sorted by name overall.
ListedDirectory FakeFileSystem::ListDirectory(const std::string& path) {
  ListedDirectory listed;
  if (!directories.contains(path)) {
    listed.status = Status::Error("opendir " + path + ": No such file or directory");
    return listed;
  }
  std::set<std::string> seen;
  const auto add = [&](const std::string& key) {
    if (!Under(key, path)) return;
    // Listing "/d", the key "/d/a/b" leaves "a/b", so the entry is "a" and the remaining slash
    // marks it as a directory.
    const std::string rest = key.substr(path.size() + 1);
    const std::size_t slash = rest.find('/');
    const std::string name = rest.substr(0, slash);
    // Several keys can share a first component, but the name is listed once.
    if (!seen.insert(name).second) return;
    const IdentifiedFile identified = Identify(Child(path, name), Links::kNoFollow);
    // A path under a directory no one made is one all the same.
    const FileType type = slash != std::string::npos ? FileType::kDirectory : identified.identity.type;
    listed.entries.push_back({name, type});
  };
  for (const auto& [key, bytes] : files) add(key);
  for (const std::string& key : directories) add(key);
  for (const auto& [key, target] : links) add(key);
  for (const auto& [key, target] : hard_links) add(key);
  for (const auto& [key, type] : types) add(key);
  return listed;
}

Status FakeFileSystem::Remove(const std::string& path) {
  if (!Exists(path)) return Status::Error("unlink " + path + ": No such file or directory");
  if (files.contains(path)) {
    // Must come before the inode entry is erased, or InodeOf would give out a new number and find
    // no open handles. Removing a made file while it is open is recorded as discarding it.
    const std::uint64_t inode = InodeOf(path);
    for (auto [it, end] = made_and_open_.equal_range(inode); it != end; ++it) discarded.push_back(it->second);
  }
  const bool directory = directories.contains(path);
  files.erase(path);
  links.erase(path);
  hard_links.erase(path);
  types.erase(path);
  inodes_.erase(path);
  // A directory goes with everything below it, empty or not.
  if (directory) {
    EraseTree(files, path);
    EraseTree(directories, path);
    EraseTree(links, path);
    EraseTree(hard_links, path);
    EraseTree(types, path);
    EraseTree(inodes_, path);
  }
  return Status::Ok();
}

// A hard link is resolved in both modes, so it reports the same inode as its target. Only
// kNoFollow on a symbolic link describes the link itself.
IdentifiedFile FakeFileSystem::Identify(const std::string& path, Links links_followed) {
  if (links_followed == Links::kNoFollow && links.contains(path)) {
    return {IdentityOf(InodeOf(path), FileType::kSymbolicLink)};
  }
  const std::string target = Resolve(path);
  FileType type = FileType::kRegular;
  // The order decides when a path is in several containers: a terminal wins over a type set in
  // `types`, which wins over a directory or a file.
  if (terminals.contains(target)) {
    type = FileType::kCharacterDevice;
  } else if (const auto typed = types.find(target); typed != types.end()) {
    type = typed->second;
  } else if (directories.contains(target)) {
    type = FileType::kDirectory;
  } else if (!files.contains(target)) {
    return {{}, Status::Error("stat " + path + ": No such file or directory")};
  }
  FileIdentity identity = IdentityOf(InodeOf(target), type);
  identity.terminal = terminals.contains(target);
  if (type == FileType::kRegular) {
    identity.size = files.at(target).size();
    // The stored path counts as one name: with two hard links to it, the result is 3.
    identity.links = 1 + static_cast<std::uint64_t>(std::ranges::count_if(
                             hard_links, [&](const auto& link) { return link.second == target; }));
    if (read_only.contains(target) || read_only.contains(path)) identity.write_denied = "Permission denied";
  }
  return {identity};
}

IdentifiedFile FakeFileSystem::IdentifyStandardStream(StandardStream stream) {
  // Following links gives a redirected stream the identity of the file behind it, so the two can
  // be compared.
  return Identify(streams.at(stream), Links::kFollow);
}

// Takes the path as stored, without following links. A missing file and an empty one both give an
// empty string.
std::string FakeFileSystem::Text(const std::string& path) const {
  const auto found = files.find(path);
  return found == files.end() ? std::string() : std::string(found->second.begin(), found->second.end());
}

}  // namespace kolvento
