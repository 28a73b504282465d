#include "platform/zeroed_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace kolvento {
namespace {

// Small blocks from the heap, large ones mapped in huge pages: all start as
// zeros, every byte asked for can be written, and a move hands the block on.
TEST(ZeroedMemoryTest, BlocksOfEverySizeStartAsZerosAndMove) {
  for (const std::size_t bytes : {std::size_t{2}, ZeroedMemory::kLargeBlock - 1, ZeroedMemory::kLargeBlock,
                                  ZeroedMemory::kHugePage, (std::size_t{5} << 20) + 3}) {
    ZeroedMemory memory(bytes);
    auto* data = static_cast<std::uint8_t*>(memory.data());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(std::all_of(data, data + bytes, [](std::uint8_t b) { return b == 0; })) << bytes;
    data[0] = 5;
    data[bytes - 1] = 7;
    ZeroedMemory moved = std::move(memory);
    EXPECT_EQ(static_cast<const std::uint8_t*>(moved.data())[0], 5);
    EXPECT_EQ(static_cast<const std::uint8_t*>(moved.data())[bytes - 1], 7);
    EXPECT_EQ(moved.size(), bytes);
  }
}

// A huge page can only back memory on a 2 MiB boundary: a large block
// starts on one, wherever the system put the mapping.
TEST(ZeroedMemoryTest, ALargeBlockStartsOnAHugePageBoundary) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows gives a user's program no huge pages to align to";
#endif
  for (int i = 0; i < 8; ++i) {
    const ZeroedMemory memory(ZeroedMemory::kLargeBlock + static_cast<std::size_t>(i) * 4096);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.data()) % ZeroedMemory::kHugePage, 0u) << i;
  }
}

}  // namespace
}  // namespace kolvento
