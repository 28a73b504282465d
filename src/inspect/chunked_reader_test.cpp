/*
 * Checks that ChunkedReader hands on a stream's bytes unchanged, first from memory and then from a
 * real file opened by OpenInputFile. The in-memory stream is told how much one read may give and
 * where reading fails, so the cases need no special files. A short ReadInto marks either the end
 * or a failure, and status() tells the two apart.
 */
#include "inspect/chunked_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "inspect/memory_input_stream.h"

namespace kolvento {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The i / 256 term shifts each block of 256 bytes, which would otherwise repeat: byte 0 is 0 and
// byte 256 is 1. A chunk delivered twice or out of place thus shows up in the comparison.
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
    MemoryInputStream input(bytes);
    input.max_read = c.max_read;
    ChunkedReader reader(input, c.chunk_size);
    Bytes got;
    for (;;) {
      Bytes part(c.request);
      const std::size_t n = reader.ReadInto(part);
      got.insert(got.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(n));
      ASSERT_EQ(reader.offset(), got.size());
      // 1000 bytes in requests of 512 come as 512 and then 488, which ends the loop; in requests
      // of 1 it takes a last read that returns 0.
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
  MemoryInputStream input(bytes);
  // With chunks of 16, offset 40 lies inside the third one (32 to 47), so the bytes before the
  // failure must still be delivered.
  input.fail_at = 40;
  ChunkedReader reader(input, 16);
  Bytes out(100);
  EXPECT_EQ(reader.ReadInto(out), 40u);
  EXPECT_FALSE(reader.status().ok());
  EXPECT_NE(reader.status().message().find("offset 40"), std::string::npos) << reader.status().message();
  EXPECT_TRUE(reader.Next(1).empty());
  EXPECT_EQ(reader.offset(), 40u);
}

TEST(PosixInputStreamTest, ReadsAFileAndNamesTheOneItCannotOpen) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kolvento-input-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const Bytes bytes = Counting(200'000);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened for reading.
  std::ofstream(dir / "calls.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  OpenedInput opened = OpenInputFile((dir / "calls.bin").string());
  ASSERT_TRUE(opened.stream) << opened.status.message();
  ChunkedReader reader(*opened.stream);
  // One byte more than the file holds, so that the read has to meet the end and surplus data would
  // show.
  Bytes got(bytes.size() + 1);
  got.resize(reader.ReadInto(got));
  EXPECT_EQ(got, bytes);

  for (const fs::path& bad : {dir / "missing.XR6", dir}) {
    const OpenedInput failed = OpenInputFile(bad.string());
    EXPECT_FALSE(failed.stream);
    EXPECT_NE(failed.status.message().find(bad.string()), std::string::npos) << failed.status.message();
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kolvento
