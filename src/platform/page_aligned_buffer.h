#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace kolvento {

// A buffer that starts on a page boundary, for the large buffers a program
// reads files into. The kernel's copy into a buffer that starts off a page
// boundary (malloc gives one 16 bytes past it) can run several times slower
// than into an aligned one, and the copy is most of what reading a file in
// the page cache costs.
class PageAlignedBuffer {
 public:
  static constexpr std::size_t kPageSize = 4096;

  // Throws std::bad_alloc when the system has no memory to give.
  explicit PageAlignedBuffer(std::size_t bytes);

  std::span<std::uint8_t> bytes() { return {data_.get(), size_}; }
  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<std::uint8_t[], Free> data_;
  std::size_t size_;
};

}  // namespace kolvento
