#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kolvento {

// An in-memory file system for tests: the operating system's primitives and
// nothing more, so that the rules above the seam (which names are replaced,
// which leftovers taken over, what no output may be) hold for it exactly as
// for the real one. Files are byte vectors by path; a name keeps its file's
// identity through a rename, locks are held by open files, a directory's
// files are those whose paths start with it. Any step can be told to fail,
// and every write to a file the program made is counted, so that a test can
// fail exactly the k-th one.
class FakeFileSystem final : public FileSystem {
 public:
  OpenedInput OpenForReading(const std::string& path) override;
  std::unique_ptr<InputFile> ReadStandardInput() override;
  std::unique_ptr<WritableFile> WriteStandardStream(StandardStream stream, Pace pace, const std::string& name) override;
  OpenedFile OpenForWriting(const std::string& path, Opening opening, const std::string& name) override;
  Status Rename(const std::string& from, const std::string& to, const std::string& name) override;
  OpenedDirectory MakeDirectory(const std::string& path, const std::string& name) override;
  Status PublishDirectory(const std::string& from, const std::string& to, DirectoryPublish how,
                          const std::string& name) override;
  Status RecoverDirectoryPublish(const std::string& /*from*/, const std::string& /*to*/) override {
    return Status::Ok();
  }
  ListedDirectory ListDirectory(const std::string& path) override;
  Status Remove(const std::string& path) override;
  IdentifiedFile Identify(const std::string& path, Links links) override;
  IdentifiedFile IdentifyStandardStream(StandardStream stream) override;
  std::optional<std::uint64_t> FreeSpace(const std::string& /*directory*/) override { return free_space; }

  // The bytes at `path` as text, or "" when there is no such file.
  std::string Text(const std::string& path) const;

  // What the disk holds now.
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::set<std::string> directories;
  // Symbolic links: name -> the path they name.
  std::map<std::string, std::string> links;
  // More names of one file (hard links): name -> the path in `files`.
  std::map<std::string, std::string> hard_links;
  // Paths that are not regular files, such as a pipe given as an output;
  // what is written to one lands in `files` under its path.
  std::map<std::string, FileType> types;
  // Paths that are terminals (character devices a person types at).
  std::set<std::string> terminals;
  // What FreeSpace() says of every directory.
  std::optional<std::uint64_t> free_space;
  // Existing files the user may not write.
  std::set<std::string> read_only;
  // What each standard stream stands for: the path its writes land in.
  std::map<StandardStream, std::string> streams = {{StandardStream::kInput, "/dev/stdin"},
                                                   {StandardStream::kOutput, "/dev/stdout"},
                                                   {StandardStream::kError, "/dev/stderr"}};

  // Fault injection.
  bool fail_open = false;                        // opening to read, or to write in place
  std::optional<std::size_t> fail_read_at;       // a read of a file that reaches this offset
  std::size_t max_read = SIZE_MAX;               // at most this many bytes per read
  bool fail_create = false;                      // making a file of the program's own
  std::optional<std::size_t> fail_write_number;  // 0-based count of writes to files the program made
  bool fail_close = false;                       // the flush of a file the program made
  bool fail_rename = false;                      // a rename over a final name
  std::set<StandardStream> failing_streams;      // writes to these fail, as to /dev/full
  bool fail_make_directory = false;
  bool fail_publish = false;  // a directory's exchange

  // What happened.
  std::size_t write_calls = 0;
  std::vector<std::size_t> write_sizes;  // the size of each successful write to a file the program made
  std::set<std::string> open_paths;      // the names (final names) of files the program made and holds open
  std::vector<std::string> discarded;    // the names of files the program made and removed while it held them

  // For the open files.
  std::uint64_t InodeOf(const std::string& path);
  // The path that holds the file `inode` now, or "" when it has none.
  std::string PathOf(std::uint64_t inode) const;
  bool Lock(std::uint64_t inode, const void* holder);
  void Unlock(std::uint64_t inode, const void* holder);
  void Opened(std::uint64_t inode, const std::string& name);
  void Closed(std::uint64_t inode, const std::string& name);

 private:
  std::string Resolve(const std::string& path) const;
  bool Exists(const std::string& path) const;
  void MoveTree(const std::string& from, const std::string& to);

  std::map<std::string, std::uint64_t> inodes_;
  std::uint64_t next_inode_ = 1;
  std::map<std::uint64_t, const void*> locks_;
  std::multimap<std::uint64_t, std::string> made_and_open_;  // inode -> name
};

}  // namespace kolvento
