#include "platform/zeroed_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace kolvento {

ZeroedMemory::ZeroedMemory(std::size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
  if (bytes < kLargeBlock) {
    data_ = std::calloc(bytes, 1);
    if (data_ == nullptr) throw std::bad_alloc();
    return;
  }
  // A huge page lies on a 2 MiB boundary: a page more is mapped, and what
  // lies before the first boundary and after the block is given back.
  mapped_ = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* reserved = mmap(nullptr, mapped_ + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reserved == MAP_FAILED) throw std::bad_alloc();
  char* const start = static_cast<char*>(reserved);
  const std::size_t before = (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
  if (before > 0) munmap(start, before);
  if (const std::size_t after = kHugePage - before; after > 0) munmap(start + before + mapped_, after);
  void* mapped = start + before;
  // Only advice: where the system has no huge pages to give, ordinary ones
  // do. The pages are then made in one call rather than at a fault each: in
  // a virtual machine a page fault can cost tens of microseconds. A kernel
  // older than 5.14 refuses the second advice, and the faults come as usual.
  (void)madvise(mapped, mapped_, MADV_HUGEPAGE);
  (void)madvise(mapped, mapped_, MADV_POPULATE_WRITE);
  data_ = mapped;
}

ZeroedMemory::~ZeroedMemory() {
  if (mapped_ != 0) {
    munmap(data_, mapped_);
  } else {
    std::free(data_);
  }
}

}  // namespace kolvento
