#include "inspect/inspect_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolvento {
namespace {

ParsedInspectOptions Parse(std::vector<std::string_view> args) { return ParseInspectOptions(args); }

TEST(InspectOptionsTest, BadUsageIsRefusedWithAReason) {
  struct Case {
    std::vector<std::string_view> args;
    const char* error_contains;
  };
  const Case cases[] = {
      {{}, "nie podano pliku"},
      {{"--csv", "--json", "f"}, "wykluczają się"},
      {{"--output", "o.csv", "f"}, "wymaga --csv albo --json"},
      {{"--extract-wav", "wav", "a.XA6", "b.XA6"}, "tylko jeden plik"},
      {{"--verbose", "f"}, "nieznana opcja '--verbose'"},
      {{"f", "--output"}, "wymaga wartości"},
      {{"--csv", "--output=", "f"}, "pusta nazwa"},
      {{"--quiet=yes", "f"}, "nie przyjmuje wartości"},
      {{"-", "-"}, "tylko raz"},
  };
  for (const Case& c : cases) {
    const ParsedInspectOptions parsed = Parse(c.args);
    EXPECT_FALSE(parsed.options) << c.error_contains;
    EXPECT_NE(parsed.error.find(c.error_contains), std::string::npos) << parsed.error;
  }
}

TEST(InspectOptionsTest, OptionsAndFilesMayComeInAnyOrder) {
  const ParsedInspectOptions parsed =
      Parse({"a.XR6", "--json", "--output=out.jsonl", "--quiet", "-", "--", "--odd-name.XA6"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const InspectOptions& o = *parsed.options;
  EXPECT_EQ(o.files, (std::vector<std::string>{"a.XR6", "-", "--odd-name.XA6"}));
  EXPECT_EQ(o.export_format, ExportFormat::kJsonLines);
  EXPECT_EQ(o.output, "out.jsonl");
  EXPECT_TRUE(o.quiet);
  EXPECT_FALSE(o.wav_directory);

  const ParsedInspectOptions extract = Parse({"--extract-wav", "wav", "--csv", "Rozmowy.XA6"});
  ASSERT_TRUE(extract.options) << extract.error;
  EXPECT_EQ(extract.options->wav_directory, "wav");
  EXPECT_EQ(extract.options->export_format, ExportFormat::kCsv);
  EXPECT_FALSE(extract.options->output) << "the export goes to standard output";

  EXPECT_TRUE(Parse({"--help"}).options->show_help) << "help needs no file";
}

}  // namespace
}  // namespace kolvento
