#pragma once

#include <filesystem>
#include <string>

namespace kolvento::test {

// A fresh directory under the system's temporary directory, named
// <prefix>-XXXXXX, removed with everything in it when this goes out of scope,
// also when a test returns early on a failed assertion or throws.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(const std::string& prefix = "kolvento");
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace kolvento::test
