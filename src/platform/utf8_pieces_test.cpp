#include "platform/utf8_pieces.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kolvento {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// "Zażółć gęślą jaźń 😀" cut at every byte: whatever goes out is whole
// characters, and all of it, in order, is the text.
TEST(Utf8PiecesTest, KeepsACharacterCutBetweenTwoPiecesWhole) {
  const std::string text = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 \xF0\x9F\x98\x80!";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    Utf8Pieces pieces;
    const std::string first = pieces.Take(Bytes(std::string_view(text).substr(0, cut)));
    const std::string second = pieces.Take(Bytes(std::string_view(text).substr(cut)));
    EXPECT_EQ(first + second, text) << "cut at " << cut;
    EXPECT_TRUE(pieces.held().empty()) << "cut at " << cut;
    // The first piece ends on a whole character: it is a prefix of the text
    // that ends at a byte that starts no continuation.
    if (!first.empty()) {
      EXPECT_NE(static_cast<unsigned char>(text[first.size()]) & 0xC0, 0x80)
          << "cut at " << cut << " split a character";
    }
  }
}

TEST(Utf8PiecesTest, PassesOnWhatIsNotUtf8AndHoldsOnlyAStartedCharacter) {
  Utf8Pieces pieces;
  EXPECT_EQ(pieces.Take(Bytes("a\x80\xFF")), "a\x80\xFF") << "stray bytes go out for the conversion to mark";
  EXPECT_EQ(pieces.Take(Bytes("b\xE2\x82")), "b");
  EXPECT_EQ(pieces.held(), "\xE2\x82");
  EXPECT_EQ(pieces.Take(Bytes("\xAC")), "\xE2\x82\xAC") << "the euro sign, whole";
}

}  // namespace
}  // namespace kolvento
