#pragma once

// Runs the real kolvento-cli in a child process, in a directory of the test's own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "test_support/program_run.h"
#include "test_support/temporary_directory.h"

namespace kolvento::cli {

namespace fs = std::filesystem;

using test::Finished;
using test::ReadAll;

// The names in a directory, sorted.
inline std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Compares two files a mebibyte at a time: the files of a long run are
// hundreds of megabytes, too many to hold or to read a byte at a time.
inline testing::AssertionResult SameContents(const fs::path& a, const fs::path& b) {
  std::ifstream in_a(a, std::ios::binary);
  std::ifstream in_b(b, std::ios::binary);
  if (!in_a || !in_b) return testing::AssertionFailure() << "cannot open " << (in_a ? b : a);
  constexpr std::streamsize kChunk = std::streamsize{1} << 20;
  std::vector<char> chunk_a(kChunk);
  std::vector<char> chunk_b(kChunk);
  for (std::streamsize offset = 0;; offset += kChunk) {
    const std::streamsize got_a = in_a.read(chunk_a.data(), kChunk).gcount();
    const std::streamsize got_b = in_b.read(chunk_b.data(), kChunk).gcount();
    const auto end_a = chunk_a.begin() + got_a;
    const auto end_b = chunk_b.begin() + got_b;
    const auto [at_a, at_b] = std::mismatch(chunk_a.begin(), end_a, chunk_b.begin(), end_b);
    if (at_a != end_a || at_b != end_b) {
      return testing::AssertionFailure() << a << " and " << b << " differ from byte "
                                         << offset + (at_a - chunk_a.begin()) << " on";
    }
    if (got_a < kChunk) return testing::AssertionSuccess();
  }
}

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    binary_ = fs::path(build) / "kolvento-cli";
    fs::create_directories(dir_ / "work");
  }

  // Starts the CLI in work/ with `args`; `in_child` runs in the child before
  // exec. Its output goes to files named after `tag`.
  pid_t Start(std::vector<std::string> args, const std::function<void()>& in_child = {},
              const std::string& tag = "run") {
    return test::StartProgram(binary_, std::move(args), dir_ / "work", OutputsOf(tag), in_child);
  }

  Finished Wait(pid_t child, const std::string& tag = "run") { return test::WaitForProgram(child, OutputsOf(tag)); }

  Finished Run(std::vector<std::string> args, const std::function<void()>& in_child = {}) {
    return Wait(Start(std::move(args), in_child));
  }

  // Runs `script` with bash -o pipefail in work/, where $CLI and $INSPECT
  // name the programs; its exit status is the pipeline's.
  Finished Shell(const std::string& script) {
    const fs::path build = binary_.parent_path();
    const std::string with_names =
        "CLI='" + binary_.string() + "' INSPECT='" + (build / "kolvento-inspect").string() + "'; " + script;
    return Wait(
        test::StartProgram("/bin/bash", {"-o", "pipefail", "-c", with_names}, dir_ / "work", OutputsOf("shell")),
        "shell");
  }

  fs::path Work(const char* name) const { return dir_ / "work" / name; }

  // What a child started under `tag` prints, beside work/.
  test::Outputs OutputsOf(const std::string& tag) const { return {dir_ / (tag + ".out"), dir_ / (tag + ".err")}; }

  fs::path binary_;
  test::TemporaryDirectory dir_{"kolvento-cli"};
};

}  // namespace kolvento::cli
