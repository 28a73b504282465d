/*
 * Moves a block between ZeroedMemory objects by taking over all three fields and leaving the
 * source empty, so one object frees it.
 */
#include "platform/zeroed_memory.h"

#include <utility>

namespace kolvento {

ZeroedMemory::ZeroedMemory(ZeroedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

ZeroedMemory& ZeroedMemory::operator=(ZeroedMemory&& other) noexcept {
  if (this != &other) {
    // Takes the block being replaced and frees it at the end of this scope.
    ZeroedMemory old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

}  // namespace kolvento
