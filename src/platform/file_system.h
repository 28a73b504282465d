#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/status.h"

namespace kolvento {

// The descriptors every process starts with.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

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

// Where a program's bytes go: a new file that replaces the one at its final
// name, or a descriptor that is already open (standard output, a pipe). Every
// operation reports its own failure; after a failure the caller is expected
// to Discard().
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Writes all of `bytes` or fails; short and interrupted writes are retried,
  // unless a stop was asked for.
  virtual Status Write(std::span<const std::uint8_t> bytes) = 0;
  // The first half of Close(), for outputs that must be published together:
  // everything written out and the file closed and checked, while the final
  // name still holds what it held. Close() after it only publishes. A
  // descriptor has nothing to do here.
  virtual Status Complete() { return Status::Ok(); }
  // Finishes the output. A replacement is closed and only then takes its final
  // name; a failure here means the final name still holds what it held before.
  // A descriptor is left open: it belongs to whoever opened it.
  virtual Status Close() = 0;
  // Abandons the output. A replacement's temporary file is removed (while its
  // lock is still held) and the final name is left as it was. A descriptor
  // cannot take back what was written to it and is left open.
  virtual void Discard() = 0;
};

struct CreatedFile {
  std::unique_ptr<OutputFile> file;  // null when creation failed
  Status status;
  bool refused = false;  // the name is not one to write at all: a usage error, not a failure
};

enum class FileType { kRegular, kDirectory, kSymbolicLink, kFifo, kCharacterDevice, kBlockDevice, kSocket, kOther };

// What a path or a descriptor stands for, to tell whether two names are one
// file and whether a name can be replaced or only written to.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  FileType type = FileType::kOther;
  bool terminal = false;   // a character device that is a terminal
  std::uint64_t size = 0;  // in bytes, of a regular file

  bool SameFileAs(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// A directory of outputs built whole beside the one it replaces, then put in
// its place at once, so that its files always agree with each other (a
// corpus with its manifest). Files are created under path() like any others.
class DirectoryOutput {
 public:
  virtual ~DirectoryOutput() = default;

  // Where the files go while the directory is built.
  virtual const std::string& path() const = 0;
  // Puts the directory at its final name; the directory that was there is
  // removed. A failure leaves the final name as it was.
  virtual Status Publish() = 0;
  // Removes what was built; the final name is left as it was.
  virtual void Discard() = 0;
};

// Whether an existing directory at the final name may be replaced: it must
// hold exactly an earlier output of the same kind, so that nothing else of
// the user's goes with it.
struct EarlierOutput {
  std::string index_name;                // the file that names the others ("corpus.jsonl")
  std::string index_field;               // the JSON field of an index line that names a file
  std::vector<std::string> other_names;  // files that may be there besides those named
};

struct CreatedDirectory {
  std::unique_ptr<DirectoryOutput> directory;  // null when it cannot be made
  Status status = Status::Ok();
  bool refused = false;  // the final name holds something that is not to be replaced
};

struct IdentifiedFile {
  FileIdentity identity;
  Status status = Status::Ok();  // not ok when there is nothing to identify
};

// The seam through which the programs reach files, so that tests can make any
// step fail on purpose. The real one is PosixFileSystem(); tests use
// FakeFileSystem.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading. A directory is refused.
  virtual OpenedInput OpenForReading(const std::string& path) = 0;
  // Reads from a descriptor that is already open (standard input); the
  // descriptor is not closed. `name` names it in messages.
  virtual std::unique_ptr<InputFile> ReadDescriptor(int fd, std::string name) = 0;

  // Starts the file that will replace `final_path`: a temporary file beside
  // it, TemporaryPathFor(final_path), locked against every other process that
  // writes the same name. A second writer of the same name while the first is
  // under way is refused, and so is an existing file at `final_path` that the
  // user may not write. A temporary file left behind by a killed process is
  // reused. Nothing at `final_path` changes until Close().
  virtual CreatedFile CreateReplacement(const std::string& final_path) = 0;
  // Writes to a descriptor that is already open; `name` names it in messages.
  virtual std::unique_ptr<OutputFile> WriteDescriptor(int fd, std::string name) = 0;
  // The same for a stream of data rather than of messages: what is written
  // may be held and passed on in large pieces, and only Close() makes sure
  // all of it has gone out.
  virtual std::unique_ptr<OutputFile> WriteStream(int fd, std::string name) = 0;
  // Opens something that can only be written to, never replaced: a pipe, a
  // FIFO, a terminal, /dev/stdout. It is neither created nor truncated, and a
  // regular file is refused. Close() closes it.
  virtual CreatedFile OpenForWriting(const std::string& path) = 0;

  // Starts the directory that will replace `final_path` (one that need not
  // exist yet), checked against `earlier` and against the declared inputs.
  // A file system that only streams bytes somewhere holds no directories.
  virtual CreatedDirectory CreateDirectoryReplacement(const std::string& final_path, const EarlierOutput& /*earlier*/) {
    return {nullptr, Status::Error(FormatMessage(Tr("cannot create the directory %s"), final_path.c_str()))};
  }

  // Makes a directory; one that already exists is fine.
  virtual Status MakeDirectory(const std::string& path) = 0;
  // Removes a name (not a directory).
  virtual Status Remove(const std::string& path) = 0;

  // The bytes a new file in `directory` can take, as an ordinary user
  // (statvfs's f_bavail); nothing when the file system does not say.
  virtual std::optional<std::uint64_t> FreeSpace(const std::string& /*directory*/) { return std::nullopt; }

  // What `path` stands for, through symbolic links.
  virtual IdentifiedFile Identify(const std::string& path) = 0;
  virtual IdentifiedFile IdentifyDescriptor(int fd) = 0;
};

// The temporary name of a file on its way to `final_path`: hidden, in the
// same directory, so that the rename that finishes it stays on one file
// system. "dir/Rozmowy.XR6" -> "dir/.Rozmowy.XR6.kolvento-tmp". A name too
// long to take the additions keeps its start and gets a digest of the whole
// name instead, so that it still fits and is still the same on every run.
std::string TemporaryPathFor(const std::string& final_path);

// Whether `path` has the form of a temporary name: such a name is never an
// output, since it would be taken for a leftover and reused.
bool IsTemporaryPath(const std::string& path);

// The real file system, through POSIX calls.
FileSystem& PosixFileSystem();

}  // namespace kolvento
