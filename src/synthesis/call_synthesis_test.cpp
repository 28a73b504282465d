/*
 * Checks call synthesis from two sides. Scripted sources hand SynthesizeCall chosen answers, which
 * pins down the bounds it asks for, their order, the field each answer ends in and both sides of
 * the thresholds. A fixture then makes 200000 calls from a fixed seed, once, for the tests of
 * proportions, digits and timestamps. The scripts go by position, so a draw added, dropped or
 * moved in the synthesis shifts the answers after it and breaks these tests.
 */
#include "synthesis/call_synthesis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "callfile/ole_date.h"
#include "test_support/scripted_random_source.h"

namespace kolvento {
namespace {

using test::Concat;
using test::Repeat;

// One call to synthesize: the three draws that decide its shape, and the bounds that shape must
// then ask for, from first to last.
struct OrderCase {
  const char* comment;
  std::uint32_t kind_draw;    // 0..99
  std::uint32_t shape_draw;   // 0..998
  std::uint32_t option_draw;  // 0..998
  std::vector<std::uint32_t> bounds;
};

// The bounds each shape of call must ask for, in order. The kind, number and
// optional code draws sit at fixed places in the script; every other answer is 0.
TEST(CallSynthesisTest, DrawsComeInTheFixedOrder) {
  // The bounds for day, month, year, minute and hour, in that order.
  const auto date_time = std::vector<std::uint32_t>{28, 12, 10, 60, 24};
  const auto codes = Concat({Repeat(9, 2), Repeat(9, 3)});
  const std::vector<OrderCase> cases = {
      {"kind 0, a '19' number, no optional code: the fewest draws", 0, 0, 998,
       Concat({{100}, date_time, codes, {999}, Repeat(9, 3), {999}, {480}})},
      {"kind 2 takes the same draws as kind 0", 84, 10, 11,
       Concat({{100}, date_time, codes, {999}, Repeat(9, 3), {999}, {480}})},
      {"kind 0, a nine-digit number", 60, 31, 998,
       Concat({{100}, date_time, codes, {999}, Repeat(9, 9), {999}, {480}})},
      {"kind 3: odd code and odd digit, no value999", 85, 998, 500,
       Concat({{100}, date_time, codes, {999}, Repeat(9, 9), {999}, Repeat(9, 4), {480}, {10}})},
      {"kind 1, an international number and an optional code: the most draws", 61, 11, 10,
       Concat({{100},
               date_time,
               codes,
               {999},
               Repeat(9, 2),
               Repeat(9, 9),
               {999},
               Repeat(9, 4),
               Repeat(9, 4),
               {480},
               {999},
               {10}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    // Positions of the number and optional-code draws follow from the bounds.
    std::vector<std::uint32_t> script(c.bounds.size(), 0);
    script[0] = c.kind_draw;
    // One kind draw, five for the date and 2 + 3 code digits come first, at 0 to 10, so the
    // number's shape is at 11.
    script[11] = c.shape_draw;
    // The digits of the number ask for 9, so the next 999 after the shape's is the optional code's
    // draw: at 15 after a "19" number, at 21 after nine digits, at 23 after a "00" number.
    std::size_t option_at = 12;
    while (c.bounds[option_at] != 999) ++option_at;
    script[option_at] = c.option_draw;
    test::ScriptedRandomSource source(script);
    CallRecord record;
    SynthesizeCall(source, record);
    EXPECT_EQ(source.bounds(), c.bounds);
  }
  // 1 + 5 + 5 draws up to the codes, 1 + 11 for the number, 1 + 4 for the optional code, 4 for the
  // odd code and 3 values make 35. The shortest call has 11, then 1 + 3, 1 and 1, which is 17.
  EXPECT_EQ(cases.back().bounds.size(), 35u);
  EXPECT_EQ(cases.front().bounds.size(), 17u);
}

// The script holds raw answers, not field values: 6, 2 and 3 become day 7, month 3 and year 2004,
// each with its offset added, while minute 5 and hour 14 are taken as they are. The 20 picks the
// "00" shape, and the 0 after the number's digits asks for an optional code.
TEST(CallSynthesisTest, ScriptedDrawsBecomeTheFields) {
  // kind 1; 7 Mar 2004 14:05; code2 "12"; code3 "345"; number "00" + "67" + "012345678";
  // optional code "8765"; odd code "4321"; value480 479; value999 998; odd digit 9.
  test::ScriptedRandomSource source(
      {70, 6, 2, 3, 5, 14, 1, 2, 3, 4, 5, 20, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 8, 7, 6, 5, 4, 3, 2, 1, 479, 998, 9});
  CallRecord record;
  record.set_text(layout::kOddCode4, "junk");  // must be zeroed first
  SynthesizeCall(source, record);
  EXPECT_EQ(record.kind(), CallKind::k1);
  EXPECT_EQ(record.timestamp(), OleTimestamp({2004, 3, 7}, 14, 5));
  EXPECT_EQ(record.text(layout::kCode2), "12");
  EXPECT_EQ(record.text(layout::kCode3), "345");
  EXPECT_EQ(record.number(), "0067012345678");
  EXPECT_EQ(record.text(layout::kOptCode4), "8765");
  EXPECT_EQ(record.text(layout::kOddCode4), "4321");
  EXPECT_EQ(record.u16(layout::kValue480), 479);
  EXPECT_EQ(record.u16(layout::kValue999), 998);
  EXPECT_EQ(record.u16(layout::kValue999Copy), 998);
  EXPECT_EQ(record.u8(layout::kOddDigit), 9);
  // SynthesizeCall sets no recording length, so the zeroed record keeps 0.
  EXPECT_EQ(record.recording_length(), 0u);
}

// Each threshold with the draw on either side of it, and the ends of each range.
TEST(CallSynthesisTest, BoundaryDrawsFallOnTheirSideOfEachThreshold) {
  struct KindCase {
    std::uint32_t draw;  // of 100
    int kind;
  };
  for (const KindCase c : {KindCase{0, 0}, KindCase{60, 0}, KindCase{61, 1}, KindCase{80, 1}, KindCase{81, 2},
                           KindCase{84, 2}, KindCase{85, 3}, KindCase{99, 3}}) {
    // Only the kind draw is scripted: the kind depends on nothing drawn after it.
    test::ScriptedRandomSource source({c.draw});
    CallRecord record;
    SynthesizeCall(source, record);
    EXPECT_EQ(KindNumber(record.kind()), c.kind) << "kind draw " << c.draw;
  }

  // Kind 0, then the date and both codes all 0: the number's shape is the
  // twelfth draw. Its digits are all 8, so a "19" or "00" can only be a prefix.
  const std::vector<std::uint32_t> before_number(11, 0);
  struct ShapeCase {
    std::uint32_t draw;  // of 999
    const char* number;
  };
  for (const ShapeCase c : {ShapeCase{0, "19888"}, ShapeCase{10, "19888"}, ShapeCase{11, "0088888888888"},
                            ShapeCase{30, "0088888888888"}, ShapeCase{31, "888888888"}, ShapeCase{998, "888888888"}}) {
    // Eleven 8s are enough for the longest shape, 2 + 9 digits. A shorter number leaves some over,
    // and the next 8 answers the optional code's draw, which does not touch the number.
    test::ScriptedRandomSource source(Concat({before_number, {c.draw}, Repeat(8, 11)}));
    CallRecord record;
    SynthesizeCall(source, record);
    EXPECT_EQ(record.number(), c.number) << "shape draw " << c.draw;
  }

  // A nine-digit number of 0s; the optional code's digits are all 7.
  struct OptionalCodeCase {
    std::uint32_t draw;  // of 999
    const char* code;
  };
  for (const OptionalCodeCase c : {OptionalCodeCase{0, "7777"}, OptionalCodeCase{10, "7777"}, OptionalCodeCase{11, ""},
                                   OptionalCodeCase{998, ""}}) {
    // Shape 998 takes the nine 0s, so c.draw lands on the optional code. When that draw is 11 or
    // more, no code is made and the first 7 goes to value480 instead, which is not checked here.
    test::ScriptedRandomSource source(Concat({before_number, {998}, Repeat(0, 9), {c.draw}, Repeat(7, 4)}));
    CallRecord record;
    SynthesizeCall(source, record);
    EXPECT_EQ(record.number(), "000000000");
    EXPECT_EQ(record.text(layout::kOptCode4), c.code) << "optional code draw " << c.draw;
  }
}

// The record is filled with leftovers first. For even kinds DrawKindFields writes none of these
// fields, so only the zeroing at the start can clear them.
TEST(CallSynthesisTest, EvenKindsLeaveTheOddFieldsZero) {
  for (const auto& [kind_draw, kind] : {std::pair{0u, 0}, std::pair{81u, 2}}) {
    test::ScriptedRandomSource source({kind_draw});
    CallRecord record;
    record.set_text(layout::kOddCode4, "9999");
    record.set_u16(layout::kValue999, 5);
    record.set_u8(layout::kOddDigit, 5);
    SynthesizeCall(source, record);
    ASSERT_EQ(KindNumber(record.kind()), kind);
    const auto bytes = record.bytes();
    // Bytes are compared rather than the field's text, so that a leftover behind an empty text
    // would show too.
    for (std::size_t i = 117; i < 134; ++i) EXPECT_EQ(bytes[i], 0) << "odd_code4 byte " << i;
    for (std::size_t i = 136; i < 143; ++i) EXPECT_EQ(bytes[i], 0) << "value999, copy, odd_digit byte " << i;
  }
}

// Over many calls from a fixed seed: the proportions, shapes and ranges the
// format promises.
class ManyCallsTest : public testing::Test {
 protected:
  static constexpr int kCalls = 200000;
  // Runs once before the first test of the suite. The tests share these calls and must only read
  // them, or their results would depend on the order they run in.
  static void SetUpTestSuite() {
    Mt19937Source source(4242);
    calls_ = new std::vector<CallRecord>(kCalls);
    for (auto& record : *calls_) SynthesizeCall(source, record);
  }
  static void TearDownTestSuite() { delete calls_; }
  static double Share(int count) { return double(count) / kCalls; }
  static std::vector<CallRecord>* calls_;
};
std::vector<CallRecord>* ManyCallsTest::calls_ = nullptr;

TEST_F(ManyCallsTest, KindsAndOptionalFieldsOccurInTheirProportions) {
  std::array<int, 4> kinds{};
  int optional_codes = 0;
  int odd_codes = 0;
  int value999_drawn = 0;
  for (const auto& record : *calls_) {
    ASSERT_TRUE(IsKnownKind(record.kind()));
    ++kinds[KindNumber(record.kind())];
    optional_codes += !record.text(layout::kOptCode4).empty();
    odd_codes += !record.text(layout::kOddCode4).empty();
    // Counted by kind, because a drawn value999 may be 0 and would then look like one not drawn.
    value999_drawn += record.kind() == CallKind::k1;
    EXPECT_EQ(record.u16(layout::kValue999), record.u16(layout::kValue999Copy));
    EXPECT_LT(record.u16(layout::kValue480), 480);
    EXPECT_LT(record.u16(layout::kValue999), 999);
    EXPECT_LT(record.u8(layout::kOddDigit), 10);
  }
  // Tolerances are about five standard deviations at this count.
  EXPECT_NEAR(Share(kinds[0]), 0.61, 0.006);
  EXPECT_NEAR(Share(kinds[1]), 0.20, 0.005);
  EXPECT_NEAR(Share(kinds[2]), 0.04, 0.003);
  EXPECT_NEAR(Share(kinds[3]), 0.15, 0.004);
  // Kinds 1 and 3 carry an odd code: 0.20 + 0.15.
  EXPECT_NEAR(Share(odd_codes), 0.35, 0.006);
  EXPECT_NEAR(Share(value999_drawn), 0.20, 0.005);
  EXPECT_NEAR(Share(optional_codes), 11.0 / 999, 0.0012);
}

TEST_F(ManyCallsTest, NumbersHaveThreeShapesAndNineOnlyInThePrefix) {
  std::map<std::size_t, int> lengths;
  std::array<long, 10> digits{};
  long generated_digits = 0;
  for (const auto& record : *calls_) {
    const std::string_view number = record.number();
    ++lengths[number.size()];
    // Where the drawn digits begin, past any prefix. The length tells the shape, not the first
    // characters: a nine-digit number may begin with "00" by chance.
    std::size_t drawn_from = 0;
    if (number.size() == 5) {
      ASSERT_TRUE(number.starts_with("19")) << number;
      drawn_from = 2;
    } else if (number.size() == 13) {
      ASSERT_TRUE(number.starts_with("00")) << number;
      drawn_from = 2;
    } else {
      ASSERT_EQ(number.size(), 9u) << number;
    }
    for (auto text : {number.substr(drawn_from), record.text(layout::kCode2), record.text(layout::kCode3),
                      record.text(layout::kOptCode4), record.text(layout::kOddCode4)}) {
      for (char c : text) {
        // Also keeps the index into digits within 0 to 8.
        ASSERT_TRUE(c >= '0' && c <= '8') << "in " << text;
        ++digits[c - '0'];
        ++generated_digits;
      }
    }
  }
  // Checked before the lookups below, since operator[] adds a missing length to the map.
  EXPECT_EQ(lengths.size(), 3u);
  EXPECT_NEAR(Share(lengths[5]), 11.0 / 999, 0.0012);
  EXPECT_NEAR(Share(lengths[13]), 20.0 / 999, 0.0016);
  // A call has about 15 drawn digits, so some three million share out among nine values, 0.111
  // each.
  for (int d = 0; d <= 8; ++d) EXPECT_NEAR(double(digits[d]) / generated_digits, 1.0 / 9, 0.001) << d;
  EXPECT_EQ(digits[9], 0);
}

TEST_F(ManyCallsTest, TimestampsAreWholeMinutesOnValidDays) {
  const auto first = static_cast<double>(OleDayNumber({2001, 1, 1}));
  // The time of day is the fraction of a day, so the end of 28 December is the next day's number,
  // itself excluded.
  const auto last = static_cast<double>(OleDayNumber({2010, 12, 28})) + 1;
  for (const auto& record : *calls_) {
    const double t = record.timestamp();
    ASSERT_GE(t, first);
    ASSERT_LT(t, last);
    const CivilDate date = CivilFromOleDay(static_cast<std::int64_t>(t));
    ASSERT_LE(date.day, 28);
    // A day has 1440 minutes. Most minutes are not exact fractions in binary, hence the tolerance
    // instead of equality.
    const double minutes = (t - std::floor(t)) * 1440;
    ASSERT_NEAR(minutes, std::round(minutes), 1e-6) << t;
  }
}

// Whole records are compared, so bytes that no field covers must match as well.
TEST(CallSynthesisTest, SameSeedGivesIdenticalRecords) {
  Mt19937Source a(77);
  Mt19937Source b(77);
  CallRecord first;
  CallRecord second;
  for (int i = 0; i < 1000; ++i) {
    SynthesizeCall(a, first);
    SynthesizeCall(b, second);
    ASSERT_TRUE(std::ranges::equal(first.bytes(), second.bytes())) << "call " << i;
  }
}

}  // namespace
}  // namespace kolvento
