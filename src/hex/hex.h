#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kolvento {

enum class HexLetters { kLower, kUpper };

// Appends the two hex digits of `byte`, the high one first.
inline void AppendHex(std::uint8_t byte, std::string& out, HexLetters letters = HexLetters::kLower) {
  const std::string_view digits = letters == HexLetters::kLower ? "0123456789abcdef" : "0123456789ABCDEF";
  out += digits[byte >> 4];
  out += digits[byte & 0xF];
}

// Every byte of `bytes` as two lowercase hex digits.
inline std::string HexOf(std::span<const std::uint8_t> bytes) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) AppendHex(byte, hex);
  return hex;
}

}  // namespace kolvento
