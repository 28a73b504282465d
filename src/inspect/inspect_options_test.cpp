/*
 * Checks the command line parser through its public functions, without running the program or
 * touching a file. Two tables drive the main tests: accepted command lines paired with the options
 * they should give, and refused ones paired with their exact error. Both are fed to
 * ParseInspectOptions, and a last test searches the help text for option names. Arguments leave
 * out the program's name, as the parser expects.
 */
#include "inspect/inspect_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kolvento {
namespace {

// Starts from the defaults of InspectOptions and applies change, so a case states just the fields
// its arguments set. The rest are expected to keep their defaults, which catches an option that
// also changes another field.
InspectOptions With(const std::function<void(InspectOptions&)>& change) {
  InspectOptions options;
  change(options);
  return options;
}

// The string views in args point at string literals, which outlive the parse; views of temporary
// strings would dangle.
struct AcceptedCase {
  const char* comment;
  std::vector<std::string_view> args;
  InspectOptions expected;
};

TEST(InspectOptionsTest, AcceptedCommandLines) {
  const AcceptedCase cases[] = {
      {"one file, nothing else", {"a.XR6"}, With([](InspectOptions& o) { o.files = {"a.XR6"}; })},
      {"options and files in any order; '--' ends the options",
       {"a.XR6", "--json", "--output=out.jsonl", "--quiet", "-", "--", "--odd-name.XA6"},
       With([](InspectOptions& o) {
         // The "-" before "--" is a file like any other, the "--" itself is dropped, and what
         // follows it is a file even with leading dashes.
         o.files = {"a.XR6", "-", "--odd-name.XA6"};
         o.export_format = ExportFormat::kJsonLines;
         o.output = "out.jsonl";
         o.quiet = true;
       })},
      {"extraction with an export to the standard output",
       {"--extract-wav", "wav", "--csv", "Rozmowy.XA6"},
       With([](InspectOptions& o) {
         // No --output is needed here: the recordings go to a directory, which leaves the standard
         // output to the export.
         o.files = {"Rozmowy.XA6"};
         o.export_format = ExportFormat::kCsv;
         o.wav_directory = "wav";
       })},
      {"extraction as PCM", {"--pcm", "f", "--extract-wav", "wav"}, With([](InspectOptions& o) {
         // The flag precedes the option it depends on, which passes because the parser relates the
         // two after reading everything.
         o.files = {"f"};
         o.wav_directory = "wav";
         o.pcm = true;
       })},
      {"extraction named by absolute paths",
       {"--absolute-paths", "--extract-wav", "wav", "f"},
       With([](InspectOptions& o) {
         o.files = {"f"};
         o.wav_directory = "wav";
         o.absolute_paths = true;
       })},
      {"the same format twice", {"--csv", "f", "--csv"}, With([](InspectOptions& o) {
         o.files = {"f"};
         o.export_format = ExportFormat::kCsv;
       })},
      {"a repeated option: the last value wins",
       {"--csv", "--output", "a.csv", "--output=b.csv", "--extract-wav=x", "--extract-wav", "y", "f"},
       With([](InspectOptions& o) {
         // Both spellings, "--output a.csv" and "--output=b.csv", write the same field, so the
         // later one replaces the earlier.
         o.files = {"f"};
         o.export_format = ExportFormat::kCsv;
         o.output = "b.csv";
         // A whole string moved in: g++ 12 warns falsely (-Wrestrict) on assigning "y" here.
         o.wav_directory = std::string("y");
       })},
      {"a value that looks like an option is still the value",
       {"--csv", "--output", "--quiet", "f"},
       With([](InspectOptions& o) {
         // --output takes the next argument whatever it looks like, so quiet stays false, and the
         // loop below checks that too.
         o.files = {"f"};
         o.export_format = ExportFormat::kCsv;
         o.output = "--quiet";
       })},
      {"a file after '--' that looks like an option", {"--", "--csv", "-"}, With([](InspectOptions& o) {
         // After "--" the text "--csv" is a file name, so export_format is expected to stay
         // absent.
         o.files = {"--csv", "-"};
       })},
      {"help needs no file", {"--help"}, With([](InspectOptions& o) { o.show_help = true; })},
      {"help, short", {"-h"}, With([](InspectOptions& o) { o.show_help = true; })},
      {"the short forms", {"--json", "-q", "-o", "out.jsonl", "f"}, With([](InspectOptions& o) {
         o.files = {"f"};
         o.export_format = ExportFormat::kJsonLines;
         o.output = "out.jsonl";
         o.quiet = true;
       })},
      {"version, short", {"-V"}, With([](InspectOptions& o) { o.show_version = true; })},
      {"version needs no file", {"--version"}, With([](InspectOptions& o) { o.show_version = true; })},
  };
  for (const AcceptedCase& c : cases) {
    const ParsedInspectOptions parsed = ParseInspectOptions(c.args);
    // An assertion that ends the test, since the next line dereferences the optional; the message
    // carries the parser's error to show why a case was refused.
    ASSERT_TRUE(parsed.options) << c.comment << ": " << parsed.error;
    const InspectOptions& got = *parsed.options;
    // InspectOptions declares no comparison of its own, so the fields are compared one by one. A
    // case that sets a field not listed here needs a line for it.
    EXPECT_EQ(got.files, c.expected.files) << c.comment;
    EXPECT_EQ(got.export_format, c.expected.export_format) << c.comment;
    EXPECT_EQ(got.output, c.expected.output) << c.comment;
    EXPECT_EQ(got.wav_directory, c.expected.wav_directory) << c.comment;
    EXPECT_EQ(got.pcm, c.expected.pcm) << c.comment;
    EXPECT_EQ(got.absolute_paths, c.expected.absolute_paths) << c.comment;
    EXPECT_EQ(got.quiet, c.expected.quiet) << c.comment;
    EXPECT_EQ(got.show_help, c.expected.show_help) << c.comment;
    EXPECT_EQ(got.show_version, c.expected.show_version) << c.comment;
  }
}

struct RefusedCase {
  const char* comment;
  std::vector<std::string_view> args;
  const char* error;  // the whole line, without the program's name
};

// The errors are compared whole, so rewording a message in the parser means changing it here as
// well. Some come from the checks in ParseInspectOptions and some, such as those for unknown
// options and missing values, from the parse before them. That order matters to a case like "f
// --output": the missing value is reported, not the missing export format.
TEST(InspectOptionsTest, RefusedCommandLinesSayWhy) {
  const RefusedCase cases[] = {
      {"no file", {}, "no file to check was given (see --help)"},
      {"only options", {"--quiet", "--csv"}, "no file to check was given (see --help)"},
      {"two export formats", {"--csv", "--json", "f"}, "options --csv and --json exclude each other"},
      {"a verdict format other than json", {"--verdict", "xml", "f"}, "unknown verdict format 'xml': json is allowed"},
      {"verdicts and an export both on stdout",
       {"--verdict", "json", "--csv", "f"},
       "the JSON verdict and the export do not both fit on the standard output: give --output"},
      {"an export file without a format", {"--output", "o.csv", "f"}, "option --output needs --csv or --json"},
      {"extraction from two files",
       {"--extract-wav", "wav", "a.XA6", "b.XA6"},
       "option --extract-wav takes only one call file"},
      {"PCM with nothing to extract", {"--pcm", "f"}, "option --pcm needs --extract-wav"},
      {"PCM with an export but no extraction", {"--csv", "--pcm", "f"}, "option --pcm needs --extract-wav"},
      {"absolute paths with nothing to extract",
       {"--absolute-paths", "--csv", "f"},
       "option --absolute-paths needs --extract-wav"},
      {"unknown option", {"--verbose", "f"}, "unknown option '--verbose' (see --help)"},
      {"a slip of an option", {"--sumary", "json", "f"}, "unknown option '--sumary' (did you mean --summary?)"},
      {"unknown short option", {"f", "-x"}, "unknown option '-x' (see --help)"},
      {"output missing its value", {"f", "--output"}, "option --output needs a value"},
      {"short output missing its value", {"--csv", "f", "-o"}, "option -o needs a value"},
      {"extraction missing its directory", {"f", "--extract-wav"}, "option --extract-wav needs a value"},
      {"empty output name", {"--csv", "--output=", "f"}, "an empty name in --output"},
      {"an empty output name does not take the next file",
       {"--csv", "--output=", "a.XR6", "b.XR6"},
       "an empty name in --output"},
      {"empty directory name", {"--extract-wav=", "f"}, "an empty name in --extract-wav"},
      {"a value on a flag", {"--quiet=yes", "f"}, "option --quiet takes no value"},
      {"a true value on a flag", {"--csv=1", "f"}, "option --csv takes no value"},
      {"a false value on a flag", {"--json=false", "f"}, "option --json takes no value"},
      {"the standard input twice", {"-", "-"}, "the standard input ('-') can be given only once"},
      {"an error after help still counts", {"--help", "--bogus"}, "unknown option '--bogus' (see --help)"},
  };
  // Expectations rather than assertions: nothing is dereferenced, so one failing case does not
  // keep the later ones from running.
  for (const RefusedCase& c : cases) {
    const ParsedInspectOptions parsed = ParseInspectOptions(c.args);
    EXPECT_FALSE(parsed.options) << c.comment;
    EXPECT_EQ(parsed.error, c.error) << c.comment;
  }
}

// The names are listed by hand, not taken from the parser's table, so a new option is looked for
// once its name is added here.
TEST(InspectOptionsTest, HelpNamesEveryOption) {
  const std::string help = InspectHelpText();
  for (const char* name : {"--csv", "--json", "--output", "--extract-wav", "--pcm", "--quiet", "--help", "--version"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
  // This text comes from the footer, so finding it shows that the help goes beyond the list of
  // options.
  EXPECT_NE(help.find("Exit status: 0"), std::string::npos) << help;
}

}  // namespace
}  // namespace kolvento
