// Replays every input in fuzz/regressions against what expected.txt says of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "callfile/call_file_reader.h"
#include "platform/memory_input_file.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

// Maps each input's name to the words after its first tab. A name listed twice keeps its last
// line, and a file that cannot be opened gives an empty map, which the caller refuses.
std::map<std::string, std::string> ExpectedOutcomes(const fs::path& dir) {
  std::map<std::string, std::string> expected;
  std::ifstream in(dir / "expected.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    expected[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return expected;
}

TEST(FuzzRegressionsTest, EachInputGivesItsExpectedOutcome) {
  const fs::path dir = KOLVENTO_FUZZ_REGRESSIONS_DIR;
  const std::map<std::string, std::string> expected = ExpectedOutcomes(dir);
  ASSERT_FALSE(expected.empty()) << "expected.txt lists the inputs";
  std::size_t replayed = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(dir)) {
    const std::string name = file.path().filename().string();
    if (name == "expected.txt") continue;
    const auto wanted = expected.find(name);
    ASSERT_NE(wanted, expected.end()) << name << " has no line in expected.txt";
    std::ifstream in(file.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // Each input goes through the reader twice, with max_read at SIZE_MAX and at 1, and must give
    // the same words both times: the outcome may not hang on how the bytes are split into reads.
    for (const std::size_t max_read : {SIZE_MAX, std::size_t{1}}) {
      MemoryInputFile input(bytes);
      input.max_read = max_read;
      const ReadOutcome result = test::ReadToEnd(input);
      ASSERT_NE(result.end, ReadEnd::kReadFailed) << name;
      const std::string said = result.violation ? DescribeViolation(*result.violation) : "valid";
      EXPECT_EQ(said, wanted->second) << name;
    }
    ++replayed;
  }
  // Each name replayed was found in the map and is met once in the directory, so equal counts mean
  // that no line is left without its file.
  EXPECT_EQ(replayed, expected.size()) << "every line of expected.txt names a file that is there";
}

}  // namespace
}  // namespace kolvento
