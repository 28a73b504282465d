#include "platform/page_aligned_buffer.h"

#include <new>

namespace kolvento {

// C++'s aligned allocation, which throws std::bad_alloc itself: the C
// library's aligned_alloc where there is one, _aligned_malloc on Windows.
PageAlignedBuffer::PageAlignedBuffer(std::size_t bytes)
    : data_(static_cast<std::uint8_t*>(::operator new (bytes, std::align_val_t{kPageSize}))), size_(bytes) {}

}  // namespace kolvento
