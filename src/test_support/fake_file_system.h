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

// An in-memory file system for tests. Files are byte vectors by path; a
// replacement is written under its temporary name and renamed over the final
// name when closed, as on disk. Any step can be told to fail, and every write
// to a replacement is counted so a test can fail exactly the k-th one.
class FakeFileSystem final : public FileSystem {
 public:
  OpenedInput OpenForReading(const std::string& path) override;
  std::unique_ptr<InputFile> ReadDescriptor(int fd, std::string name) override;
  CreatedFile CreateReplacement(const std::string& final_path) override;
  std::unique_ptr<OutputFile> WriteDescriptor(int fd, std::string name) override;
  std::unique_ptr<OutputFile> WriteStream(int fd, std::string name) override { return WriteDescriptor(fd, name); }
  CreatedFile OpenForWriting(const std::string& path) override;
  CreatedDirectory CreateDirectoryReplacement(const std::string& final_path, const EarlierOutput& earlier) override;
  Status MakeDirectory(const std::string& path) override;
  Status Remove(const std::string& path) override;
  std::optional<std::uint64_t> FreeSpace(const std::string& /*directory*/) override { return free_space; }
  IdentifiedFile Identify(const std::string& path) override;
  IdentifiedFile IdentifyDescriptor(int fd) override;

  // The bytes at `path` as text, or "" when there is no such file.
  std::string Text(const std::string& path) const;

  // What the disk holds now.
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::set<std::string> directories;
  // Other names of a file (a symbolic or a hard link): name -> the path in `files`.
  std::map<std::string, std::string> links;
  // Paths that are not regular files, such as a pipe given as an output.
  std::map<std::string, FileType> types;
  // Paths that are terminals (character devices a person types at).
  std::set<std::string> terminals;
  // What FreeSpace() says of every directory.
  std::optional<std::uint64_t> free_space;
  // Existing files the user may not write.
  std::set<std::string> read_only;
  // What each open descriptor stands for: the path its writes land in.
  std::map<int, std::string> descriptors = {
      {kStandardInput, "/dev/stdin"}, {kStandardOutput, "/dev/stdout"}, {kStandardError, "/dev/stderr"}};

  // Fault injection.
  bool fail_open = false;                        // OpenForReading
  std::optional<std::size_t> fail_read_at;       // a read of a file that reaches this offset
  std::size_t max_read = SIZE_MAX;               // at most this many bytes per read
  bool fail_create = false;                      // CreateReplacement
  std::optional<std::size_t> fail_write_number;  // 0-based count of writes to replacements
  bool fail_close = false;                       // a replacement's close
  bool fail_rename = false;                      // a replacement's rename over its final name
  std::set<int> failing_descriptors;             // writes to these fail, as to /dev/full
  bool fail_make_directory = false;
  bool fail_publish = false;  // a directory replacement's exchange
  bool fail_remove = false;
  bool fail_identify = false;

  // What happened.
  std::size_t write_calls = 0;
  std::vector<std::size_t> write_sizes;  // the size of each successful write to a replacement
  std::set<std::string> open_paths;      // final names of replacements not yet closed or discarded
  std::vector<std::string> discarded;    // final names of abandoned replacements

 private:
  std::string Resolve(const std::string& path) const;
  std::map<std::string, std::uint64_t> inodes_;
};

}  // namespace kolvento
