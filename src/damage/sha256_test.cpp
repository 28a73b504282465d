/*
 * Checks the digest against the known values for no input and for "abc", and the background digest
 * against the one made on the caller's thread.
 */
#include "damage/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kolvento {
namespace {

using Bytes = std::vector<std::uint8_t>;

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
  // The second term keeps the bytes from repeating every 256, so that two whole blocks hashed in
  // the wrong order would change the digest.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 977);
  Sha256 whole;
  whole.Update(bytes);
  BackgroundSha256 pieces;
  std::size_t at = 0;
  // Pieces of 1, 4, 13, 40 and so on; the last, 1,804,265 bytes, needs 28 blocks, so some of the
  // 16 are used again.
  for (std::size_t piece = 1; at < bytes.size(); piece = piece * 3 + 1) {
    const std::size_t count = std::min(piece, bytes.size() - at);
    pieces.Update(std::span(bytes).subspan(at, count));
    at += count;
  }
  EXPECT_EQ(pieces.HexDigest(), whole.HexDigest());
}

}  // namespace
}  // namespace kolvento
