#include "callfile/chunked_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "platform/memory_input_file.h"

namespace kolvento {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
  return bytes;
}

TEST(ChunkedReaderTest, GivesBackTheStreamWhateverTheChunkAndReadSizes) {
  const Bytes bytes = Counting(1000);
  struct Case {
    std::size_t chunk_size;
    std::size_t max_read;  // the stream's own limit per read
    std::size_t request;   // what the caller asks for at a time
  };
  const Case cases[] = {
      {64, SIZE_MAX, 512},  // requests larger than a chunk
      {512, 3, 512},        // a stream that trickles
      {7, 5, 3},            // nothing lines up
      {4096, SIZE_MAX, 1},  // one byte at a time from one chunk
  };
  for (const Case& c : cases) {
    MemoryInputFile input(bytes);
    input.max_read = c.max_read;
    ChunkedReader reader(input, c.chunk_size);
    Bytes got;
    for (;;) {
      Bytes part(c.request);
      const std::size_t n = reader.ReadInto(part);
      got.insert(got.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(n));
      ASSERT_EQ(reader.offset(), got.size());
      if (n < c.request) break;
    }
    EXPECT_EQ(got, bytes) << "chunk " << c.chunk_size << ", read " << c.max_read << ", request " << c.request;
    EXPECT_TRUE(reader.status().ok());
    EXPECT_TRUE(reader.Next(10).empty()) << "the end stays the end";
    EXPECT_LE(input.largest_request, c.chunk_size) << "never reads more than one chunk at a time";
  }
}

TEST(ChunkedReaderTest, AReadFailureStopsTheReaderAndIsKept) {
  const Bytes bytes = Counting(100);
  MemoryInputFile input(bytes);
  input.fail_at = 40;
  ChunkedReader reader(input, 16);
  Bytes out(100);
  EXPECT_EQ(reader.ReadInto(out), 40u);
  EXPECT_FALSE(reader.status().ok());
  EXPECT_NE(reader.status().message().find("offset 40"), std::string::npos) << reader.status().message();
  EXPECT_TRUE(reader.Next(1).empty());
  EXPECT_EQ(reader.offset(), 40u);
}

// The kernel copies a file into a buffer that starts on a page boundary
// several times faster than into one that starts off it, as malloc's does.
TEST(ChunkedReaderTest, ReadsIntoABufferThatStartsOnAPage) {
  class Recorder final : public InputFile {
   public:
    ReadResult Read(std::span<std::uint8_t> buffer) override {
      starts.push_back(reinterpret_cast<std::uintptr_t>(buffer.data()));
      return {.count = starts.size() <= 3 ? buffer.size() : 0};
    }
    std::vector<std::uintptr_t> starts;
  };
  for (const std::size_t chunk_size : {ChunkedReader::kDefaultChunkSize, std::size_t{512}, std::size_t{7}}) {
    Recorder input;
    ChunkedReader reader(input, chunk_size);
    while (!reader.Next(100).empty()) {
    }
    ASSERT_EQ(input.starts.size(), 4u);
    for (const std::uintptr_t start : input.starts) {
      EXPECT_EQ(start % PageAlignedBuffer::kPageSize, 0u)
          << "chunk " << chunk_size << ": a read into a buffer that many bytes past a page boundary";
    }
  }
}

}  // namespace
}  // namespace kolvento
