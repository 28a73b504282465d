/*
 * Turns a call's fields into the bytes of its record image and back, working directly on the one
 * array the record holds, little-endian whatever the host's byte order.
 */
#include "callfile/call_record.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "callfile/little_endian.h"

namespace kolvento {

CallRecord::CallRecord(std::span<const std::uint8_t, layout::kRecordSize> image) {
  std::copy(image.begin(), image.end(), bytes_.begin());
}

std::uint16_t CallRecord::u16(std::size_t offset) const { return LoadLittleEndian<std::uint16_t>(bytes_, offset); }

void CallRecord::set_u16(std::size_t offset, std::uint16_t value) { StoreLittleEndian(bytes_, offset, value); }

std::uint32_t CallRecord::u32(std::size_t offset) const { return LoadLittleEndian<std::uint32_t>(bytes_, offset); }

void CallRecord::set_u32(std::size_t offset, std::uint32_t value) { StoreLittleEndian(bytes_, offset, value); }

// The double's bits travel as a 64-bit integer, with no rounding: 1.0 is stored as six zero bytes,
// then F0 3F.
double CallRecord::timestamp() const {
  return std::bit_cast<double>(LoadLittleEndian<std::uint64_t>(bytes_, layout::kTimestamp));
}

void CallRecord::set_timestamp(double ole_date) {
  StoreLittleEndian(bytes_, layout::kTimestamp, std::bit_cast<std::uint64_t>(ole_date));
}

// The view points into this record, so it must not outlive it, and a later set_text on the field
// changes what it shows.
std::string_view CallRecord::text(layout::TextFieldSpan field) const {
  // A damaged length byte can claim more than the field holds: 255 with a capacity of 20 reads as
  // 20.
  const std::size_t length = std::min<std::size_t>(bytes_[field.offset], field.capacity);
  return {reinterpret_cast<const char*>(&bytes_[field.offset + 1]), length};
}

void CallRecord::set_text(layout::TextFieldSpan field, std::string_view text) {
  // Longer text is cut silently; the capacity must fit the one length byte.
  const std::size_t length = std::min(text.size(), field.capacity);
  bytes_[field.offset] = static_cast<std::uint8_t>(length);
  std::memcpy(&bytes_[field.offset + 1], text.data(), length);
  // Clears what a longer earlier text left: "12" over "12345" zeroes the old "345".
  std::fill(bytes_.begin() + field.offset + 1 + length, bytes_.begin() + field.end(), 0);
}

}  // namespace kolvento
