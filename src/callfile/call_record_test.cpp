/*
 * Checks the record's byte image from both sides: what the setters write, compared with offsets
 * spelled out as plain numbers, and what the getters read back. The first test builds a second
 * image by hand and compares all 512 bytes. The second sends values through setters and getters,
 * then through a record rebuilt from the image. The parameterized cases go deeper into one text
 * field, including its neighbouring bytes.
 */
#include "callfile/call_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolvento {
namespace {

// Offsets written out from the record's field table, not from record_layout.h.
TEST(CallRecordTest, EveryFieldLandsAtItsOffsetAndNothingElseIsTouched) {
  CallRecord record;
  record.set_kind(CallKind::k3);
  record.set_timestamp(36892.5);  // 2001-01-01 12:00
  record.set_text(layout::kCode2, "12");
  record.set_text(layout::kCode3, "345");
  record.set_text(layout::kNumber, "0012345678901");
  record.set_text(layout::kOptCode4, "6789");
  record.set_text(layout::kOddCode4, "4321");
  record.set_u16(layout::kValue480, 479);
  record.set_u16(layout::kValue999, 998);
  record.set_u16(layout::kValue999Copy, 998);
  record.set_u8(layout::kOddDigit, 9);
  record.set_recording_length(0x01020304);

  // Starts at zero, as a new record does, so the final comparison also catches a setter that
  // writes into bytes no field here claims.
  std::vector<std::uint8_t> expected(512, 0);
  // Text is a length byte followed by the characters: "12" at 34 puts 2 in byte 34 and the
  // characters in 35 and 36.
  auto put_text = [&](std::size_t offset, std::string_view text) {
    expected[offset] = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) expected[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
  };
  expected[22] = 3;
  // 36892.5 is the binary64 0x40E2039000000000, listed here from its lowest byte up.
  const std::uint8_t half_past_day[8] = {0x00, 0x00, 0x00, 0x00, 0x90, 0x03, 0xe2, 0x40};
  for (int i = 0; i < 8; ++i) expected[25 + i] = half_past_day[i];
  put_text(34, "12");
  put_text(51, "345");
  put_text(68, "0012345678901");
  put_text(100, "6789");
  put_text(117, "4321");
  // 479 is 0x01DF, so 0xDF comes before 0x01; 998 is 0x03E6. Both exceed 255, so a lost high byte
  // would show.
  expected[134] = 479 & 0xff;
  expected[135] = 479 >> 8;
  expected[136] = 998 & 0xff;
  expected[137] = 998 >> 8;
  expected[138] = 998 & 0xff;
  expected[139] = 998 >> 8;
  expected[142] = 9;
  expected[211] = 0x04;
  expected[212] = 0x03;
  expected[213] = 0x02;
  expected[214] = 0x01;

  const auto bytes = record.bytes();
  ASSERT_EQ(bytes.size(), 512u);
  for (std::size_t i = 0; i < 512; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

TEST(CallRecordTest, ReadsBackWhatItStores) {
  CallRecord record;
  record.set_timestamp(40540.99930555555);
  record.set_u16(layout::kValue999, 0xBEEF);
  // Above the largest signed 32-bit value, 2147483647, so a signed conversion on the way would
  // show.
  record.set_recording_length(4'000'000'000u);
  record.set_text(layout::kNumber, "19123");
  // Exact equality is right for this double: it is stored as its bits, with no arithmetic that
  // could round it.
  EXPECT_EQ(record.timestamp(), 40540.99930555555);
  EXPECT_EQ(record.u16(layout::kValue999), 0xBEEF);
  EXPECT_EQ(record.recording_length(), 4'000'000'000u);
  EXPECT_EQ(record.number(), "19123");
  const CallRecord copy(record.bytes());
  EXPECT_EQ(copy.number(), "19123");
  EXPECT_EQ(copy.timestamp(), record.timestamp());
}

struct TextCase {
  const char* comment;
  std::string before;  // what the field held first
  std::string text;
  std::size_t stored_length;
};

// GoogleTest finds this by its name and prints the case's description on failure.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.comment; }

class TextFieldTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextFieldTest, StoresLengthCharactersThenZeros) {
  const TextCase& c = GetParam();
  CallRecord record;
  // The earlier text leaves something to clear: after "1234567890", storing "42" must zero bytes
  // 37 to 44.
  record.set_text(layout::kCode2, c.before);
  record.set_text(layout::kCode2, c.text);
  const auto bytes = record.bytes();
  EXPECT_EQ(bytes[34], c.stored_length);
  // For a cut text this compares only the part that was kept, the first 16 of 20 characters.
  for (std::size_t i = 0; i < c.stored_length; ++i) EXPECT_EQ(bytes[35 + i], c.text[i]);
  for (std::size_t i = 35 + c.stored_length; i < 51; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
  EXPECT_EQ(bytes[51], 0) << "the next field must be untouched";
  EXPECT_EQ(bytes[33], 0) << "the byte before the field must be untouched";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFieldTest,
    testing::Values(TextCase{"empty field is all zero", "", "", 0}, TextCase{"a short text", "", "12", 2},
                    TextCase{"exactly the capacity", "", std::string(16, '7'), 16},
                    TextCase{"longer than the capacity is cut", "", std::string(20, '5'), 16},
                    TextCase{"a shorter text clears what a longer one left", "1234567890", "42", 2},
                    TextCase{"empty after a full field", std::string(16, '3'), "", 0}));

}  // namespace
}  // namespace kolvento
