#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "callfile/call_kind.h"
#include "callfile/record_layout.h"

namespace kolvento {

// One generated call, held as its 512-byte file image. Fields are read and
// written through explicit little-endian encoders, so the image is the same on
// any host and no field can be misaligned.
class CallRecord {
 public:
  using Bytes = std::array<std::uint8_t, layout::kRecordSize>;

  CallRecord() { Zero(); }
  explicit CallRecord(std::span<const std::uint8_t, layout::kRecordSize> image);

  void Zero() { bytes_.fill(0); }
  // Overwrites bytes [offset, offset + bytes.size()) of the image with `bytes`,
  // which must fit. Inline, so that a copy of a size known where it is called
  // compiles to a few moves.
  void set_bytes(std::size_t offset, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  std::span<const std::uint8_t, layout::kRecordSize> bytes() const { return bytes_; }

  // Any byte, in a damaged image: see IsKnownKind.
  CallKind kind() const { return static_cast<CallKind>(bytes_[layout::kKind]); }
  void set_kind(CallKind kind) { bytes_[layout::kKind] = static_cast<std::uint8_t>(kind); }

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

}  // namespace kolvento
