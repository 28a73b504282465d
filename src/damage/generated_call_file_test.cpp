#include "damage/generated_call_file.h"

#include <gtest/gtest.h>

#include "damage/sha256.h"
#include "inspect/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

Bytes ReadAll(InputFile& input, std::size_t piece) {
  Bytes bytes;
  std::vector<std::uint8_t> buffer(piece);
  for (ReadResult read = input.Read(buffer); read.count > 0; read = input.Read(buffer)) {
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.count));
  }
  return bytes;
}

// The run hands its bytes over through a buffer of 1 MiB: a file several
// times that size arrives whole and in order, in both modes.
TEST(GeneratedCallFileTest, IsTheFileTheRunWrites) {
  for (const OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    RunSettings settings;
    settings.count = 300;
    settings.mode = mode;
    settings.seed = 11;
    GeneratedCallFile generated(settings);
    const Bytes bytes = ReadAll(generated, 5000);
    EXPECT_GT(bytes.size(), mode == OutputMode::kPlain ? 150000u : 8000000u);
    EXPECT_EQ(bytes, test::GeneratedFile(mode, 300, 11));
  }
}

TEST(GeneratedCallFileTest, AReaderThatStopsEarlyStopsTheRun) {
  RunSettings settings;
  settings.count = 10000;
  settings.mode = OutputMode::kWithRecordings;
  settings.seed = 1;
  GeneratedCallFile generated(settings);
  std::vector<std::uint8_t> buffer(512);
  ASSERT_EQ(generated.Read(buffer).count, 512u);
  // Leaving the scope joins the run's thread: a run that ignored the stop
  // would write 300 MB into the full buffer and never end.
}

TEST(Sha256Test, KnownDigests) {
  const std::string abc = "abc";
  Sha256 empty;
  EXPECT_EQ(empty.HexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Sha256 digest;
  digest.Update(std::span(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()));
  EXPECT_EQ(digest.HexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Fed in pieces larger and smaller than its blocks, the background digest is
// the digest of the whole.
TEST(Sha256Test, InTheBackgroundTheSameAsInOnePiece) {
  Bytes bytes(3'000'000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 977);
  Sha256 whole;
  whole.Update(bytes);
  BackgroundSha256 pieces;
  std::size_t at = 0;
  for (std::size_t piece = 1; at < bytes.size(); piece = piece * 3 + 1) {
    const std::size_t count = std::min(piece, bytes.size() - at);
    pieces.Update(std::span(bytes).subspan(at, count));
    at += count;
  }
  EXPECT_EQ(pieces.HexDigest(), whole.HexDigest());
}

}  // namespace
}  // namespace kolvento
