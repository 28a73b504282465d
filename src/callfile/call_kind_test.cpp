#include "callfile/call_kind.h"

#include <gtest/gtest.h>

namespace kolvento {
namespace {

// What each kind carries, as the file format documents it.
TEST(CallKindTest, EachKindCarriesWhatTheFormatSays) {
  struct Case {
    std::uint8_t byte;
    bool known;
    bool odd;        // odd_code4 and odd_digit
    bool value999;   // value999 and its copy
    bool recording;  // a place in the file with recordings
  };
  const Case cases[] = {
      {0, true, false, false, true}, {1, true, true, true, true},     {2, true, false, false, false},
      {3, true, true, false, false}, {4, false, false, false, false}, {255, false, false, false, false},
  };
  for (const Case& c : cases) {
    const auto kind = static_cast<CallKind>(c.byte);
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(KindNumber(kind), c.byte);
    EXPECT_EQ(IsKnownKind(kind), c.known);
    if (!c.known) continue;  // a damaged byte says nothing about the fields
    EXPECT_EQ(IsOddKind(kind), c.odd);
    EXPECT_EQ(CarriesValue999(kind), c.value999);
    EXPECT_EQ(HasRecording(kind), c.recording);
  }
}

}  // namespace
}  // namespace kolvento
