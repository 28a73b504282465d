/*
 * Makes a uniquely named directory on construction and removes the whole tree on destruction. If
 * making it throws, no destructor runs, so there is nothing to undo.
 */
#include "test_support/temporary_directory.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <vector>

namespace kolvento::test {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
  const std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp writes the final name over the X's in place, so it needs a writable, null-terminated
  // copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = name.data();
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code error;
  // Reports through `error` instead of throwing, since an exception leaving a destructor would end
  // the process.
  std::filesystem::remove_all(path_, error);
  // A destructor cannot fail the test, but a directory left behind is said.
  if (error) std::cerr << "cannot remove " << path_ << ": " << error.message() << '\n';
}

}  // namespace kolvento::test
