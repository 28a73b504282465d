/*
 * Converts between a record's byte image and its numbers, dates and text by shifting bytes, lowest
 * byte first, so the host's own byte order plays no part. Offsets are used without a range check,
 * so the caller must keep the whole field inside the image.
 */
#include "record/call_record.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kolvento {

CallRecord::CallRecord(std::span<const std::uint8_t, layout::kRecordSize> image) {
  std::copy(image.begin(), image.end(), bytes_.begin());
}

std::uint16_t CallRecord::u16(std::size_t offset) const {
  return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
}

void CallRecord::set_u16(std::size_t offset, std::uint16_t value) {
  bytes_[offset] = static_cast<std::uint8_t>(value);
  bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t CallRecord::u32(std::size_t offset) const {
  // Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of an int.
  return static_cast<std::uint32_t>(bytes_[offset]) | static_cast<std::uint32_t>(bytes_[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes_[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
}

void CallRecord::set_u32(std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

double CallRecord::timestamp() const {
  std::uint64_t bits = 0;
  // Starts at the highest byte, so that byte 0 ends up lowest.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes_[layout::kTimestamp + i];
  return std::bit_cast<double>(bits);
}

void CallRecord::set_timestamp(double ole_date) {
  const auto bits = std::bit_cast<std::uint64_t>(ole_date);
  for (int i = 0; i < 8; ++i) bytes_[layout::kTimestamp + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::string_view CallRecord::text(layout::TextFieldSpan field) const {
  const std::size_t length = std::min<std::size_t>(bytes_[field.offset], field.capacity);
  return {reinterpret_cast<const char*>(&bytes_[field.offset + 1]), length};
}

void CallRecord::set_text(layout::TextFieldSpan field, std::string_view text) {
  const std::size_t length = std::min(text.size(), field.capacity);
  bytes_[field.offset] = static_cast<std::uint8_t>(length);
  std::memcpy(&bytes_[field.offset + 1], text.data(), length);
  // Clears what a longer earlier text left behind, so equal texts give equal field bytes.
  std::fill(bytes_.begin() + field.offset + 1 + length, bytes_.begin() + field.end(), 0);
}

}  // namespace kolvento
