#pragma once

#include <cstddef>

namespace kolvento {

// Memory that starts as zeros, for a large table read and written at random
// or a buffer used over and over. It comes straight from the system, in
// huge pages where the system gives them (transparent huge pages, "madvise"
// or "always"): a table of millions of slots in 4 KiB pages costs a page
// fault per page as it fills and a TLB miss on nearly every look-up, more
// than the rest of a pass over a file; in a virtual machine a fault costs
// about 11 microseconds, 2.8 ms a megabyte. A block of kLargeBlock bytes or
// more is mapped in whole huge pages, all made at once, so its size rounded
// up to 2 MiB counts in the process's memory from the start. A smaller
// block is no worse in ordinary pages, and gets them. Windows gives a user's
// program no huge pages: there a large block is committed memory of its
// own, in ordinary pages.
class ZeroedMemory {
 public:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kLargeBlock = std::size_t{256} << 10;

  ZeroedMemory() = default;
  // Throws std::bad_alloc when the system has no memory to give.
  explicit ZeroedMemory(std::size_t bytes);
  ~ZeroedMemory();
  ZeroedMemory(ZeroedMemory&& other) noexcept;
  ZeroedMemory& operator=(ZeroedMemory&& other) noexcept;
  ZeroedMemory(const ZeroedMemory&) = delete;
  ZeroedMemory& operator=(const ZeroedMemory&) = delete;

  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // 0 when the block is from the heap
};

}  // namespace kolvento
