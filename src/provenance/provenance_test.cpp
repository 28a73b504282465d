/*
 * Checks the JSON text of a provenance and its parser from both sides. One test pins the exact
 * bytes written, and the next sends three provenances through writer and parser. A table pairs
 * broken texts, nearly all made by editing one good text, with the errors they must give. The last
 * test goes through a fake file system to cover opening and the size limit. WithScenario supplies
 * the starting value, and ExpectSame compares what was read field by field.
 */
#include "provenance/provenance.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/sha256.h"
#include "test_support/fake_file_system.h"

namespace kolvento::provenance {
namespace {

// A scenario's text with everything JSON must escape or carry as it is: a
// quote, a backslash, a tab, newlines, and letters beyond ASCII.
constexpr std::string_view kScenarioText = "# \"biuro\" \\ \tłódź\n[kinds]\nweights = [1, 1, 0, 0]\n";

// Fills both optional fields and puts seed and count at the largest values the parser accepts,
// 4294967295 and 1000000000. The digest is computed from the same text, so the two agree until a
// test edits one of them.
Provenance WithScenario() {
  return {.version = "0.1.0",
          .seed = 4294967295,
          .count = 1'000'000'000,
          .part = RunPart{2, 3},
          .mode = OutputMode::kWithRecordings,
          .scenario = ScenarioSource{Sha256Hex(kScenarioText), std::string(kScenarioText)}};
}

// The presence checks are ASSERTs because the values are dereferenced right after them. A mismatch
// there ends this helper early, but not the test that called it.
void ExpectSame(const Provenance& read, const Provenance& written) {
  EXPECT_EQ(read.version, written.version);
  EXPECT_EQ(read.seed, written.seed);
  EXPECT_EQ(read.count, written.count);
  ASSERT_EQ(read.part.has_value(), written.part.has_value());
  if (read.part) {
    EXPECT_EQ(read.part->index, written.part->index);
    EXPECT_EQ(read.part->count, written.part->count);
  }
  EXPECT_EQ(read.mode, written.mode);
  ASSERT_EQ(read.scenario.has_value(), written.scenario.has_value());
  if (read.scenario) {
    EXPECT_EQ(read.scenario->sha256, written.scenario->sha256);
    EXPECT_EQ(read.scenario->text, written.scenario->text);
  }
}

// The bytes are a format other programs read: one object on one line, its
// keys in the documented order, null for what a run does not have.
TEST(ProvenanceTest, IsOneLineOfJsonWithItsKeysInOrder) {
  // No mode is given here, so the expected "plain" also pins the default of that field.
  const Provenance plain{.version = "0.1.0", .seed = 42, .count = 1000, .part = std::nullopt, .scenario = std::nullopt};
  EXPECT_EQ(ProvenanceText(plain),
            "{\"program\":\"kolvento-cli\",\"version\":\"0.1.0\",\"seed\":42,\"count\":1000,\"part\":null,"
            "\"mode\":\"plain\",\"scenario\":null}\n");
  const std::string text = ProvenanceText(WithScenario());
  // The first newline is also the last byte, so the newlines inside the scenario's text must have
  // been written as escapes.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  const nlohmann::json parsed = nlohmann::json::parse(text);
  EXPECT_EQ(parsed["part"], nlohmann::json::parse(R"({"index":2,"of":3})"));
  EXPECT_EQ(parsed["mode"], "recordings");
  EXPECT_EQ(parsed["scenario"]["text"], kScenarioText) << "the scenario's text is carried byte for byte";
}

TEST(ProvenanceTest, ReadsBackWhatItWrites) {
  // Together the three values cover each optional field present and absent, both modes, and both
  // ends of the number ranges: seed 0 and count 1 against 4294967295 and 1000000000.
  Provenance whole = WithScenario();
  whole.part.reset();
  whole.mode = OutputMode::kPlain;
  Provenance without_scenario = WithScenario();
  without_scenario.scenario.reset();
  without_scenario.seed = 0;
  without_scenario.count = 1;
  for (const Provenance& written : {WithScenario(), whole, without_scenario}) {
    SCOPED_TRACE(ProvenanceText(written));
    const ReadResult read = ParseProvenance(ProvenanceText(written), "p.json");
    ASSERT_TRUE(read.provenance) << read.error;
    ExpectSame(*read.provenance, written);
  }
}

// Each way a provenance file can be wrong is refused in one line that names
// the file and what is wrong; a scenario whose text is not that of its
// digest above all, since it would judge the file by other laws.
TEST(ProvenanceTest, RefusesAFileThatIsWrongInOneLineNamingIt) {
  const std::string good = ProvenanceText(WithScenario());
  // Replaces the first occurrence of `from` in a copy of the good text. The EXPECT reports a
  // search text that the format does not contain; replace would then throw, since npos lies past
  // the end.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string digest = Sha256Hex(kScenarioText);
  // Each error is the start of the expected message, so details such as the JSON parser's own
  // words can follow it. Three seed cases would slip through a plain narrowing to 32 bits: -1 and
  // 18446744073709551615 would become 4294967295, and 4294967296 would become 0. Swapping the
  // weights leaves the stored digest as it was, which is what makes text and digest disagree.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"{\"program\":", "p.json: not valid JSON: "},
      {"[1, 2]", "p.json: a provenance file holds one JSON object"},
      {with("\"mode\"", "\"modes\""), "p.json: unknown key 'modes'"},
      {with(",\"of\":3", R"(,"of":3,"step":1)"), "p.json: unknown key 'part.step'"},
      {with("\"seed\":4294967295,", ""), "p.json: seed is missing"},
      {with("4294967295", "4294967296"), "p.json: seed must be an integer from 0 to 4294967295"},
      {with("4294967295", "-1"), "p.json: seed must be an integer from 0 to 4294967295"},
      {with("4294967295", "18446744073709551615"), "p.json: seed must be an integer from 0 to 4294967295"},
      {with("1000000000", "0"), "p.json: count must be an integer from 1 to 1000000000"},
      {with("1000000000", "1.5"), "p.json: count must be an integer from 1 to 1000000000"},
      {with("\"index\":2", "\"index\":4"), "p.json: part.index must be an integer from 1 to 3"},
      {with(R"({"index":2,"of":3})", R"("2/3")"), "p.json: part must be an object or null"},
      {with("\"recordings\"", "\"mixed\""), R"(p.json: mode must be one of "plain", "recordings")"},
      {with("\"kolvento-cli\"", "\"kolvento-damage\""), "p.json: program must be \"kolvento-cli\""},
      {with("\"0.1.0\"", "1"), "p.json: version must be a string"},
      {with(digest, "ABC"), "p.json: scenario.sha256 must be 64 lowercase hexadecimal digits"},
      {with("\"scenario\":{", R"("scenario":{"sha":1,)"), "p.json: unknown key 'scenario.sha'"},
      {with("[1, 1, 0, 0]", "[0, 0, 1, 1]"),
       "p.json: the scenario's text does not match its SHA-256 " + digest + ": the text's is "},
      {with(digest, std::string(64, '0')),
       "p.json: the scenario's text does not match its SHA-256 " + std::string(64, '0') + ": the text's is " + digest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ReadResult read = ParseProvenance(c.text, "p.json");
    EXPECT_FALSE(read.provenance);
    // substr clips to the message's length, so a message that is too short fails the comparison
    // instead of throwing.
    EXPECT_EQ(read.error.substr(0, c.error.size()), c.error) << read.error;
    EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
  }
}

TEST(ProvenanceTest, ReadsAFileThroughTheFileSystemAndRefusesOneTooLarge) {
  FakeFileSystem files;
  const std::string text = ProvenanceText(WithScenario());
  files.files["p.json"] = std::vector<std::uint8_t>(text.begin(), text.end());
  const ReadResult read = ReadProvenanceFile(files, "p.json");
  ASSERT_TRUE(read.provenance) << read.error;
  ExpectSame(*read.provenance, WithScenario());

  EXPECT_EQ(ReadProvenanceFile(files, "missing.json").error, "open missing.json: No such file or directory");
  // One byte over the limit. Spaces alone are not valid JSON either, so getting the size message
  // shows that the size is judged before the content.
  files.files["large.json"] = std::vector<std::uint8_t>(kMaxFileBytes + 1, ' ');
  EXPECT_EQ(ReadProvenanceFile(files, "large.json").error,
            "large.json: too large for a provenance file (more than " + std::to_string(kMaxFileBytes) + " bytes)");
}

}  // namespace
}  // namespace kolvento::provenance
