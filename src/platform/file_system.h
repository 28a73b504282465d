#pragma once

// The seam to the operating system's files: only what a system must provide,
// with no rule of Kolvento's in it. Which names may be written or replaced,
// which leftover may be taken over, what no output may be: all of that is
// decided above it, once, in portable code (output_policy.h, replacement.h,
// directory_replacement.h, input_files.h), so that every implementation of
// the seam (the real one, a fake, a shim that fails on purpose) obeys the
// same rules.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "platform/status.h"

namespace kolvento {

struct ReadResult {
  std::size_t count = 0;  // 0 with an ok status: the input has ended
  Status status = Status::Ok();
};

// A file opened for reading: one pass, front to back, never more than the
// caller's buffer at a time, so that a file of any size is read in the same
// memory.
class InputFile {
 public:
  virtual ~InputFile() = default;

  // Reads up to buffer.size() bytes. May return fewer than asked for even
  // before the end; only a count of 0 means the end.
  virtual ReadResult Read(std::span<std::uint8_t> buffer) = 0;
  // Whether Rewind() can go back to the start: a stored file can be read
  // twice through one opening, a pipe cannot.
  virtual bool CanRewind() const { return false; }
  // Goes back to the first byte.
  virtual Status Rewind() { return Status::Error(Tr("the input cannot be read twice")); }
  // The size in bytes of a stored file, as far as the reader knows it now; a
  // pipe's is not known until it ends.
  virtual std::optional<std::uint64_t> Size() const { return std::nullopt; }
};

struct OpenedInput {
  std::unique_ptr<InputFile> file;  // null when the file cannot be opened
  Status status = Status::Ok();
};

enum class FileType { kRegular, kDirectory, kSymbolicLink, kFifo, kCharacterDevice, kBlockDevice, kSocket, kOther };

// What a name or an open file stands for, to tell whether two names are one
// file and whether a name can be replaced or only written to.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  FileType type = FileType::kOther;
  bool terminal = false;    // a character device that is a terminal
  std::uint64_t size = 0;   // in bytes, of a regular file
  std::uint64_t links = 1;  // the names the file has (hard links)
  // Why this user may not write the regular file at a name, in the system's
  // words ("Permission denied"); empty when they may. Only a name has it.
  std::string write_denied;

  bool SameFileAs(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

struct IdentifiedFile {
  FileIdentity identity;
  Status status = Status::Ok();  // not ok when there is nothing to identify
};

enum class LockResult { kLocked, kHeldElsewhere, kFailed };

struct LockAttempt {
  LockResult result = LockResult::kFailed;
  Status status = Status::Ok();  // why, when kFailed
};

// A file or directory this process holds open.
class HeldFile {
 public:
  virtual ~HeldFile() = default;

  // What the open file is now, whatever its name stands for meanwhile.
  virtual IdentifiedFile Identify() const = 0;
  // Takes an exclusive lock on the file without waiting. It holds while the
  // file is open, and goes with the process however it ends, kill -9 too.
  virtual LockAttempt TryLock() = 0;
};

// A file this process writes. What is written may be held and passed on in
// large pieces; Flush() passes on the rest.
class WritableFile : public HeldFile {
 public:
  // Writes all of `bytes` or fails; short and interrupted writes are retried,
  // unless a stop was asked for. Names the file as it was opened for, in
  // every message.
  virtual Status Write(std::span<const std::uint8_t> bytes) = 0;
  // Everything written reaches the system, and any failure the system held
  // back until now (a delayed write error on close, NFS, a quota) is
  // reported. A file this process made stays open, and locked, for its
  // rename; nothing more is written to it after.
  virtual Status Flush() = 0;
  // Empties the file: a leftover taken over starts afresh.
  virtual Status Truncate() = 0;
};

struct OpenedFile {
  std::unique_ptr<WritableFile> file;  // null when it cannot be opened
  Status status = Status::Ok();
};

struct OpenedDirectory {
  std::unique_ptr<HeldFile> directory;  // null when it cannot be made or opened
  Status status = Status::Ok();
};

// How a name is opened for writing.
enum class Opening {
  // A file of this process's own: made when the name is free, opened when
  // something is there already (a leftover, for the caller to judge), never
  // through a symbolic link and never waiting on what is there (a FIFO).
  kMadeOrFound,
  // Something that can only be written to: a pipe, a FIFO, a device. It is
  // neither made nor emptied.
  kExisting,
};

// How the bytes written to a stream go out: a stream of messages as they are
// written, one of data held and passed on in large pieces until Flush().
enum class Pace { kAsWritten, kGathered };

// Whether a name that is a symbolic link is followed to what it names.
enum class Links { kFollow, kNoFollow };

// How a directory built under a temporary name takes its final name.
enum class DirectoryPublish {
  kNew,       // nothing may stand at the final name
  kExchange,  // the directory at the final name goes to the temporary name, in the same step
};

// One name in a directory.
struct DirectoryEntry {
  std::string name;
  FileType type = FileType::kOther;  // of the name itself: a link is a link
};

struct ListedDirectory {
  std::vector<DirectoryEntry> entries;
  Status status = Status::Ok();
};

// Every failure names what the caller gave as `name` where there is one (the
// final name of a file written under a temporary one), the path otherwise,
// and the system's own words for the cause.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading. A directory is refused.
  virtual OpenedInput OpenForReading(const std::string& path) = 0;
  // Reads the standard input; it stays open.
  virtual std::unique_ptr<InputFile> ReadStandardInput() = 0;

  // Writes to standard output or standard error, which stay open.
  virtual std::unique_ptr<WritableFile> WriteStandardStream(StandardStream stream, Pace pace,
                                                            const std::string& name) = 0;
  // Opens `path` for writing as `opening` says. What is written goes out in
  // large pieces, except to a terminal, where a person reads it as it comes.
  virtual OpenedFile OpenForWriting(const std::string& path, Opening opening, const std::string& name) = 0;
  // Gives the file at `from` the name `to` in one step; whatever stood at
  // `to` (a file, a symbolic link) is replaced, and every reader of it keeps
  // reading it whole.
  virtual Status Rename(const std::string& from, const std::string& to, const std::string& name) = 0;

  // Makes a directory at `path` unless one is there, and opens it; anything
  // other than a directory there (a symbolic link too) is a failure.
  virtual OpenedDirectory MakeDirectory(const std::string& path, const std::string& name) = 0;
  // Puts the directory at `from` at `to` in one step, as `how` says.
  virtual Status PublishDirectory(const std::string& from, const std::string& to, DirectoryPublish how,
                                  const std::string& name) = 0;
  // Completes or undoes a PublishDirectory(from, to) that a kill cut short,
  // so that `to` holds a whole directory again. A system that publishes in
  // one step leaves nothing to do.
  virtual Status RecoverDirectoryPublish(const std::string& from, const std::string& to) = 0;
  // The names in a directory, "." and ".." left out, in no set order.
  virtual ListedDirectory ListDirectory(const std::string& path) = 0;
  // Removes a name; a directory with everything in it. A symbolic link is
  // removed, never what it names.
  virtual Status Remove(const std::string& path) = 0;

  // What `path` stands for.
  virtual IdentifiedFile Identify(const std::string& path, Links links) = 0;
  virtual IdentifiedFile IdentifyStandardStream(StandardStream stream) = 0;
  // The bytes a new file in `directory` can take, as an ordinary user;
  // nothing when the file system does not say.
  virtual std::optional<std::uint64_t> FreeSpace(const std::string& directory) = 0;
};

// The real file system.
FileSystem& SystemFileSystem();

}  // namespace kolvento
