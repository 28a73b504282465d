// TemporaryDirectory where there is no mkdtemp: a random name, taken only if
// creating it makes a new directory, so that two tests never share one.
#include <iostream>
#include <random>
#include <system_error>

#include "test_support/temporary_directory.h"

namespace kolvento::test {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
  std::random_device entropy;
  std::mt19937_64 names(static_cast<std::uint64_t>(entropy()) << 32 | entropy());
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + "-";
    for (int i = 0; i < 6; ++i) name += kLetters[names() % (sizeof kLetters - 1)];
    const std::filesystem::path candidate = std::filesystem::temp_directory_path() / name;
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
    if (error) throw std::system_error(error, "create_directory " + candidate.string());
  }
  throw std::runtime_error("no free temporary directory name for " + prefix);
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  // A destructor cannot fail the test, but a directory left behind is said.
  if (error) std::cerr << "cannot remove " << path_ << ": " << error.message() << '\n';
}

}  // namespace kolvento::test
