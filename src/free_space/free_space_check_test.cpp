/*
 * Checks the size estimate against sizes known or counted from generated calls, then the refusals
 * against a fake file system with a set amount of free space. The expected messages also pin down
 * the rounding and units of the sizes.
 */
#include "free_space/free_space_check.h"

#include <gtest/gtest.h>

#include "synthesis/generated_calls.h"
#include "test_support/fake_file_system.h"

namespace kolvento {
namespace {

// The seed must be set, because ActualSize dereferences it; a fixed one makes the estimate and the
// count see the same calls.
RunSettings Plain(int count) {
  RunSettings settings;
  settings.count = count;
  settings.seed = 7;
  return settings;
}

// The bytes the run's calls really make, counted entry by entry.
std::uint64_t ActualSize(const RunSettings& settings) {
  // Covers calls from 0 to the whole count and ignores any part, so it suits settings without one.
  GeneratedCalls calls(*settings.seed, settings.mode, {0, settings.count});
  std::uint64_t bytes = 0;
  while (const auto entry = calls.NextEntry()) bytes += entry->size();
  return bytes;
}

TEST(FreeSpaceCheckTest, EstimatesTheFilesSize) {
  EXPECT_EQ(EstimatedFileSize(Plain(1000)), 512'000u) << "a record per call";
  RunSettings part = Plain(30'000);
  // 30,000 calls in three parts leave 10,000 for this one.
  part.part = RunPart{2, 3};
  EXPECT_EQ(EstimatedFileSize(part), 10'000u * 512) << "the second of three blocks";

  RunSettings few = Plain(kSizeSampleCalls);
  few.mode = OutputMode::kWithRecordings;
  EXPECT_EQ(EstimatedFileSize(few), ActualSize(few)) << "every call sampled: exact";

  // Three times as many calls as are sampled, so the estimate has to be scaled up and may be off
  // by up to 5%.
  RunSettings many = Plain(3 * kSizeSampleCalls);
  many.mode = OutputMode::kWithRecordings;
  const auto actual = static_cast<double>(ActualSize(many));
  EXPECT_NEAR(static_cast<double>(EstimatedFileSize(many)), actual, actual * 0.05) << "scaled from a sample";
}

TEST(FreeSpaceCheckTest, RefusesARunThatCannotFit) {
  const struct {
    const char* comment;
    // No value stands for a file system that does not tell its free space.
    std::optional<std::uint64_t> free;
    RunSettings settings;
    // No value when the run is to go ahead.
    std::optional<std::string> refusal;
  } cases[] = {
      {"too little room", 500'000, Plain(1000),
       "the file does not fit: it needs about 512.0 kB, and . has 500.0 kB free"},
      {"room for exactly the file", 512'000, Plain(1000), std::nullopt},
      {"a file system that does not say", std::nullopt, Plain(1000), std::nullopt},
      {"in another directory", 1'000'000,
       [] {
         // A million calls of 512 bytes make 512 MB, and the directory setting is named in the
         // message.
         RunSettings settings = Plain(1'000'000);
         settings.directory = "calls";
         return settings;
       }(),
       "the file does not fit: it needs about 512.0 MB, and calls has 1.0 MB free"},
      {"under another name", 0,
       [] {
         RunSettings settings = Plain(1);
         // One call is 512 bytes, shown as 0.5 kB; the directory named is the parent of the output
         // path.
         settings.output_path = "out/x.XR6";
         return settings;
       }(),
       "the file does not fit: it needs about 0.5 kB, and out has 0.0 kB free"},
      {"standard output: no file system to ask", 0,
       [] {
         // With no free space at all, going ahead shows that the space was not held against the
         // run.
         RunSettings settings = Plain(1000);
         settings.to_standard_output = true;
         return settings;
       }(),
       std::nullopt},
      {"a device, written as it is", 0,
       [] {
         RunSettings settings = Plain(1000);
         settings.output_path = "/dev/null";
         return settings;
       }(),
       std::nullopt},
  };
  for (const auto& c : cases) {
    FakeFileSystem files;
    files.free_space = c.free;
    // The fake has to know the type of /dev/null, or the path would be taken for a new file in
    // /dev.
    files.types["/dev/null"] = FileType::kCharacterDevice;
    EXPECT_EQ(RefuseWithoutRoom(c.settings, files), c.refusal) << c.comment;
  }
}

// The files of a corpus, told together, in the directory that holds the
// corpus's name: its replacement is built there.
TEST(FreeSpaceCheckTest, RefusesFilesThatCannotFitTogether) {
  FakeFileSystem files;
  files.free_space = 76'000'000'000;
  // An existing directory still gives its parent, as a new name does.
  files.directories.insert("corpora/x");
  files.types["/dev/null"] = FileType::kCharacterDevice;
  files.types["pipe"] = FileType::kFifo;
  const struct {
    const char* path;
    std::optional<std::string> directory;
  } places[] = {
      {"x", "."}, {"corpora/x", "corpora"},    {"corpora/new/", "corpora"},
      {"/", "/"}, {"/dev/null", std::nullopt}, {"pipe", std::nullopt},
  };
  for (const auto& place : places) EXPECT_EQ(DirectoryTakingRoom(place.path, files), place.directory) << place.path;

  EXPECT_EQ(RefuseWithoutRoom(PlannedFiles{".", 95'300'000'000, 29}, files),
            "the files do not fit: they need about 95.3 GB, and . has 76.0 GB free");
  // The same bytes as above for a single file change only the wording.
  EXPECT_EQ(RefuseWithoutRoom(PlannedFiles{".", 95'300'000'000, 1}, files),
            "the file does not fit: it needs about 95.3 GB, and . has 76.0 GB free");
  EXPECT_EQ(RefuseWithoutRoom(PlannedFiles{".", 76'000'000'000, 29}, files), std::nullopt) << "room for exactly them";
  // 14.848 TB is cut to one decimal, 14.8 TB.
  EXPECT_EQ(RefuseWithoutRoom(PlannedFiles{".", 14'848'000'000'000, 29}, files),
            "the files do not fit: they need about 14.8 TB, and . has 76.0 GB free");
}

}  // namespace
}  // namespace kolvento
