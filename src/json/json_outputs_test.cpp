// The JSON the three programs write, read back with nlohmann's parser: every
// line of every output of a small real run, and names that are not UTF-8
// from the command line to the export, the verdict and the damage manifest.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/program_run.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

// The newlines are dropped, and one at the very end adds no empty line. A last line without a
// newline is returned as well, which is why Parsed checks for it separately.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The extension is given with its dot and is the last one of the name: "a.XR6.json" counts as
// ".json". Directories below `dir` are not searched.
std::size_t FilesIn(const fs::path& dir, const std::string& extension) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) count += entry.path().extension() == extension ? 1 : 0;
  return count;
}

// Runs the built programs in a work directory of their own. Their captured output lies beside that
// directory, not in it, so it cannot mix with the files the programs write.
class JsonOutputsTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    // Must stop here on null, as a path cannot be assigned from a null pointer.
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    build_ = build;
    fs::create_directories(Work());
  }

  // The runs share one pair of capture files, so they go one after another: each is waited for
  // before the next can start.
  test::Finished Run(const char* program, std::vector<std::string> args) {
    return test::WaitForProgram(test::StartProgram(build_ / program, std::move(args), Work(), outputs_), outputs_);
  }

  fs::path Work() const { return dir_ / "work"; }

  // Each line parsed, in order; a line that is not one whole JSON object
  // fails the test.
  static std::vector<nlohmann::json> Parsed(const std::string& what, const std::string& text) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line has its newline";
    // The checks here are EXPECT and ADD_FAILURE because an ASSERT returns nothing and does not
    // compile in a function with a result.
    std::vector<nlohmann::json> objects;
    for (const std::string& line : Lines(text)) {
      try {
        objects.push_back(nlohmann::json::parse(line));
        EXPECT_TRUE(objects.back().is_object()) << line;
      } catch (const nlohmann::json::exception& e) {
        // The exception is caught so that the remaining lines are still checked. The bad line is
        // missing from the result, so a count of the objects falls short too.
        ADD_FAILURE() << e.what() << "\n" << line;
      }
    }
    return objects;
  }

  fs::path build_;
  test::TemporaryDirectory dir_{"kolvento-json"};
  // Built from dir_, so it has to be declared after it.
  test::Outputs outputs_{dir_ / "out", dir_ / "err"};
};

TEST_F(JsonOutputsTest, EveryLineOfEveryJsonOutputOfARealRunIsJson) {
  ASSERT_EQ(Run("kolvento-cli", {"-q", "--seed", "3", "--count", "40", "-o", "plain.XR6"}).exit_code, 0);
  ASSERT_EQ(Run("kolvento-cli", {"-q", "--seed", "3", "--count", "20", "--recordings", "-o", "rec.XA6"}).exit_code, 0);
  // The quotes in the name have to be escaped in JSON, both in the verdict and in the damage
  // manifest.
  const test::Finished damaged = Run("kolvento-damage", {"--from", "plain.XR6", "--rule", "text-not-digit", "--entry",
                                                         "2", "-o", "damaged \"quoted\".XR6"});
  ASSERT_EQ(damaged.exit_code, 0) << damaged.err;
  const test::Finished corpus = Run("kolvento-damage", {"--from", "rec.XA6", "--all", "corpus"});
  ASSERT_EQ(corpus.exit_code, 0) << corpus.err;
  const test::Finished exported =
      Run("kolvento-inspect", {"-q", "--json", "--output", "export.jsonl", "plain.XR6", "rec.XA6"});
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  const test::Finished extracted = Run("kolvento-inspect", {"-q", "--extract-wav", "wav", "rec.XA6"});
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  // Two whole files, a broken one and a missing one: the verdicts come in this order, which the
  // indices below rely on.
  const test::Finished verdicts =
      Run("kolvento-inspect", {"--verdict", "json", "plain.XR6", "rec.XA6", "damaged \"quoted\".XR6", "missing.XR6"});
  ASSERT_EQ(verdicts.exit_code, 1) << "one file broken, one missing: " << verdicts.err;

  const auto verdict = Parsed("--verdict json", verdicts.out);
  // The size is checked first because the lines below index up to 3.
  ASSERT_EQ(verdict.size(), 4u) << verdicts.out;
  EXPECT_EQ(verdict[2]["file"], "damaged \"quoted\".XR6");
  EXPECT_EQ(verdict[2]["rule"], "text-not-digit");
  // A file that is not there has broken no rule, so the field is null.
  EXPECT_TRUE(verdict[3]["rule"].is_null());
  // The export was made from the same two files as the first two verdicts, so their entry counts
  // add up to its number of lines.
  const auto entries = verdict[0]["entries"].get<std::size_t>() + verdict[1]["entries"].get<std::size_t>();
  EXPECT_EQ(Parsed("--json", test::ReadAll(Work() / "export.jsonl")).size(), entries) << "a line per entry";
  EXPECT_EQ(Parsed("manifest.jsonl", test::ReadAll(Work() / "wav" / "manifest.jsonl")).size(),
            FilesIn(Work() / "wav", ".wav"))
      << "a line per recording";
  // The corpus is made from a file with recordings, yet both extensions are counted, so that the
  // total covers either kind of file in it.
  EXPECT_EQ(Parsed("corpus.jsonl", test::ReadAll(Work() / "corpus" / "corpus.jsonl")).size(),
            FilesIn(Work() / "corpus", ".XA6") + FilesIn(Work() / "corpus", ".XR6"))
      << "a line per corpus file";
  const auto manifest = Parsed("the damage manifest", test::ReadAll(Work() / "damaged \"quoted\".XR6.json"));
  ASSERT_EQ(manifest.size(), 1u);
  EXPECT_EQ(manifest[0]["name"], "damaged \"quoted\".XR6");
  EXPECT_EQ(manifest[0]["verdict"]["rule"], "text-not-digit");
}

// A name from the command line that is not UTF-8 comes out the same in the
// export, the verdict and the damage manifest: each invalid byte as \xhh,
// and the name's bytes in hex beside it. A valid name comes out as it is,
// with no hex.
TEST_F(JsonOutputsTest, ANameThatIsNotUtf8LeadsBackToItsFileInEveryOutput) {
  struct Case {
    const char* what;
    std::string name;
    std::string text;                // the name as the JSON string holds it
    // 61ff2e585236 is the whole name, 'a', FF, '.', 'X', 'R', '6', and not just the invalid byte.
    // It is empty for a valid name, where the field must be absent.
    std::optional<std::string> hex;  // its "_hex" field
  };
  // The Polish name is split in two literals because a hex escape takes all hex digits after it,
  // and the 'c' of "czenia" is one. In the overlong case C0 starts no sequence and AE cannot stand
  // alone, so each is escaped by itself.
  const Case cases[] = {
      {"ASCII", "calls.XR6", "calls.XR6", std::nullopt},
      {"multi-byte UTF-8",
       "po\xC5\x82\xC4\x85"
       "czenia.XR6",
       "po\xC5\x82\xC4\x85"
       "czenia.XR6",
       std::nullopt},
      {"a lone 0xFF", "a\xFF.XR6", "a\\xff.XR6", "61ff2e585236"},
      {"a sequence cut short", "b\xC5.XR6", "b\\xc5.XR6", "62c52e585236"},
      {"an overlong encoding", "c\xC0\xAE.XR6", "c\\xc0\\xae.XR6", "63c0ae2e585236"},
  };
  ASSERT_EQ(Run("kolvento-cli", {"-q", "--seed", "9", "--count", "3", "-o", "source.XR6"}).exit_code, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(Work() / "source.XR6", Work() / c.name, fs::copy_options::overwrite_existing);

    const test::Finished exported = Run("kolvento-inspect", {"-q", "--json", c.name});
    ASSERT_EQ(exported.exit_code, 0) << exported.err;
    const test::Finished verdicts = Run("kolvento-inspect", {"--verdict", "json", c.name});
    ASSERT_EQ(verdicts.exit_code, 0) << verdicts.err;
    // The prefix keeps the damaged file from replacing its source and leaves the bytes under test
    // in the name.
    const std::string damaged = "x-" + c.name;
    const test::Finished damage =
        Run("kolvento-damage", {"--from", c.name, "--rule", "kind-out-of-range", "--entry", "1", "-o", damaged});
    ASSERT_EQ(damage.exit_code, 0) << damage.err;

    if (!c.hex) {
      // Exactly the bytes a valid name has always given.
      EXPECT_EQ(verdicts.out, "{\"file\":\"" + c.name + "\",\"valid\":true,\"format\":\"plain\",\"entries\":3}\n");
      // rfind from position 0 can match only at the start, so this asks whether the line begins
      // with the text.
      EXPECT_EQ(Lines(exported.out).at(0).rfind("{\"file\":\"" + c.name + "\",\"entry\":1,\"offset\":0,", 0), 0u)
          << exported.out;
    }
    struct Output {
      const char* what;
      std::string text;
      const char* field;
      std::string name;
    };
    const Output outputs[] = {
        {"--json", exported.out, "file", c.text},
        {"--verdict json", verdicts.out, "file", c.text},
        {"the damage manifest", test::ReadAll(Work() / (damaged + ".json")), "name", "x-" + c.text},
    };
    for (const Output& output : outputs) {
      SCOPED_TRACE(output.what);
      const auto objects = Parsed(output.what, output.text);
      // Without an object the loop below would pass with nothing checked.
      ASSERT_FALSE(objects.empty());
      for (const nlohmann::json& object : objects) {
        EXPECT_EQ(object[output.field], output.name);
        const std::string hex_field = std::string(output.field) + "_hex";
        // Must hold before the field is read: the object is const, and reading a missing key from
        // it is undefined.
        ASSERT_EQ(object.contains(hex_field), c.hex.has_value());
        if (c.hex) {
          // The manifest's name has the prefix "x-", which is 78 2d in hex. The field is compared
          // through std::string, as two char pointers would be compared by address.
          EXPECT_EQ(object[hex_field], (output.field == std::string("name") ? "782d" : "") + *c.hex);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kolvento
