#include <windows.h>

#include <cstdlib>
#include <new>

#include "platform/zeroed_memory.h"

namespace kolvento {

// A large block is committed memory of its own, which the system gives as
// zeros. Huge pages (MEM_LARGE_PAGES) would need a privilege that users are
// not given; the block is mapped in whole huge pages all the same, so that
// its size in the process's memory is what it is on Linux.
ZeroedMemory::ZeroedMemory(std::size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
  if (bytes < kLargeBlock) {
    data_ = std::calloc(bytes, 1);
    if (data_ == nullptr) throw std::bad_alloc();
    return;
  }
  mapped_ = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  data_ = VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (data_ == nullptr) throw std::bad_alloc();
}

ZeroedMemory::~ZeroedMemory() {
  if (mapped_ != 0) {
    VirtualFree(data_, 0, MEM_RELEASE);
  } else {
    std::free(data_);
  }
}

}  // namespace kolvento
