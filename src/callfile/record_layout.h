#pragma once

#include <cstddef>

// Byte layout of the 512-byte call record, the unit of both call files.
// Little-endian, packed; every byte that no field covers is reserved and zero.
namespace kolvento::layout {

inline constexpr std::size_t kRecordSize = 512;

// A text field of capacity c takes c + 1 bytes: a length byte n (0..c), the
// n characters, then zeros up to the capacity.
struct TextFieldSpan {
  std::size_t offset;
  std::size_t capacity;
  constexpr std::size_t size() const { return capacity + 1; }
  constexpr std::size_t end() const { return offset + size(); }
};

inline constexpr std::size_t kKind = 22;              // u8, the call kind 0..3
inline constexpr std::size_t kTimestamp = 25;         // f64, OLE Automation date
inline constexpr TextFieldSpan kCode2{34, 16};        // always 2 digits
inline constexpr TextFieldSpan kCode3{51, 16};        // always 3 digits
inline constexpr TextFieldSpan kNumber{68, 31};       // 5, 9 or 13 characters
inline constexpr TextFieldSpan kOptCode4{100, 16};    // empty, or 4 digits (11 in 999)
inline constexpr TextFieldSpan kOddCode4{117, 16};    // 4 digits for kinds 1 and 3
inline constexpr std::size_t kValue480 = 134;         // u16, 0..479
inline constexpr std::size_t kValue999 = 136;         // u16, 0..998 for kind 1, else 0
inline constexpr std::size_t kValue999Copy = 138;     // u16, equal to value999
inline constexpr std::size_t kOddDigit = 142;         // u8, 0..9 for kinds 1 and 3
inline constexpr std::size_t kRecordingLength = 211;  // u32, bytes of recording that follow

// The fields tile the record in this order with the reserved gaps between them.
static_assert(kCode2.offset == kTimestamp + 8 + 1);
static_assert(kCode3.offset == kCode2.end());
static_assert(kNumber.offset == kCode3.end());
static_assert(kOptCode4.offset == kNumber.end());
static_assert(kOddCode4.offset == kOptCode4.end());
static_assert(kValue480 == kOddCode4.end());
static_assert(kRecordingLength + 4 + 297 == kRecordSize);

}  // namespace kolvento::layout
