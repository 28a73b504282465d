#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"

namespace kolvento {

// The real file system (or any other) with faults on demand, in the manner
// of SQLite's test VFS: every call goes through to `inner`, except the one
// told to fail, which fails as the system would, touching nothing. The rules
// above the seam then meet real files, links and locks, and only the
// failure is made up.
class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  OpenedInput OpenForReading(const std::string& path) override { return inner_.OpenForReading(path); }
  std::unique_ptr<InputFile> ReadStandardInput() override { return inner_.ReadStandardInput(); }
  std::unique_ptr<WritableFile> WriteStandardStream(StandardStream stream, Pace pace,
                                                    const std::string& name) override {
    return inner_.WriteStandardStream(stream, pace, name);
  }
  OpenedFile OpenForWriting(const std::string& path, Opening opening, const std::string& name) override;
  Status Rename(const std::string& from, const std::string& to, const std::string& name) override;
  OpenedDirectory MakeDirectory(const std::string& path, const std::string& name) override;
  Status PublishDirectory(const std::string& from, const std::string& to, DirectoryPublish how,
                          const std::string& name) override;
  Status RecoverDirectoryPublish(const std::string& from, const std::string& to) override {
    return inner_.RecoverDirectoryPublish(from, to);
  }
  ListedDirectory ListDirectory(const std::string& path) override { return inner_.ListDirectory(path); }
  Status Remove(const std::string& path) override { return inner_.Remove(path); }
  IdentifiedFile Identify(const std::string& path, Links links) override { return inner_.Identify(path, links); }
  IdentifiedFile IdentifyStandardStream(StandardStream stream) override {
    return inner_.IdentifyStandardStream(stream);
  }
  std::optional<std::uint64_t> FreeSpace(const std::string& directory) override { return inner_.FreeSpace(directory); }

  // The faults: each fails the step it names, every time or the once.
  bool fail_create = false;                       // making a file of the program's own
  std::optional<std::size_t> fail_write_number;   // 0-based count of writes to files the program made
  bool fail_flush = false;                        // the flush (the close) of a file the program made
  std::optional<std::size_t> fail_rename_number;  // 0-based count of renames
  bool fail_make_directory = false;
  bool fail_publish = false;            // a directory taking its final name
  std::function<void()> before_rename;  // called just before every rename, as a signal might arrive

  // What happened.
  std::size_t write_calls = 0;  // writes to files the program made
  std::size_t rename_calls = 0;
  std::set<std::string> open_names;  // files the program made and holds open, by the names they were opened for

 private:
  friend class FaultyFile;
  FileSystem& inner_;
};

}  // namespace kolvento
