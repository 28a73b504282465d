#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

// The one encoder and decoder of the integers in Kolvento's files, which are
// all little-endian whatever the host's byte order: the least significant
// byte first. Fields may sit at any offset (the record's timestamp is at 25),
// so they are taken byte by byte, or copied whole into a value where the
// host's order is theirs, never read through a cast pointer.
namespace kolvento {

// Writes `value` into bytes[offset] .. bytes[offset + sizeof(T) - 1].
template <std::unsigned_integral T>
constexpr void StoreLittleEndian(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Reads the T stored at bytes[offset] .. bytes[offset + sizeof(T) - 1].
template <std::unsigned_integral T>
constexpr T LoadLittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
    // The bytes are already in the order of the host's words: one load,
    // where the loop below stays a loop of eight for a u64 (the reader takes
    // several words of every record).
    T value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
  }
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>(value << 8 | bytes[offset + i]);
  return value;
}

}  // namespace kolvento
