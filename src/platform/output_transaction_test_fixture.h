#pragma once

// The output transaction's tests on the real file system with faults put in
// by a shim: the work directory, earlier outputs planted in it, and the
// outputs a transaction opens and writes. Shared by the tests of every
// system (output_transaction_test.cpp) and of each system's stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/output_transaction.h"
#include "test_support/faulty_file_system.h"
#include "test_support/temporary_directory.h"

namespace kolvento {

namespace fs = std::filesystem;

inline std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class OutputTransactionTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static void Plant(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(none)";
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every name under the work directory, with what each file holds.
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      const std::string name = fs::relative(entry.path(), dir_.path()).generic_string();
      lines.push_back(entry.is_directory() ? name + "/" : name + ": " + Contents(entry.path()));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // Three files and a directory of two more, all holding earlier outputs.
  void PlantEarlierOutputs() {
    Plant(dir_ / "a.XR6", "old a");
    Plant(dir_ / "a.XR6.json", "old manifest");
    fs::create_directory(dir_ / "corpus");
    Plant(dir_ / "corpus" / "corpus.jsonl", "{\"name\":\"x.XR6\"}\n");
    Plant(dir_ / "corpus" / "x.XR6", "old x");
  }

  // Opens and writes every output: the copy, its manifest, and a corpus of
  // a file with its index.
  struct Opened {
    OutputFile* copy = nullptr;
    OutputFile* manifest = nullptr;
    DirectoryOutput* corpus = nullptr;
    OutputFile* corpus_file = nullptr;
    OutputFile* corpus_index = nullptr;
    bool all_written = true;
  };
  Opened OpenAndWrite(OutputTransaction& transaction) {
    Opened opened;
    const TransactionDirectory corpus = transaction.OpenDirectory(Path("corpus"), {"corpus.jsonl", "name", {}});
    EXPECT_TRUE(corpus.directory) << corpus.status.message();
    opened.corpus = corpus.directory;
    const auto open = [&](const TransactionFile& file, std::string_view text) {
      EXPECT_TRUE(file.file) << file.status.message();
      const bool written = file.file != nullptr && file.file->Write(Bytes(text)).ok();
      opened.all_written = opened.all_written && written;
      return file.file;
    };
    opened.copy = open(transaction.Open(Path("a.XR6"), OutputContent::kBinary), "new a");
    opened.manifest = open(transaction.Open(Path("a.XR6.json"), OutputContent::kText), "new manifest");
    if (opened.corpus) {
      opened.corpus_file = open(transaction.Open(*opened.corpus, "y.XR6", OutputContent::kBinary), "new y");
      opened.corpus_index =
          open(transaction.Open(*opened.corpus, "corpus.jsonl", OutputContent::kText), "{\"name\":\"y.XR6\"}\n");
    }
    return opened;
  }

  const std::vector<std::string> kOld = {"a.XR6.json: old manifest", "a.XR6: old a", "corpus/",
                                         "corpus/corpus.jsonl: {\"name\":\"x.XR6\"}\n", "corpus/x.XR6: old x"};
  const std::vector<std::string> kNew = {"a.XR6.json: new manifest", "a.XR6: new a", "corpus/",
                                         "corpus/corpus.jsonl: {\"name\":\"y.XR6\"}\n", "corpus/y.XR6: new y"};

  test::TemporaryDirectory dir_{"kolvento-transaction"};
  FaultyFileSystem files_{SystemFileSystem()};
};

}  // namespace kolvento
