/*
 * Runs the real POSIX file system against a scratch directory and checks what ends up on disk,
 * which names exist and what the errors say. Most tests follow one path: create a replacement,
 * write to a locked hidden temporary beside the final name, then either close it, which renames it
 * into place, or drop it. The others read files, identify them through links and descriptors, and
 * make or remove names. Process-wide state is touched in two ways: standard input is swapped for a
 * scope and given back, and a change of user happens in a forked child.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/file_system.h"
#include "platform/output_policy.h"
#include "platform/replacement.h"
#include "platform/temporary_names.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

// Standard input taken from `fd` (-1: closed) while it lives, then given
// back.
class StandardInputFrom {
 public:
  // The original is duplicated before descriptor 0 is touched; the other way round there would be
  // nothing left to restore. `fd` stays the caller's to close. With -1, descriptor 0 is free, so a
  // file opened during that scope would land on it.
  explicit StandardInputFrom(int fd) : saved_(::dup(STDIN_FILENO)) {
    if (fd < 0) {
      ::close(STDIN_FILENO);
    } else {
      ::dup2(fd, STDIN_FILENO);
    }
  }
  // A copy would restore standard input and close `saved_` a second time, perhaps hitting a
  // descriptor that has since been reused.
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;
  // dup2() replaces whatever is at descriptor 0, open or not, so both cases are undone the same
  // way; only then may the saved duplicate go.
  ~StandardInputFrom() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

class PosixFileSystemTest : public testing::Test {
 protected:
  // A missing file also reads as an empty string, so tests that need to tell the two apart check
  // existence or Names() as well.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The stream is a temporary: it truncates on opening and is closed at the end of the statement,
  // so the text is in the file before the next line runs. A link at `path` is followed.
  static void Plant(const std::string& path, std::string_view text) { std::ofstream(path) << text; }
  // A view, not a copy: `text` must outlive the call that uses the span.
  static std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
  // Dot names are listed too, so a forgotten temporary shows up here. Sorted because directory
  // order is unspecified.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The order of these three matters: `path_` is built from `dir_`, and `temporary_` from `path_`.
  test::TemporaryDirectory dir_{"kolvento-fs"};
  std::string path_ = (dir_ / "out.bin").string();
  std::string temporary_ = TemporaryPathFor(path_);
};

TEST(TemporaryPathForTest, IsAHiddenNameInTheSameDirectory) {
  // Only the last component gains the dot and the suffix. The directory part is kept, "./"
  // included, so the later rename stays within one directory.
  EXPECT_EQ(TemporaryPathFor("Rozmowy.XR6"), ".Rozmowy.XR6.kolvento-tmp");
  EXPECT_EQ(TemporaryPathFor("./Rozmowy.XA6"), "./.Rozmowy.XA6.kolvento-tmp");
  EXPECT_EQ(TemporaryPathFor("/tmp/a/wav/00001_19123.wav"), "/tmp/a/wav/.00001_19123.wav.kolvento-tmp");
}

TEST_F(PosixFileSystemTest, AReplacementTakesTheFinalNameOnlyWhenClosed) {
  Plant(path_, "the previous file");
  CreatedFile created = CreateReplacement(SystemFileSystem(), path_);
  ASSERT_TRUE(created.file) << created.status.message();
  ASSERT_TRUE(created.file->Write(Bytes("abc")).ok());
  // An empty piece in the middle must neither fail nor disturb the order.
  ASSERT_TRUE(created.file->Write(Bytes("")).ok());
  ASSERT_TRUE(created.file->Write(Bytes("def")).ok());
  EXPECT_EQ(Contents(path_), "the previous file") << "untouched while the new one is written";
  EXPECT_TRUE(fs::exists(temporary_));
  // Opened before the rename on purpose: the descriptor stays with the old file even after the
  // name has moved to the new one.
  OpenedInput reader = SystemFileSystem().OpenForReading(path_);
  ASSERT_TRUE(reader.file);
  ASSERT_TRUE(created.file->Close().ok());
  EXPECT_EQ(Contents(path_), "abcdef");
  // Larger than the 17 bytes of the old text, so one read would also show anything extra.
  std::vector<std::uint8_t> buffer(100);
  const ReadResult read = reader.file->Read(buffer);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.count)), "the previous file")
      << "a reader of the previous file reads it whole";
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"}) << "nothing else is left";
}

// Small pieces reach the disk in whole mebibytes, large ones as they come,
// and at the close whatever is left: the file is every piece in order.
TEST_F(PosixFileSystemTest, AReplacementGathersItsWritesIntoWholeMebibytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  CreatedFile created = CreateReplacement(SystemFileSystem(), path_);
  ASSERT_TRUE(created.file) << created.status.message();
  std::string expected;
  // Returns the result instead of asserting, so that ASSERT_TRUE can end the test itself. The
  // letters depend on the piece's position in the file as well as the offset within it, which
  // makes swapped pieces visible.
  const auto write = [&](std::size_t size) {
    std::string piece(size, '\0');
    for (char& byte : piece) byte = static_cast<char>('a' + expected.size() % 26 + (&byte - piece.data()) % 7);
    expected += piece;
    return created.file->Write(Bytes(piece)).ok();
  };
  // 2.5 MiB of records and header pieces: two whole MiB are on the disk.
  for (std::size_t written = 0; written < 5 * kMiB / 2; written += 512 + 20) {
    ASSERT_TRUE(write(512));
    ASSERT_TRUE(write(20));
  }
  // The loop runs 4928 times at 532 bytes, 2,621,696 in all. Two MiB are 2,097,152, so 524,544
  // bytes are still held in memory.
  EXPECT_EQ(fs::file_size(temporary_), 2 * kMiB);
  ASSERT_TRUE(write(3 * kMiB)) << "a large piece behind what is held";
  // The total is now 5,767,424 bytes, not a multiple of a MiB: nothing of the large piece is kept
  // back to round it.
  EXPECT_EQ(fs::file_size(temporary_), expected.size()) << "it tops up what is held and goes out whole";
  ASSERT_TRUE(write(7));
  ASSERT_TRUE(created.file->Close().ok());
  EXPECT_TRUE(Contents(path_) == expected) << "the pieces, in order, whole";
}

// A FIFO (or a pipe, or /dev/null) takes a run's records in large pieces, as
// a file does, not in a write a record; Close() passes on the rest.
TEST_F(PosixFileSystemTest, AFifoIsWrittenInGatheredPiecesAndWholeOnClose) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reading end comes first and without blocking: opening a FIFO for reading would otherwise
  // wait for a writer, and a writer needs a reader to be there.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OpenedOutput created = OpenOutput(SystemFileSystem(), fifo, OutputContent::kBinary);
  ASSERT_TRUE(created.file) << created.status.message();
  std::string expected;
  // 100 records make 51,200 bytes, which fit in a Linux pipe's default 65,536, so Close() can pass
  // them all on though nobody is reading yet.
  for (int record = 0; record < 100; ++record) {
    const std::string piece(512, static_cast<char>('a' + record % 26));
    expected += piece;
    ASSERT_TRUE(created.file->Write(Bytes(piece)).ok());
  }
  char byte = 0;
  // -1 means the pipe is empty with its writer still there; 0 would mean the writer had gone, 1
  // that a record had leaked out early.
  EXPECT_EQ(::read(reader, &byte, 1), -1) << "the records are held, not written one by one";
  ASSERT_TRUE(created.file->Close().ok());
  // One byte more than expected, so that a surplus would show in the count.
  std::string got(expected.size() + 1, '\0');
  const ssize_t read = ::read(reader, got.data(), got.size());
  ::close(reader);
  ASSERT_EQ(read, static_cast<ssize_t>(expected.size()));
  got.resize(expected.size());
  EXPECT_TRUE(got == expected) << "every record, in order";
}

TEST_F(PosixFileSystemTest, AnAbandonedReplacementLeavesThePreviousFileAndNoTemporary) {
  Plant(path_, "the previous file");
  for (const bool discard_explicitly : {true, false}) {
    CreatedFile created = CreateReplacement(SystemFileSystem(), path_);
    ASSERT_TRUE(created.file) << created.status.message();
    ASSERT_TRUE(created.file->Write(Bytes("partial")).ok());
    // In this round Discard() runs twice, here and from the destructor; the second call finds the
    // descriptor already given up and does nothing. The other round relies on the destructor
    // alone.
    if (discard_explicitly) created.file->Discard();
    created.file.reset();
    EXPECT_EQ(Contents(path_), "the previous file");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
  }
}

TEST_F(PosixFileSystemTest, ASecondWriterOfTheSameNameIsRefusedAndTouchesNothing) {
  CreatedFile first = CreateReplacement(SystemFileSystem(), path_);
  ASSERT_TRUE(first.file);
  const std::string written(std::size_t{1} << 20, 'f');  // enough to be on the disk at once
  ASSERT_TRUE(first.file->Write(Bytes(written)).ok());
  // flock() belongs to each open() separately, so a second writer within the same process is
  // refused just as another process would be.
  CreatedFile second = CreateReplacement(SystemFileSystem(), path_);
  EXPECT_FALSE(second.file);
  EXPECT_NE(second.status.message().find("another run"), std::string::npos) << second.status.message();
  // Holds because the lock is tried before the temporary is emptied.
  EXPECT_TRUE(Contents(temporary_) == written) << "the refused writer truncated the first one's file";
  ASSERT_TRUE(first.file->Close().ok());
  EXPECT_TRUE(Contents(path_) == written);
  // This third replacement is dropped at the end of the statement, which removes its temporary and
  // leaves the published file alone.
  EXPECT_TRUE(CreateReplacement(SystemFileSystem(), path_).file) << "closing releases the lock";
}

TEST_F(PosixFileSystemTest, ALeftoverOfAKilledWriterIsReusedFromItsStart) {
  // Longer than what is written next: without the truncation the result would begin "newonger
  // leftover". Nobody holds a lock on it, as after a killed process.
  Plant(temporary_, "a longer leftover of a run that was killed");
  CreatedFile created = CreateReplacement(SystemFileSystem(), path_);
  ASSERT_TRUE(created.file) << created.status.message();
  ASSERT_TRUE(created.file->Write(Bytes("new")).ok());
  ASSERT_TRUE(created.file->Close().ok());
  EXPECT_EQ(Contents(path_), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
}

TEST_F(PosixFileSystemTest, ALinkAtTheFinalNameIsReplacedAndItsTargetNeverWritten) {
  const std::string target = (dir_ / "target").string();
  Plant(target, "the link's target");
  // rename() acts on the link itself, whereas opening the final name for writing would have gone
  // through to the target.
  fs::create_symlink(target, path_);
  CreatedFile created = CreateReplacement(SystemFileSystem(), path_);
  ASSERT_TRUE(created.file) << created.status.message();
  ASSERT_TRUE(created.file->Write(Bytes("new")).ok());
  ASSERT_TRUE(created.file->Close().ok());
  EXPECT_FALSE(fs::is_symlink(path_));
  EXPECT_EQ(Contents(path_), "new");
  EXPECT_EQ(Contents(target), "the link's target");
}

TEST_F(PosixFileSystemTest, CreationFailuresAreReportedWithTheirCauseAndTouchNothing) {
  struct Case {
    const char* comment;
    std::string path;
    const char* cause;
  };
  fs::create_directory(dir_ / "a-directory");
  const std::string planted_link = (dir_ / "linked").string();
  // The link dangles, so a followed open with O_CREAT would create "elsewhere"; its absence is
  // checked at the end.
  fs::create_symlink(dir_ / "elsewhere", TemporaryPathFor(planted_link));
  const std::string standard_output = (dir_ / "stdout").string();
  fs::create_symlink("/proc/self/fd/1", standard_output);
  const Case cases[] = {
      {"a directory stands where the file should be", (dir_ / "a-directory").string(), "Is a directory"},
      {"a link to standard output, like /dev/stdout", standard_output, "is a standard stream"},
      {"the directory does not exist", (dir_ / "missing" / "out.bin").string(), "No such file"},
      {"a link planted at the temporary name", planted_link, "Too many levels of symbolic links"},
  };
  // The directory and the stream link are refused by looking at the final name; the other two get
  // past that and fail when the temporary is opened.
  for (const auto& c : cases) {
    CreatedFile created = CreateReplacement(SystemFileSystem(), c.path);
    EXPECT_FALSE(created.file) << c.comment;
    EXPECT_NE(created.status.message().find(c.cause), std::string::npos)
        << c.comment << ": " << created.status.message();
  }
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere")) << "the planted link was not followed";
  EXPECT_TRUE(fs::is_symlink(standard_output));
}

// A file the user may not write is not theirs to replace, though the
// directory would let them. Root may write anything, so the attempt is made
// as another user.
TEST_F(PosixFileSystemTest, AReadOnlyFileIsNotReplaced) {
  Plant(path_, "keep me");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Anyone may create and rename here, so a refusal can come only from the file's own permissions.
  fs::permissions(dir_.path(), fs::perms::all);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since after setuid() the process may no longer change it. _exit()
    // skips destructors and exit handlers, which belong to the parent's run of the test.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    CreatedFile created = CreateReplacement(SystemFileSystem(), path_);
    if (created.file) ::_exit(1);
    ::_exit(created.status.message().find("Permission denied") == std::string::npos ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "1: created anyway, 2: another reason, 3: cannot change user; status " << status;
  EXPECT_EQ(Contents(path_), "keep me");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
}

TEST_F(PosixFileSystemTest, ReadsAWholeFileAndNamesTheOneItCannotOpen) {
  std::string text(200'000, 'x');
  // 251 does not divide the 4096-byte buffer, so a block lost or repeated would break the pattern.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i % 251);
  Plant(path_, text);
  OpenedInput opened = SystemFileSystem().OpenForReading(path_);
  ASSERT_TRUE(opened.file) << opened.status.message();
  std::string got;
  std::vector<std::uint8_t> buffer(4096);
  // A count of zero ends the loop, at the end of the file or on an error without data; missing
  // bytes then show in the comparison.
  for (ReadResult read = opened.file->Read(buffer); read.count > 0; read = opened.file->Read(buffer)) {
    ASSERT_TRUE(read.status.ok()) << read.status.message();
    got.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.count));
  }
  EXPECT_TRUE(got == text);
  EXPECT_EQ(opened.file->Size(), std::optional<std::uint64_t>(200'000)) << "a stored file's size is known";

  // A pipe's size is not known until it ends: its bytes waiting do not count.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ASSERT_EQ(::write(pipe_ends[1], "abc", 3), 3);
  {
    // The scope gives standard input back before the pipe's ends are closed.
    const StandardInputFrom piped(pipe_ends[0]);
    EXPECT_EQ(SystemFileSystem().ReadStandardInput()->Size(), std::nullopt);
  }
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  // Standard input redirected from a stored file has its size.
  const int stored = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(stored, 0);
  {
    const StandardInputFrom redirected(stored);
    EXPECT_EQ(SystemFileSystem().ReadStandardInput()->Size(), std::optional<std::uint64_t>(200'000));
  }
  ::close(stored);

  // A directory needs its own refusal: POSIX lets open() succeed on one for reading.
  for (const fs::path& bad : {dir_ / "missing.XR6", dir_.path()}) {
    const OpenedInput failed = SystemFileSystem().OpenForReading(bad.string());
    EXPECT_FALSE(failed.file);
    EXPECT_NE(failed.status.message().find(bad.string()), std::string::npos) << failed.status.message();
  }
}

TEST_F(PosixFileSystemTest, IdentifiesOneFileByAnyOfItsNames) {
  Plant(path_, "one file");
  Plant((dir_ / "other").string(), "another");
  fs::create_symlink(path_, dir_ / "symbolic");
  fs::create_hard_link(path_, dir_ / "hard");
  // Nobody ever opens the other end, so identifying this by a blocking open would hang the test.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);

  const auto identify = [](const fs::path& path) { return SystemFileSystem().Identify(path.string(), Links::kFollow); };
  const IdentifiedFile file = identify(path_);
  ASSERT_TRUE(file.status.ok()) << file.status.message();
  EXPECT_EQ(file.identity.type, FileType::kRegular);
  // The symbolic link is a file of its own and does not count.
  EXPECT_EQ(file.identity.links, 2u) << "its name and the hard link";
  EXPECT_TRUE(file.identity.SameFileAs(identify(dir_ / "symbolic").identity));
  EXPECT_TRUE(file.identity.SameFileAs(identify(dir_ / "hard").identity));
  EXPECT_FALSE(file.identity.SameFileAs(identify(dir_ / "other").identity));
  EXPECT_EQ(SystemFileSystem().Identify((dir_ / "symbolic").string(), Links::kNoFollow).identity.type,
            FileType::kSymbolicLink);
  EXPECT_EQ(identify(dir_ / "fifo").identity.type, FileType::kFifo);
  EXPECT_EQ(identify(dir_.path()).identity.type, FileType::kDirectory);
  EXPECT_FALSE(identify(dir_ / "missing").status.ok());

  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  {
    const StandardInputFrom piped(pipe_ends[0]);
    EXPECT_EQ(SystemFileSystem().IdentifyStandardStream(StandardStream::kInput).identity.type, FileType::kFifo);
  }
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  {
    const StandardInputFrom closed(-1);
    EXPECT_FALSE(SystemFileSystem().IdentifyStandardStream(StandardStream::kInput).status.ok()) << "a closed stream";
  }
}

TEST_F(PosixFileSystemTest, MakesADirectoryOnceAndRemovesAName) {
  const std::string made = (dir_ / "wav").string();
  EXPECT_TRUE(SystemFileSystem().MakeDirectory(made, made).directory);
  EXPECT_TRUE(SystemFileSystem().MakeDirectory(made, made).directory) << "one that exists is fine";
  EXPECT_TRUE(fs::is_directory(made));
  Plant(path_, "x");
  // An existing name is accepted only if it is a directory; the plain file planted above is not.
  EXPECT_NE(SystemFileSystem().MakeDirectory(path_, path_).status.message().find("Not a directory"), std::string::npos);
  EXPECT_TRUE(SystemFileSystem().Remove(path_).ok());
  EXPECT_FALSE(fs::exists(path_));
  // Unlike making a directory, removing is not repeatable: a name already gone is an error.
  EXPECT_NE(SystemFileSystem().Remove(path_).message().find("No such file"), std::string::npos);
}

}  // namespace
}  // namespace kolvento
