// The caption of the completion box carries the seed whole, as an unsigned
// decimal, so that kolvento-cli --seed makes the same file again.
#include "window_rules/window_words.h"

#include <gtest/gtest.h>

namespace kolvento::window_words {
namespace {

TEST(WindowWordsTest, DoneCaptionCarriesTheSeedWhole) {
  EXPECT_EQ(DoneCaption(0), "Kolvento \u2013 ziarno 0");
  EXPECT_EQ(DoneCaption(4'294'967'295U), "Kolvento \u2013 ziarno 4294967295");
}

}  // namespace
}  // namespace kolvento::window_words
