#include "platform/utf8_pieces.h"

namespace kolvento {
namespace {

// The length of the sequence that `lead` starts, or 0 when it starts none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

std::string Utf8Pieces::Take(std::span<const std::uint8_t> bytes) {
  std::string text = std::move(held_);
  held_.clear();
  text.append(bytes.begin(), bytes.end());
  // Only the last three bytes can be a character cut short: find the lead
  // of the last sequence and hold it back if it is not whole.
  const std::size_t look = text.size() < 4 ? text.size() : 4;
  for (std::size_t back = 1; back <= look; ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = SequenceLength(byte);
    if (length > back) {
      held_ = text.substr(text.size() - back);
      text.resize(text.size() - back);
    }
    break;
  }
  return text;
}

}  // namespace kolvento
