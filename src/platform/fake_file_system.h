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

// An in-memory file system for tests. Files are byte vectors by path; any
// step can be told to fail, and every write is counted so a test can fail
// exactly the k-th one.
class FakeFileSystem final : public FileSystem {
 public:
  CreatedFile CreateExclusive(const std::string& path) override;

  // What the disk holds now; a discarded file is gone from here.
  std::map<std::string, std::vector<std::uint8_t>> files;

  // Fault injection.
  bool fail_create = false;
  std::optional<std::size_t> fail_write_number;  // 0-based count of Write calls
  bool fail_close = false;

  // What happened.
  std::size_t write_calls = 0;
  std::vector<std::size_t> write_sizes;  // the size of each successful Write
  std::set<std::string> open_paths;      // created and not yet closed or discarded
  std::vector<std::string> discarded;
};

}  // namespace kolvento
