// The exchange of a directory by moves, cut at every step, by a failure and
// by a kill, on the real file system and the fake: the final name holds the
// old directory or the new one, whole, or is absent until the next run's
// recovery puts one back.
#include "platform/directory_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/temporary_names.h"
#include "test_support/fake_file_system.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A kill between two steps: nothing after it runs.
struct Killed {};

// The steps of `inner` numbered as they come (moves and removals; a look
// is no step), with some of them failing, touching nothing, and a kill
// before one of them.
class CutMoves final : public DirectoryMoves {
 public:
  CutMoves(DirectoryMoves& inner, std::set<int> failing, int kill_before)
      : inner_(inner), failing_(std::move(failing)), kill_before_(kill_before) {}
  Status Move(const std::string& from, const std::string& to, const std::string& name) override {
    if (Status cut = Step("move " + from); !cut.ok()) return cut;
    return inner_.Move(from, to, name);
  }
  Status Remove(const std::string& path) override {
    if (Status cut = Step("remove " + path); !cut.ok()) return cut;
    return inner_.Remove(path);
  }
  bool Exists(const std::string& path) override { return inner_.Exists(path); }

  int steps = 0;

 private:
  Status Step(const std::string& what) {
    const int step = steps++;
    if (step == kill_before_) throw Killed{};
    if (failing_.contains(step)) return Status::Error(what + ": injected failure");
    return Status::Ok();
  }

  DirectoryMoves& inner_;
  std::set<int> failing_;
  int kill_before_;
};

// A file system with a work directory, and what a directory there holds.
class Disk {
 public:
  virtual ~Disk() = default;
  virtual const char* name() const = 0;
  virtual FileSystem& files() = 0;
  virtual std::string Path(const std::string& name) const = 0;

  // A directory holding `which` ("old" or "new") and a file of its own.
  void Build(const std::string& directory, const std::string& which) {
    ASSERT_TRUE(files().MakeDirectory(Path(directory), directory).directory);
    Plant(directory + "/which", which);
    Plant(directory + "/" + which + "-only", which);
  }
  // "old" or "new" when `directory` holds one of them whole, "absent" when
  // there is nothing, and what it holds otherwise.
  std::string Holds(const std::string& directory) {
    if (!files().Identify(Path(directory), Links::kNoFollow).status.ok()) return "absent";
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : files().ListDirectory(Path(directory)).entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    std::string which = Contents(directory + "/which");
    if (names == std::vector<std::string>{which + "-only", "which"} &&
        Contents(directory + "/" + which + "-only") == which)
      return which;
    std::string mixture = "a mixture:";
    for (const std::string& name : names) mixture += " " + name;
    return mixture;
  }

 private:
  void Plant(const std::string& name, std::string_view text) {
    OpenedFile opened = files().OpenForWriting(Path(name), Opening::kMadeOrFound, name);
    ASSERT_TRUE(opened.file) << opened.status.message();
    ASSERT_TRUE(opened.file->Write(Bytes(text)).ok());
    ASSERT_TRUE(opened.file->Flush().ok());
  }
  std::string Contents(const std::string& name) {
    OpenedInput opened = files().OpenForReading(Path(name));
    if (!opened.file) return "(none)";
    std::vector<std::uint8_t> piece(64);
    const ReadResult read = opened.file->Read(piece);
    return {piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(read.count)};
  }
};

class RealDisk final : public Disk {
 public:
  const char* name() const override { return "the real file system"; }
  FileSystem& files() override { return SystemFileSystem(); }
  std::string Path(const std::string& name) const override { return (dir_ / name).string(); }

 private:
  test::TemporaryDirectory dir_{"kolvento-exchange"};
};

class FakeDisk final : public Disk {
 public:
  FakeDisk() { fake_.directories.insert("work"); }
  const char* name() const override { return "the fake"; }
  FileSystem& files() override { return fake_; }
  std::string Path(const std::string& name) const override { return "work/" + name; }

 private:
  FakeFileSystem fake_;
};

std::vector<std::unique_ptr<Disk>> BothDisks() {
  std::vector<std::unique_ptr<Disk>> disks;
  disks.push_back(std::make_unique<RealDisk>());
  disks.push_back(std::make_unique<FakeDisk>());
  return disks;
}

const std::string kFinal = "out";
const std::string kTemporary = ".out.kolvento-tmp";

struct Outcome {
  Status status = Status::Ok();
  bool killed = false;
};

// The old directory at the final name, the new one at its temporary name,
// the exchange cut as `failing` and `kill_before` say.
Outcome Exchange(Disk& disk, const std::set<int>& failing, int kill_before) {
  disk.Build(kFinal, "old");
  disk.Build(kTemporary, "new");
  SeamDirectoryMoves seam(disk.files());
  CutMoves cut(seam, failing, kill_before);
  try {
    return {ExchangeByMovingAside(cut, disk.Path(kTemporary), disk.Path(kFinal), disk.Path(kFinal))};
  } catch (const Killed&) {
    return {Status::Ok(), true};
  }
}

std::string Aside(Disk& disk) { return AsidePathFor(disk.Path(kTemporary)).substr(disk.Path("").size()); }

TEST(DirectoryExchangeTest, TheAsideNameIsOfTheTemporaryFormBesideTheOthers) {
  const std::string aside = AsidePathFor(TemporaryPathFor("dir/out"));
  EXPECT_TRUE(IsTemporaryPath(aside)) << aside << " would be taken for an output";
  EXPECT_EQ(aside.substr(0, 4), "dir/") << aside;
  EXPECT_NE(aside, TemporaryPathFor("dir/out"));
  EXPECT_EQ(aside, AsidePathFor(TemporaryPathFor("dir/out"))) << "the next run finds it again";
}

TEST(DirectoryExchangeTest, AnExchangeLeavesTheNewDirectoryWholeAndNothingAside) {
  for (const std::unique_ptr<Disk>& disk : BothDisks()) {
    SCOPED_TRACE(disk->name());
    const Outcome outcome = Exchange(*disk, {}, -1);
    ASSERT_TRUE(outcome.status.ok()) << outcome.status.message();
    EXPECT_EQ(disk->Holds(kFinal), "new");
    EXPECT_EQ(disk->Holds(kTemporary), "absent");
    EXPECT_EQ(disk->Holds(Aside(*disk)), "absent");
  }
}

// Each step failing, and the rollback failing after the move in: the
// exchange says so and the final name holds the old directory, or the new
// one once it is in, or nothing until the recovery puts the old one back.
TEST(DirectoryExchangeTest, AFailedStepLeavesTheOldDirectoryOrTheNewOneWhole) {
  struct Case {
    const char* comment;
    std::set<int> failing;  // 0: the old one aside, 1: the new one in, 2: the old one back or removed
    bool ok;
    const char* holds;  // at the final name, right after
    const char* holds_after_recovery;
  };
  const Case cases[] = {
      {"the old one cannot be moved aside", {0}, false, "old", "old"},
      {"the new one cannot be moved in", {1}, false, "old", "old"},
      {"the new one cannot be moved in, nor the old one back", {1, 2}, false, "absent", "old"},
      {"the old one cannot be removed", {2}, true, "new", "new"},
  };
  for (const Case& c : cases) {
    for (const std::unique_ptr<Disk>& disk : BothDisks()) {
      SCOPED_TRACE(std::string(c.comment) + ", on " + disk->name());
      const Outcome outcome = Exchange(*disk, c.failing, -1);
      EXPECT_EQ(outcome.status.ok(), c.ok) << outcome.status.message();
      if (!outcome.status.ok()) {
        EXPECT_NE(outcome.status.message().find("injected failure"), std::string::npos) << outcome.status.message();
      }
      EXPECT_EQ(disk->Holds(kFinal), c.holds);
      SeamDirectoryMoves seam(disk->files());
      const Status recovered = RecoverMovedAside(seam, disk->Path(kTemporary), disk->Path(kFinal));
      EXPECT_TRUE(recovered.ok()) << recovered.message();
      EXPECT_EQ(disk->Holds(kFinal), c.holds_after_recovery);
      EXPECT_EQ(disk->Holds(Aside(*disk)), "absent") << "nothing is left aside";
      if (std::string(c.holds_after_recovery) == "old") {
        EXPECT_EQ(disk->Holds(kTemporary), "new") << "the new one is the caller's to discard";
      }
    }
  }
}

// A kill before each step, and after the last: the next run's recovery
// leaves one whole directory at the final name and nothing aside.
TEST(DirectoryExchangeTest, TheNextRunRecoversAnExchangeKilledAtAnyStep) {
  const std::map<int, std::pair<std::string, std::string>> expected = {
      // kill before step: what the final name holds then, and after the recovery
      {0, {"old", "old"}},
      {1, {"absent", "old"}},
      {2, {"new", "new"}},
      {3, {"new", "new"}},
  };
  for (const auto& [kill_before, holds] : expected) {
    for (const std::unique_ptr<Disk>& disk : BothDisks()) {
      SCOPED_TRACE("killed before step " + std::to_string(kill_before) + ", on " + disk->name());
      const Outcome outcome = Exchange(*disk, {}, kill_before);
      EXPECT_EQ(outcome.killed, kill_before < 3);
      EXPECT_EQ(disk->Holds(kFinal), holds.first);
      SeamDirectoryMoves seam(disk->files());
      CutMoves counted(seam, {}, -1);
      const Status recovered = RecoverMovedAside(counted, disk->Path(kTemporary), disk->Path(kFinal));
      EXPECT_TRUE(recovered.ok()) << recovered.message();
      EXPECT_EQ(disk->Holds(kFinal), holds.second);
      EXPECT_EQ(disk->Holds(Aside(*disk)), "absent");
      EXPECT_EQ(counted.steps, kill_before == 1 || kill_before == 2 ? 1 : 0) << "a recovery only where one is due";
      // A second recovery finds nothing to do.
      CutMoves again(seam, {}, -1);
      EXPECT_TRUE(RecoverMovedAside(again, disk->Path(kTemporary), disk->Path(kFinal)).ok());
      EXPECT_EQ(again.steps, 0);
    }
  }
}

}  // namespace
}  // namespace kolvento
