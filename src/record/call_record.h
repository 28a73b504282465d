#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "record/record_layout.h"

namespace kolvento {

// Kinds 1 and 3 are the "odd" kinds that carry odd_code4 and odd_digit; only
// kinds 0 and 1 go into the file with recordings.
enum class CallKind : std::uint8_t { k0 = 0, k1 = 1, k2 = 2, k3 = 3 };

// One generated call, held as its 512-byte file image. Fields are read and
// written through explicit little-endian encoders, so the image is the same on
// any host and no field can be misaligned.
class CallRecord {
 public:
  using Bytes = std::array<std::uint8_t, layout::kRecordSize>;

  CallRecord() { Zero(); }
  explicit CallRecord(std::span<const std::uint8_t, layout::kRecordSize> image);

  void Zero() { bytes_.fill(0); }
  std::span<const std::uint8_t, layout::kRecordSize> bytes() const { return bytes_; }

  std::uint8_t kind() const { return bytes_[layout::kKind]; }
  void set_kind(std::uint8_t kind) { bytes_[layout::kKind] = kind; }

  double timestamp() const;
  void set_timestamp(double ole_date);

  // The text of a field: its length byte says how many characters it holds.
  // A length byte beyond the capacity (only in a damaged image) is cut to it.
  std::string_view text(layout::TextFieldSpan field) const;
  // Stores min(text.size(), capacity) characters and zeros the rest.
  void set_text(layout::TextFieldSpan field, std::string_view text);

  std::uint16_t u16(std::size_t offset) const;
  void set_u16(std::size_t offset, std::uint16_t value);
  std::uint32_t u32(std::size_t offset) const;
  void set_u32(std::size_t offset, std::uint32_t value);
  std::uint8_t u8(std::size_t offset) const { return bytes_[offset]; }
  void set_u8(std::size_t offset, std::uint8_t value) { bytes_[offset] = value; }

  std::string_view number() const { return text(layout::kNumber); }
  std::uint32_t recording_length() const { return u32(layout::kRecordingLength); }
  void set_recording_length(std::uint32_t length) { set_u32(layout::kRecordingLength, length); }

 private:
  Bytes bytes_;
};

// True for the kinds that carry odd_code4 and odd_digit.
constexpr bool IsOddKind(std::uint8_t kind) { return kind == 1 || kind == 3; }

}  // namespace kolvento
