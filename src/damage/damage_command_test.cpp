#include "damage/damage_command.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/sha256.h"
#include "test_support/fake_file_system.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

class DamageCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    disk_.files["in.XR6"] = test::GeneratedFile(OutputMode::kPlain, 12, 3);
    disk_.files["in.XA6"] = test::GeneratedFile(OutputMode::kWithRecordings, 12, 3);
  }

  int Run(const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    const ParsedDamageOptions parsed = ParseDamageOptions(views);
    EXPECT_TRUE(parsed.options) << parsed.error;
    if (!parsed.options) return -1;
    return RunDamage(*parsed.options, disk_);
  }

  std::string Errors() const { return disk_.Text("/dev/stderr"); }

  // Nothing but the two sources: no output, manifest or temporary file.
  testing::AssertionResult NothingLeft() const {
    std::set<std::string> names;
    for (const auto& [name, bytes] : disk_.files) {
      if (!name.starts_with("/dev/")) names.insert(name);
    }
    if (names != std::set<std::string>{"in.XA6", "in.XR6"} || !disk_.open_paths.empty()) {
      std::string list;
      for (const std::string& name : names) list += name + " ";
      return testing::AssertionFailure() << "left on disk: " << list;
    }
    return testing::AssertionSuccess();
  }

  FakeFileSystem disk_;
};

TEST_F(DamageCommandTest, WritesTheDamagedCopyAndAManifestNamingTheSourceByItsDigest) {
  ASSERT_EQ(Run({"--from", "in.XA6", "--rule", "recording-header", "--entry", "3", "-o", "out.XA6"}), kExitSuccess);
  const ReadOutcome read = test::ReadToEnd(disk_.files.at("out.XA6"));
  ASSERT_EQ(read.end, ReadEnd::kViolation);
  EXPECT_EQ(read.violation->rule, Rule::kRecordingHeader);
  EXPECT_EQ(read.violation->entry, 3u);

  Sha256 digest;
  digest.Update(disk_.files.at("in.XA6"));
  const std::string manifest = disk_.Text("out.XA6.json");
  EXPECT_NE(manifest.find("\"source\":{\"sha256\":\"" + digest.HexDigest() + "\"}"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"verdict\":{\"valid\":false,\"rule\":\"recording-header\",\"entry\":3,\"offset\":" +
                          std::to_string(read.violation->offset) + "}}\n"),
            std::string::npos)
      << manifest;
  EXPECT_EQ(disk_.Text("/dev/stdout"),
            "out.XA6: broken rule recording-header, entry 3, byte " + std::to_string(read.violation->offset) + "\n");
}

TEST_F(DamageCommandTest, ADrawnEntryDependsOnTheEntrySeedAlone) {
  ASSERT_EQ(Run({"--from", "in.XR6", "--rule", "value-out-of-range", "-o", "a.XR6"}), kExitSuccess);
  ASSERT_EQ(Run({"--from", "in.XR6", "--rule", "value-out-of-range", "--entry-seed", "0", "-o", "b.XR6"}),
            kExitSuccess);
  EXPECT_EQ(disk_.files.at("a.XR6"), disk_.files.at("b.XR6"));
  std::set<std::uint64_t> entries;
  for (const char* seed : {"1", "2", "3", "4", "5", "6"}) {
    ASSERT_EQ(Run({"--from", "in.XR6", "--rule", "value-out-of-range", "--entry-seed", seed, "-o", "c.XR6"}),
              kExitSuccess);
    const ReadOutcome read = test::ReadToEnd(disk_.files.at("c.XR6"));
    ASSERT_EQ(read.end, ReadEnd::kViolation);
    entries.insert(read.violation->entry);
  }
  EXPECT_GT(entries.size(), 1u) << "six seeds drew one entry";
  EXPECT_LE(*entries.rbegin(), 12u);
}

// Damage that cannot give its verdict in this source: refused before a byte
// is written, with one line and exit status 2.
TEST_F(DamageCommandTest, RefusesDamageThatCannotBeMade) {
  disk_.links["alias.XR6"] = "in.XR6";
  const struct {
    std::vector<std::string> args;
    const char* says;
  } rows[] = {
      // A recording rule in a plain file.
      {{"--from", "in.XR6", "--rule", "recording-samples", "--entry", "1"},
       "cannot be broken in a file without recordings"},
      {{"--seed", "3", "--count", "12", "--rule", "kind-without-recording"},
       "cannot be broken in a file without recordings"},
      // Its first record decides the format.
      {{"--from", "in.XR6", "--rule", "recording-length-in-plain", "--entry", "1"}, "it takes entries from 2"},
      // Beyond the file: found only at its end, and the copy is dropped.
      {{"--from", "in.XR6", "--rule", "kind-out-of-range", "--entry", "13", "-o", "o.XR6"},
       "the file has no entry 13: the source has 12 entries"},
      // Writing over the source, under its own name or another.
      {{"--from", "in.XR6", "--rule", "kind-out-of-range", "-o", "in.XR6"},
       "in.XR6 is the same file as the input in.XR6"},
      {{"--from", "in.XR6", "--rule", "kind-out-of-range", "-o", "alias.XR6"},
       "alias.XR6 is the same file as the input in.XR6"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[3]);
    disk_.files["/dev/stderr"].clear();
    EXPECT_EQ(Run(row.args), kExitUsage);
    EXPECT_NE(Errors().find(row.says), std::string::npos) << Errors();
    EXPECT_TRUE(NothingLeft());
  }
}

TEST_F(DamageCommandTest, RefusesAnUnsoundSourceWithTheInspectorsLine) {
  Bytes& bytes = disk_.files["in.XR6"];
  bytes[512 + 22] = 9;  // entry 2's kind
  EXPECT_EQ(Run({"--from", "in.XR6", "--all", "corpus"}), kExitFailure);
  EXPECT_EQ(Errors().substr(0, Errors().find('\n')),
            "in.XR6: error: entry 2, byte 534: field kind has the value 9, allowed 0 to 3");
  EXPECT_TRUE(NothingLeft());
  EXPECT_TRUE(disk_.directories.empty()) << "the source is checked before the corpus is begun";
}

// Outputs that cannot fit in the free space of their disk are refused
// together, before any is begun, in the cli's words and with its status 1;
// with room for them, though only just, they are made.
TEST_F(DamageCommandTest, RefusesOutputsThatCannotFitBeforeWritingAny) {
  ASSERT_EQ(Run({"--from", "in.XA6", "--all", "corpus"}), kExitSuccess) << Errors();
  std::uint64_t corpus_bytes = 0;
  for (const auto& [name, bytes] : disk_.files) {
    if (name.starts_with("corpus/")) corpus_bytes += bytes.size();
  }
  FakeFileSystem fresh;
  fresh.files = {{"in.XA6", disk_.files.at("in.XA6")}, {"in.XR6", disk_.files.at("in.XR6")}};
  disk_ = std::move(fresh);

  // The estimate is off by a few entries of 12 at most.
  disk_.free_space = corpus_bytes * 9 / 10;
  EXPECT_EQ(Run({"--from", "in.XA6", "--all", "corpus"}), kExitFailure) << "a tenth too little room";
  EXPECT_EQ(Errors().find("kolvento-damage: the files do not fit: they need about "), 0u) << Errors();
  EXPECT_TRUE(NothingLeft());
  EXPECT_TRUE(disk_.directories.empty()) << "the corpus's directory was begun";

  const struct {
    std::vector<std::string> args;
    std::uint64_t free;
    const char* error;
  } refused[] = {
      {{"--from", "in.XR6", "--rule", "kind-out-of-range", "--entry", "2", "-o", "out/x.XR6"},
       6'000,
       "kolvento-damage: the file does not fit: it needs about 6.1 kB, and out has 6.0 kB free\n"},
      // A generated source of the largest count is judged at once, without a
      // pass over its billion calls.
      {{"--seed", "1", "--count", "1000000000", "--all", "x"},
       76'000'000'000,
       "kolvento-damage: the files do not fit: they need about 10.0 TB, and . has 76.0 GB free\n"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.args.back());
    disk_.files["/dev/stderr"].clear();
    disk_.free_space = row.free;
    EXPECT_EQ(Run(row.args), kExitFailure);
    EXPECT_EQ(Errors(), row.error);
    EXPECT_TRUE(NothingLeft());
  }

  // A source cut inside its first record plans no file: its own error, not one of room.
  disk_.files["/dev/stderr"].clear();
  disk_.files["short.XR6"] = Bytes(100, 0);
  EXPECT_EQ(Run({"--from", "short.XR6", "--all", "corpus"}), kExitFailure);
  EXPECT_NE(Errors().find("short.XR6: error: "), std::string::npos) << Errors();
  disk_.files.erase("short.XR6");

  disk_.files["/dev/stderr"].clear();
  disk_.free_space = corpus_bytes * 11 / 10;
  EXPECT_EQ(Run({"--from", "in.XA6", "--all", "corpus"}), kExitSuccess) << "a tenth to spare: " << Errors();
}

// Whatever fails on the way out, no output, manifest or temporary file is
// left behind, and the exit status is 1.
TEST_F(DamageCommandTest, LeavesNothingWhenAnOutputCannotBeWritten) {
  const struct {
    const char* what;
    void (*inject)(FakeFileSystem&);
  } faults[] = {
      {"an unwritable directory", [](FakeFileSystem& disk) { disk.fail_create = true; }},
      {"a directory that cannot be made", [](FakeFileSystem& disk) { disk.fail_make_directory = true; }},
      {"a full disk midway", [](FakeFileSystem& disk) { disk.fail_write_number = 40; }},
      {"a failed rename", [](FakeFileSystem& disk) { disk.fail_rename = true; }},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.what);
    FakeFileSystem fresh;
    fresh.files = {{"in.XA6", disk_.files.at("in.XA6")}, {"in.XR6", disk_.files.at("in.XR6")}};
    disk_ = std::move(fresh);
    fault.inject(disk_);
    EXPECT_EQ(Run({"--seed", "3", "--count", "12", "--recordings", "--all", "corpus"}), kExitFailure);
    EXPECT_NE(Errors().find("error"), std::string::npos);
    EXPECT_TRUE(NothingLeft());
  }
}

}  // namespace
}  // namespace kolvento
