#include "damage/background_sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sha256.h"

namespace kolvento {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fed in pieces larger and smaller than its blocks, the background digest is
// the digest of the whole.
TEST(BackgroundSha256Test, InTheBackgroundTheSameAsInOnePiece) {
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
