#include "platform/page_aligned_buffer.h"

#include <new>

namespace kolvento {

PageAlignedBuffer::PageAlignedBuffer(std::size_t bytes) : size_(bytes) {
  // aligned_alloc takes whole multiples of the alignment, and never 0.
  const std::size_t pages = bytes / kPageSize + (bytes % kPageSize != 0 || bytes == 0 ? 1 : 0);
  data_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kPageSize, pages * kPageSize)));
  if (data_ == nullptr) throw std::bad_alloc();
}

}  // namespace kolvento
