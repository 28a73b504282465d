#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kolvento {

// Text handed over in pieces that may cut a UTF-8 sequence in two (a
// console takes whole characters): each piece given back ends where a
// character does, and the start of a cut one waits for the next piece.
class Utf8Pieces {
 public:
  // What can go out now: the bytes held from before and `bytes`, up to the
  // end of the last whole character; a sequence that is not UTF-8 goes out
  // as it is, for the conversion to mark.
  std::string Take(std::span<const std::uint8_t> bytes);
  // What is still held: a character cut short at the end.
  const std::string& held() const { return held_; }

 private:
  std::string held_;
};

}  // namespace kolvento
