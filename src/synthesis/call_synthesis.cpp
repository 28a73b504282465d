/*
 * Turns random draws into the fields of one call. SynthesizeCall draws the kind first, because
 * DrawKindFields needs it at the end to choose which fields to draw; the date, the codes, the
 * number and the optional code come between. Adding, dropping or moving a draw changes what a seed
 * gives.
 */
#include "synthesis/call_synthesis.h"

#include "callfile/ole_date.h"

namespace kolvento {

std::string MakeDigits(RandomSource& random, int n) {
  std::string digits;
  digits.reserve(static_cast<std::size_t>(n));
  while (static_cast<int>(digits.size()) < n) digits.push_back(static_cast<char>('0' + random.Draw(9)));
  return digits;
}

std::string MakeNumber(RandomSource& random) {
  const std::uint32_t shape = random.Draw(999);
  if (shape <= 10) return "19" + MakeDigits(random, 3);
  if (shape <= 30) {
    // Two statements, because the operands of + may be evaluated in either order: the 2 digits
    // must be drawn before the 9.
    std::string number = "00" + MakeDigits(random, 2);
    return number + MakeDigits(random, 9);
  }
  return MakeDigits(random, 9);
}

std::string MakeOptionalCode(RandomSource& random) {
  if (random.Draw(999) <= 10) return MakeDigits(random, 4);
  return {};
}

CallKind DrawKind(RandomSource& random) {
  // The draw is 0 to 99, so the ranges hold 61, 20, 4 and 15 draws of 100.
  const std::uint32_t k = random.Draw(100);
  if (k <= 60) return CallKind::k0;
  if (k <= 80) return CallKind::k1;
  if (k <= 84) return CallKind::k2;
  return CallKind::k3;
}

double DrawTimestamp(RandomSource& random) {
  // The order of the draws is part of what a seed means: day, month, year,
  // then minute, hour.
  const int day = static_cast<int>(random.Draw(28)) + 1;
  const int month = static_cast<int>(random.Draw(12)) + 1;
  const int year = static_cast<int>(random.Draw(10)) + 2001;
  const int minute = static_cast<int>(random.Draw(60));
  const int hour = static_cast<int>(random.Draw(24));
  return OleTimestamp({year, month, day}, hour, minute);
}

void DrawKindFields(RandomSource& random, CallKind kind, CallRecord& record) {
  if (IsOddKind(kind)) record.set_text(layout::kOddCode4, MakeDigits(random, 4));
  record.set_u16(layout::kValue480, static_cast<std::uint16_t>(random.Draw(480)));
  if (CarriesValue999(kind)) {
    const auto value = static_cast<std::uint16_t>(random.Draw(999));
    // One draw fills both fields; a second draw for the copy would shift the draws after it.
    record.set_u16(layout::kValue999, value);
    record.set_u16(layout::kValue999Copy, value);
  }
  if (IsOddKind(kind)) record.set_u8(layout::kOddDigit, static_cast<std::uint8_t>(random.Draw(10)));
}

void SynthesizeCall(RandomSource& random, CallRecord& record) {
  record.Zero();
  const CallKind kind = DrawKind(random);
  record.set_kind(kind);
  record.set_timestamp(DrawTimestamp(random));
  record.set_text(layout::kCode2, MakeDigits(random, 2));
  record.set_text(layout::kCode3, MakeDigits(random, 3));
  record.set_text(layout::kNumber, MakeNumber(random));
  record.set_text(layout::kOptCode4, MakeOptionalCode(random));
  DrawKindFields(random, kind, record);
}

}  // namespace kolvento
