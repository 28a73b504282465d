// The file rules above the seam, held against the real system and against
// the fake alike: each case is set up on both, through the seam where the
// seam can do it, and must end the same way on both. A rule the fake got
// wrong, or one decided below the seam in only one of them, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/directory_replacement.h"
#include "platform/input_files.h"
#include "platform/output_policy.h"
#include "platform/replacement.h"
#include "platform/temporary_names.h"
#include "test_support/fake_file_system.h"
#include "test_support/system_quirks.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

// A view, not a copy: the text has to outlive the call it is passed to. No terminating zero is
// counted, so "new" gives 3 bytes.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One file system with a directory to work in, and what only its own kind
// can set up: links.
class Disk {
 public:
  virtual ~Disk() = default;
  virtual const char* name() const = 0;
  virtual FileSystem& files() = 0;
  // An empty name gives the work directory itself, with no separator at its end; Names() and the
  // prefix cut off in the directory test both rely on that.
  virtual std::string Path(const std::string& name) const = 0;
  // The existing name comes first and the new one second, as in std::filesystem. Both are names
  // within the work directory, and so are those of SymbolicLink().
  virtual void HardLink(const std::string& existing, const std::string& name) = 0;
  virtual void SymbolicLink(const std::string& target, const std::string& name) = 0;
  // Whether a removed file keeps its name while it is open (Wine).
  virtual bool RemovedNameStaysWhileOpen() const { return false; }
  // Whether SymbolicLink() can be made here: not by a test on Windows, where
  // it takes a privilege (and mingw-w64's std::filesystem has none).
  virtual bool MakesSymbolicLinks() const { return true; }

  // A file with `text`, written through the seam.
  void Plant(const std::string& name, std::string_view text) {
    // Planting over a name that is already there works too, and the truncation then drops what it
    // held. The opened file is local, so a planted leftover has no writer left when the code under
    // test meets it. A failed ASSERT here leaves only this helper: the test is marked as failed
    // but runs on.
    OpenedFile opened = files().OpenForWriting(Path(name), Opening::kMadeOrFound, name);
    ASSERT_TRUE(opened.file) << opened.status.message();
    ASSERT_TRUE(opened.file->Truncate().ok());
    ASSERT_TRUE(opened.file->Write(Bytes(text)).ok());
    ASSERT_TRUE(opened.file->Flush().ok());
  }
  // The handle to the new directory is dropped at the end of the statement, so a planted directory
  // has no builder that would make it look like another run's.
  void MakeDirectory(const std::string& name) { ASSERT_TRUE(files().MakeDirectory(Path(name), name).directory); }

  // What the file at `name` holds, or nothing when there is none.
  std::optional<std::string> Contents(const std::string& name) {
    // A file that cannot be opened for whatever reason reads as nothing too. Nothing compares
    // unequal to any expected text, the empty one included, so a lost file never passes for an
    // empty one.
    OpenedInput opened = files().OpenForReading(Path(name));
    if (!opened.file) return std::nullopt;
    std::string text;
    std::vector<std::uint8_t> piece(4096);
    // Only the first read.count bytes of the piece belong to this read; what follows may be left
    // from the read before. A count of zero ends the loop.
    for (ReadResult read = opened.file->Read(piece); read.count > 0; read = opened.file->Read(piece)) {
      text.append(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(read.count));
    }
    return text;
  }
  // The names in the work directory (or one in it), sorted.
  std::vector<std::string> Names(const std::string& directory = "") {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : files().ListDirectory(directory.empty() ? Path("") : Path(directory)).entries)
      names.push_back(entry.name);
    // The order of a listing may differ between the two disks; sorted, the names can be compared
    // as whole vectors, which also catches a name too many.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Each instance works in a temporary directory of its own, while SystemFileSystem() is one object
// shared by all of them.
class RealDisk final : public Disk {
 public:
  const char* name() const override { return "the real file system"; }
  FileSystem& files() override { return SystemFileSystem(); }
  // Joined as UTF-8: a std::filesystem::path made of a narrow string takes
  // it in the code page on Windows, not as UTF-8.
  std::string Path(const std::string& name) const override {
    // In C++20 u8string() gives char8_t, which does not convert to std::string, so the bytes are
    // copied over one by one, unchanged.
    const std::u8string directory = dir_.path().u8string();
    const std::string path(directory.begin(), directory.end());
    return name.empty() ? path : path + "/" + name;
  }
  void HardLink(const std::string& existing, const std::string& name) override {
    fs::create_hard_link(Path(existing), Path(name));
  }
  void SymbolicLink(const std::string& target, const std::string& name) override {
    fs::create_symlink(Path(target), Path(name));
  }
#ifdef _WIN32
  bool MakesSymbolicLinks() const override { return false; }
#endif
  bool RemovedNameStaysWhileOpen() const override { return test::RemovedNameStaysWhileOpen(); }

 private:
  test::TemporaryDirectory dir_{"kolvento-rules"};
};

class FakeDisk final : public Disk {
 public:
  // No call makes the work directory on the fake, so it is entered by hand before a path below it
  // is used.
  FakeDisk() { fake_.directories.insert("work"); }
  const char* name() const override { return "the fake"; }
  FileSystem& files() override { return fake_; }
  std::string Path(const std::string& name) const override { return name.empty() ? "work" : "work/" + name; }
  void HardLink(const std::string& existing, const std::string& name) override {
    // The fake keeps a link as a map entry from the new name to the existing path, both in full.
    // Nothing here checks that the existing file is there, so the cases plant it first.
    fake_.hard_links[Path(name)] = Path(existing);
  }
  void SymbolicLink(const std::string& target, const std::string& name) override {
    fake_.links[Path(name)] = Path(target);
  }

 private:
  FakeFileSystem fake_;
};

// Both disks are made anew by each call, so files planted for one case cannot reach the next.
// Declared inputs are not kept in the disks and have to be forgotten separately.
std::vector<std::unique_ptr<Disk>> BothDisks() {
  std::vector<std::unique_ptr<Disk>> disks;
  disks.push_back(std::make_unique<RealDisk>());
  disks.push_back(std::make_unique<FakeDisk>());
  return disks;
}

// Replaces `name` with `text`; the status of the first step that failed.
struct Replaced {
  Status status = Status::Ok();
  bool refused = false;
};
// Runs a replacement from start to end. Only the creation can report a refusal; a failed write or
// close leaves refused false.
Replaced Replace(Disk& disk, const std::string& name, std::string_view text) {
  CreatedFile created = CreateReplacement(disk.files(), disk.Path(name));
  if (!created.file) return {created.status, created.refused};
  if (Status written = created.file->Write(Bytes(text)); !written.ok()) return {written};
  // The close is what brings the new bytes to the final name, so its status, not that of the
  // write, tells whether the replacement took place.
  return {created.file->Close()};
}

class FileRulesTest : public testing::Test {
 protected:
  // The inputs are declared outside the fixture, so they would outlive a test that an ASSERT ended
  // early and turn up in the next one. The tables also forget them between cases, since this runs
  // only once per test.
  void TearDown() override { ForgetInputs(); }
};

// Each case prepares the disk, replaces out.XR6 with "new" and compares the names before and
// after. The contents in `then` are checked whether or not the replacement was refused.
TEST_F(FileRulesTest, AReplacementTakesOverOnlyALeftoverThatCanBeNothingElse) {
  struct Case {
    const char* comment;
    std::function<void(Disk&)> set_up;
    const char* refusal;  // a part of the message; null when the new file takes the name
    bool usage_error;
    std::vector<std::pair<std::string, std::string>> then;  // names and what they must hold
    bool symbolic_link = false;                             // the case needs one
  };
  // The temporary of a name is a dot, the name and a suffix. It is spelled out here instead of
  // taken from TemporaryPathFor(), so a change of that form fails the leftover case.
  const std::string temporary = ".out.XR6.kolvento-tmp";
  const Case cases[] = {
      {"a leftover of a killed run is emptied and reused",
       [&](Disk& disk) { disk.Plant(temporary, "a longer leftover of a run that was killed"); },
       nullptr,
       false,
       {{"out.XR6", "new"}}},
      {"a leftover with another name is someone's file",
       [&](Disk& disk) {
         // Both names stand for one file, so emptying the temporary would empty victim as well;
         // that is why both are checked for "keep".
         disk.Plant("victim", "keep");
         disk.HardLink("victim", temporary);
       },
       "is in the way",
       false,
       {{"victim", "keep"}, {temporary, "keep"}}},
      {"a leftover that is an input is never emptied",
       [&](Disk& disk) {
         // The clash is at a name the caller did not ask for, so it is no usage error, unlike the
         // cases below where the final name itself is the input.
         disk.Plant(temporary, "read me");
         DeclareInput(disk.files(), disk.Path(temporary));
       },
       "is the input",
       false,
       {{temporary, "read me"}}},
      {"a symbolic link at the temporary name is not followed",
       [&](Disk& disk) {
         disk.Plant("elsewhere", "keep");
         disk.SymbolicLink("elsewhere", temporary);
       },
       "symbolic links",
       false,
       {{"elsewhere", "keep"}},
       true},
      {"the final name is an input",
       [&](Disk& disk) {
         disk.Plant("out.XR6", "input");
         DeclareInput(disk.files(), disk.Path("out.XR6"));
       },
       "is the same file as the input",
       true,
       {{"out.XR6", "input"}}},
      {"the final name is a hard link to an input",
       [&](Disk& disk) {
         // The declared name and the output name differ, so comparing paths would find nothing:
         // the refusal has to come from the two being the same file.
         disk.Plant("in.XR6", "input");
         disk.HardLink("in.XR6", "out.XR6");
         DeclareInput(disk.files(), disk.Path("in.XR6"));
       },
       "is the same file as the input",
       true,
       {{"in.XR6", "input"}}},
      {"a symbolic link at the final name is replaced as a name, its target never written",
       [&](Disk& disk) {
         // If the link were followed, target would hold "new"; if it were refused, out.XR6 would
         // still read as the target's text. The two expected contents rule out both.
         disk.Plant("target", "the link's target");
         disk.SymbolicLink("target", "out.XR6");
       },
       nullptr,
       false,
       {{"out.XR6", "new"}, {"target", "the link's target"}},
       true},
      {"a directory at the final name",
       [&](Disk& disk) { disk.MakeDirectory("out.XR6"); },
       "Is a directory",
       false,
       {}},
  };
  for (const Case& c : cases) {
    for (const std::unique_ptr<Disk>& disk : BothDisks()) {
      if (c.symbolic_link && !disk->MakesSymbolicLinks()) continue;
      SCOPED_TRACE(std::string(c.comment) + ", on " + disk->name());
      c.set_up(*disk);
      // Taken after the set-up, so it includes a planted leftover. A refusal must leave this very
      // list, leftover and all.
      const std::vector<std::string> names_before = disk->Names();
      const Replaced replaced = Replace(*disk, "out.XR6", "new");
      if (c.refusal == nullptr) {
        EXPECT_TRUE(replaced.status.ok()) << replaced.status.message();
        std::vector<std::string> expected = names_before;
        // For the leftover case the list goes from the temporary alone to empty, and then to
        // out.XR6 alone. For the symbolic link it starts as out.XR6 and target and stays so: there
        // is no temporary to erase and the final name is already there.
        std::erase(expected, temporary);
        if (std::ranges::find(expected, "out.XR6") == expected.end()) expected.emplace_back("out.XR6");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(disk->Names(), expected) << "the temporary is gone";
      } else {
        EXPECT_NE(replaced.status.message().find(c.refusal), std::string::npos) << replaced.status.message();
        EXPECT_EQ(replaced.refused, c.usage_error);
        EXPECT_EQ(disk->Names(), names_before) << "nothing made, nothing removed";
      }
      for (const auto& [name, contents] : c.then) EXPECT_EQ(disk->Contents(name), contents) << name;
      // Without this an input declared on one disk would still be held against the output of the
      // next disk or case.
      ForgetInputs();
    }
  }
}

TEST_F(FileRulesTest, OneNameHasOneWriterAtATimeAndLosesNothingToASecond) {
  for (const std::unique_ptr<Disk>& disk : BothDisks()) {
    SCOPED_TRACE(disk->name());
    CreatedFile first = CreateReplacement(disk->files(), disk->Path("out.XR6"));
    ASSERT_TRUE(first.file) << first.status.message();
    ASSERT_TRUE(first.file->Write(Bytes("first")).ok());
    // The first writer has written but not closed, so its temporary is still locked. The second
    // run fails at the creation and never gets to write its bytes.
    const Replaced second = Replace(*disk, "out.XR6", "second");
    EXPECT_NE(second.status.message().find("another run"), std::string::npos) << second.status.message();
    ASSERT_TRUE(first.file->Close().ok());
    EXPECT_EQ(disk->Contents("out.XR6"), "first");
    EXPECT_TRUE(Replace(*disk, "out.XR6", "third").status.ok()) << "the lock went with the first writer";
  }
}

// Someone removes the temporary name while it is written and a second run
// makes a new one there: whatever stands there then is not this run's.
TEST_F(FileRulesTest, NothingIsPublishedWhenTheTemporaryNameNoLongerHoldsTheLockedFile) {
  for (const std::unique_ptr<Disk>& disk : BothDisks()) {
    SCOPED_TRACE(disk->name());
    disk->Plant("out.XR6", "old");
    CreatedFile first = CreateReplacement(disk->files(), disk->Path("out.XR6"));
    ASSERT_TRUE(first.file) << first.status.message();
    ASSERT_TRUE(first.file->Write(Bytes("first")).ok());
    // Where a removed name goes at once, the first writer keeps a file that no longer has a name,
    // and the temporary name is free for the second run.
    ASSERT_TRUE(disk->files().Remove(TemporaryPathFor(disk->Path("out.XR6"))).ok());
    if (disk->RemovedNameStaysWhileOpen()) {
      // No second run can make a new file at the name until the first lets go.
      first.file->Discard();
      continue;
    }
    // The second run goes all the way through, so its own temporary has already become out.XR6
    // when the first one closes.
    const Replaced second = Replace(*disk, "out.XR6", "second");
    ASSERT_TRUE(second.status.ok()) << second.status.message();
    // The first run must notice that the temporary name no longer leads to the file it locked. The
    // final name then holds "second", neither "first" nor the old bytes, and no temporary is left
    // by either run.
    const Status closed = first.file->Close();
    EXPECT_NE(closed.message().find("was removed or replaced by someone else"), std::string::npos) << closed.message();
    EXPECT_EQ(disk->Contents("out.XR6"), "second");
    EXPECT_EQ(disk->Names(), std::vector<std::string>{"out.XR6"});
  }
}

TEST_F(FileRulesTest, AnExistingDirectoryIsReplacedOnlyWhenItHoldsExactlyAnEarlierOutput) {
  // Each line of index.jsonl names one file under the key "file"; extra.txt may be there without
  // being named.
  const EarlierOutput earlier{"index.jsonl", "file", {"extra.txt"}};
  struct Case {
    const char* comment;
    std::function<void(Disk&)> set_up;
    const char* refusal;  // null when the new directory takes the name
  };
#ifdef _WIN32
  // Windows takes no '"' in a name: one that JSON escapes all the same.
  const std::string escaped = "b \xC4\x85.bin";  // "b ą.bin"
  const std::string escaped_in_json = R"(b \u0105.bin)";
#else
  // The name on disk holds bare quotes while the index holds them behind backslashes, so the two
  // match only if the index is decoded as JSON and not searched as text.
  const std::string escaped = "b \"quoted\".bin";
  const std::string escaped_in_json = R"(b \"quoted\".bin)";
#endif
  // Doubles backslashes and nothing else, so that C:\tmp becomes C:\\tmp. That is enough for a
  // directory path with no quotes or control characters in it.
  const auto in_json = [](const std::string& text) {
    std::string json;
    for (const char c : text) json += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return json;
  };
  // The files are the same in every case and the index is the caller's, so a case can leave one of
  // them unnamed just by passing another index.
  const auto earlier_output = [&](Disk& disk, const std::string& index) {
    disk.MakeDirectory("out");
    disk.Plant("out/a.bin", "a");
    disk.Plant("out/" + escaped, "b");
    disk.Plant("out/extra.txt", "extra");
    disk.Plant("out/index.jsonl", index);
  };
  const std::string index = "{\"file\":\"a.bin\"}\n{\"file\":\"" + escaped_in_json + "\"}\n";
  const Case cases[] = {
      {"an earlier output", [&](Disk& disk) { earlier_output(disk, index); }, nullptr},
      {"an earlier output naming its files by absolute paths",
       [&](Disk& disk) {
         // The fake's path is relative (work/out), so it is made absolute against the current
         // directory, as the code under test has to do to recognise it. The other file keeps its
         // relative name, so one index mixes both forms, and its last line has no newline.
         const std::string directory = fs::absolute(disk.Path("out")).lexically_normal().string();
         earlier_output(disk, R"({"file":")" + in_json(directory) + R"(/a.bin"})" + "\n" + R"({"file":")" +
                                  escaped_in_json + R"("})");
       },
       nullptr},
      {"a leftover of a killed run beside it",
       [&](Disk& disk) {
         // The leftover directory is not empty: half.bin must be gone from the new temporary,
         // which is checked below before anything is written into it.
         earlier_output(disk, index);
         disk.MakeDirectory(".out.kolvento-tmp");
         disk.Plant(".out.kolvento-tmp/half.bin", "half");
       },
       nullptr},
      {"a file the index does not name",
       [&](Disk& disk) {
         earlier_output(disk, index);
         disk.Plant("out/mine.txt", "mine");
       },
       "holds mine.txt, which is not part of an earlier output"},
      {"a file named by an absolute path elsewhere",
       [&](Disk& disk) {
         // The last part of the path matches a.bin, but the directory does not, so the entry does
         // not cover the file in out. The other file is still named, which leaves a.bin as the one
         // to report.
         earlier_output(disk, "{\"file\":\"/elsewhere/a.bin\"}\n{\"file\":\"" + escaped_in_json + "\"}\n");
       },
       "holds a.bin, which is not part of an earlier output"},
      {"a directory inside it",
       [&](Disk& disk) {
         earlier_output(disk, index);
         disk.MakeDirectory("out/sub");
       },
       "holds sub, which is not part of an earlier output"},
      {"one of the program's inputs",
       [&](Disk& disk) {
         // The index names every file here, so the directory would pass as an earlier output; the
         // declared input alone makes it refused.
         earlier_output(disk, index);
         DeclareInput(disk.files(), disk.Path("out/a.bin"));
       },
       "holds the input"},
      {"a file, not a directory", [&](Disk& disk) { disk.Plant("out", "a file"); }, "exists and is not a directory"},
      {"a file at the temporary name", [&](Disk& disk) { disk.Plant(".out.kolvento-tmp", "x"); }, "is in the way"},
  };
  for (const Case& c : cases) {
    for (const std::unique_ptr<Disk>& disk : BothDisks()) {
      SCOPED_TRACE(std::string(c.comment) + ", on " + disk->name());
      c.set_up(*disk);
      const std::vector<std::string> names_before = disk->Names("out");
      CreatedDirectory created = CreateDirectoryReplacement(disk->files(), disk->Path("out"), earlier);
      if (c.refusal != nullptr) {
        EXPECT_FALSE(created.directory);
        EXPECT_NE(created.status.message().find(c.refusal), std::string::npos) << created.status.message();
        EXPECT_EQ(disk->Names("out"), names_before) << "nothing in it touched";
        // Of these cases only a refused one declares an input, so the path of the accepted ones
        // needs no such call.
        ForgetInputs();
        continue;
      }
      ASSERT_TRUE(created.directory) << created.status.message();
      // Names() puts the work directory in front again, so it is cut off here with its separator:
      // on the fake, work/.out.kolvento-tmp loses 4 + 1 characters and leaves .out.kolvento-tmp.
      EXPECT_EQ(disk->Names(created.directory->path().substr(disk->Path("").size() + 1)), std::vector<std::string>{})
          << "built from nothing";
      // A file inside the new directory goes through a temporary of its own. It is closed before
      // the directory is published, so the published directory holds the finished file and no
      // temporary.
      CreatedFile file = CreateReplacement(disk->files(), created.directory->path() + "/index.jsonl");
      ASSERT_TRUE(file.file) << file.status.message();
      ASSERT_TRUE(file.file->Write(Bytes("{}\n")).ok());
      ASSERT_TRUE(file.file->Close().ok());
      ASSERT_TRUE(created.directory->Publish().ok());
      EXPECT_EQ(disk->Names("out"), std::vector<std::string>{"index.jsonl"}) << "the new directory, whole";
      EXPECT_EQ(disk->Names(), std::vector<std::string>{"out"}) << "the old one and the leftover are gone";
    }
  }
}

// A second run may not build the same directory while the first does.
TEST_F(FileRulesTest, OneDirectoryHasOneBuilderAtATime) {
  for (const std::unique_ptr<Disk>& disk : BothDisks()) {
    SCOPED_TRACE(disk->name());
    const EarlierOutput earlier{"index.jsonl", "file", {}};
    // There is no directory at the final name yet, so the second refusal can come only from the
    // first builder and not from the rules on existing directories.
    CreatedDirectory first = CreateDirectoryReplacement(disk->files(), disk->Path("out"), earlier);
    ASSERT_TRUE(first.directory) << first.status.message();
    CreatedDirectory second = CreateDirectoryReplacement(disk->files(), disk->Path("out"), earlier);
    EXPECT_FALSE(second.directory);
    EXPECT_NE(second.status.message().find("another run"), std::string::npos) << second.status.message();
    // The failed second attempt must not have removed or emptied the temporary that the first
    // still builds in.
    EXPECT_TRUE(first.directory->Publish().ok());
    EXPECT_EQ(disk->Names(), std::vector<std::string>{"out"});
  }
}

// A directory named with its separator at the end ("out/", and "out\\" on
// Windows) is built beside that name and published at it, never inside it.
TEST_F(FileRulesTest, ADirectoryNamedWithATrailingSeparatorIsBuiltBesideIt) {
  std::vector<std::string> separators = {"/", "//"};
#ifdef _WIN32
  // Only Windows takes a backslash as a separator; elsewhere it is an ordinary character, and the
  // name would be another one.
  separators.insert(separators.end(), {"\\", "\\/"});
#endif
  for (const std::string& separator : separators) {
    for (const std::unique_ptr<Disk>& disk : BothDisks()) {
      SCOPED_TRACE("\"out" + separator + "\", on " + disk->name());
      // The separator is added after Path(), giving work/out// on the fake. Taking what follows
      // the last separator as the name would give an empty one, and the temporary would land
      // inside out.
      CreatedDirectory created = CreateDirectoryReplacement(disk->files(), disk->Path("out") + separator,
                                                            EarlierOutput{"index.jsonl", "file", {}});
      ASSERT_TRUE(created.directory) << created.status.message();
      EXPECT_EQ(disk->Names(), std::vector<std::string>{".out.kolvento-tmp"}) << "the temporary beside the name";
      ASSERT_TRUE(created.directory->Publish().ok());
      EXPECT_EQ(disk->Names(), std::vector<std::string>{"out"});
      EXPECT_EQ(disk->Names("out"), std::vector<std::string>{}) << "the new directory, empty, at the name";
      ASSERT_TRUE(disk->files().Remove(disk->Path("out")).ok());
    }
  }
}

// The one policy of what an output may be, on both: a standard stream named
// by a link is written in place; the input, in any form, is refused.
TEST_F(FileRulesTest, AnOutputThatIsAnInputIsRefusedInEveryForm) {
  for (const std::unique_ptr<Disk>& disk : BothDisks()) {
    SCOPED_TRACE(disk->name());
    disk->Plant("in.XR6", "input");
    // Kept in sorted order, since the same list is compared with Names() at the end; "symbolic"
    // sorts last and so can be appended.
    std::vector<std::string> names = {"hard", "in.XR6"};
    if (disk->MakesSymbolicLinks()) {
      disk->SymbolicLink("in.XR6", "symbolic");
      names.emplace_back("symbolic");
    }
    disk->HardLink("in.XR6", "hard");
    // Only the plain name is declared. The hard and the symbolic link have to be recognised by the
    // file they lead to.
    DeclareInput(disk->files(), disk->Path("in.XR6"));
    for (const std::string& name : names) {
      const OpenedOutput opened = OpenOutput(disk->files(), disk->Path(name), OutputContent::kText);
      EXPECT_FALSE(opened.file) << name;
      EXPECT_TRUE(opened.refused) << name;
      EXPECT_NE(opened.status.message().find("is the same file as the input"), std::string::npos)
          << opened.status.message();
    }
    EXPECT_EQ(disk->Contents("in.XR6"), "input");
    // No attempt may leave a temporary or remove a link: the directory still holds just the names
    // that were set up.
    EXPECT_EQ(disk->Names(), names);
    ForgetInputs();
  }
}

}  // namespace
}  // namespace kolvento
