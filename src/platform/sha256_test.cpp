/*
 * Checks SHA-256 digests against fixed hex strings, for empty input, for input fed whole and for
 * input fed in pieces.
 */
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace kolvento {
namespace {

TEST(Sha256Test, KnownDigests) {
  const std::string abc = "abc";
  // HexDigest() ends the stream, so each digest needs an object of its own.
  Sha256 empty;
  EXPECT_EQ(empty.HexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Sha256 digest;
  digest.Update(std::span(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()));
  EXPECT_EQ(digest.HexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex(abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Fed in pieces, the digest is the digest of the whole.
TEST(Sha256Test, InPiecesTheSameAsInOnePiece) {
  const std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  Sha256 pieces;
  // The pieces are 1, 3, 7 and 15 bytes, which brings `at` to 26; the next would be 31, but
  // substr() cuts it to the 30 left of 56.
  for (std::size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 2 + 1) {
    const std::string_view part = std::string_view(text).substr(at, piece);
    pieces.Update(std::span(reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
  }
  EXPECT_EQ(pieces.HexDigest(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
}  // namespace kolvento
