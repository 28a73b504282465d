#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

// The one encoder and decoder of the integers in Kolvento's files, which are
// all little-endian whatever the host's byte order: the least significant
// byte first. Fields may sit at any offset (the record's timestamp is at 25),
// so they are taken byte by byte, never through a cast pointer.
namespace kolvento {

// Writes `value` into bytes[offset] .. bytes[offset + sizeof(T) - 1].
template <std::unsigned_integral T>
constexpr void StoreLittleEndian(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Reads the T stored at bytes[offset] .. bytes[offset + sizeof(T) - 1].
template <std::unsigned_integral T>
constexpr T LoadLittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset) {
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>(value << 8 | bytes[offset + i]);
  return value;
}

}  // namespace kolvento
