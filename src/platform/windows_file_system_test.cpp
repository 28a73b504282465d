// What is Windows' own in the file seam: wide names, long paths, the
// devices by name, sharing, locks past the last byte, and the directory's
// exchange by moves while its builder holds it open.
#include <windows.h>
#undef FormatMessage

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/directory_exchange.h"
#include "platform/file_system.h"
#include "platform/stop_signals.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

// The span views the text without copying it, so the text must live as long as the span is used. A
// temporary string inside a Write call is enough, because it lives to the end of the full
// expression. The terminating zero of a literal is not counted.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// GoogleTest builds a new fixture object for each test, so every test has its own dir_. The
// listings compare against exact sets of names, so they rely on that directory being empty at the
// start and on nothing else writing there.
class WindowsFileSystemTest : public testing::Test {
 protected:
  FileSystem& files() { return SystemFileSystem(); }
  // The UTF-8 bytes of a path, as the seam takes them.
  static std::string Utf8(const fs::path& path) {
    // u8string gives UTF-8 in char8_t, a type apart from char, so the units are copied one by one
    // into a std::string. path.string() would go through the narrow code page on Windows and could
    // lose letters.
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
  }
  // An empty name gives the directory itself with a trailing backslash, which is how the tests
  // list or identify the whole directory.
  std::string PathOf(const std::string& name) const { return Utf8(dir_.path()) + "\\" + name; }

  // Makes the file or overwrites the one there, and lets go of it on return, so that a later
  // rename or removal meets no handle from here. The assertions return from this helper only; a
  // failed one marks the test as failed, but the test's body goes on.
  void Plant(const std::string& path, std::string_view text) {
    OpenedFile opened = files().OpenForWriting(path, Opening::kMadeOrFound, path);
    ASSERT_TRUE(opened.file) << opened.status.message();
    // An existing file is opened with its contents in place, so without this a shorter text would
    // leave the old tail: "x" over "another" would read "xnother".
    ASSERT_TRUE(opened.file->Truncate().ok());
    ASSERT_TRUE(opened.file->Write(Bytes(text)).ok());
    ASSERT_TRUE(opened.file->Flush().ok());
  }
  // Gives nullopt when the file cannot be opened and an empty string when it opens but holds
  // nothing, so a comparison with a text tells a missing file from an empty one.
  std::optional<std::string> Contents(const std::string& path) {
    OpenedInput opened = files().OpenForReading(path);
    if (!opened.file) return std::nullopt;
    std::string text;
    std::vector<std::uint8_t> piece(4096);
    for (ReadResult read = opened.file->Read(piece); read.count > 0; read = opened.file->Read(piece)) {
      // Only the first count bytes of the piece belong to this read; the rest may be left from the
      // one before. With full reads, 200,000 bytes come as 48 pieces of 4096 and a last one of
      // 3392.
      text.append(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(read.count));
    }
    return text;
  }
  std::vector<std::string> Names(const std::string& directory) {
    std::vector<std::string> names;
    const ListedDirectory listed = files().ListDirectory(directory);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(listed.status.ok()) << listed.status.message();
    for (const DirectoryEntry& entry : listed.entries) names.push_back(entry.name);
    // A directory's order is not promised, so the names are sorted before tests compare them with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TemporaryDirectory dir_{"kolvento-windows"};
};

// The name the system holds is the wide one, not its UTF-8 bytes taken for
// another code page.
TEST_F(WindowsFileSystemTest, APolishNameRoundTripsThroughTheWideCalls) {
  // The bytes are spelled as escapes so that the name does not depend on the compiler's source
  // character set. Eight letters of two bytes each and ".XR6" make 20 bytes here, but 12 wide
  // characters in the system's name.
  const std::string name = "\xC4\x85\xC4\x99\xC5\x82\xC5\x84\xC3\xB3\xC5\x9B\xC5\xBA\xC5\xBC.XR6";  // ąęłńóśźż.XR6
  const std::string renamed = "\xC5\xBC\xC3\xB3\xC5\x82w.XR6";                                      // żółw.XR6
  Plant(PathOf(name), "zawarto\xC5\x9B\xC4\x87");
  EXPECT_EQ(Names(PathOf("")), std::vector<std::string>{name});
  // Asked through std::filesystem and not through the seam: if the seam took the bytes for another
  // code page both when writing and when listing, its own answers would still agree with each
  // other. U+0105 here is the C4 85 above.
  EXPECT_TRUE(fs::exists(dir_.path() / fs::path(L"\u0105\u0119\u0142\u0144\u00F3\u015B\u017A\u017C.XR6")))
      << "the system's own name is the wide one";
  EXPECT_EQ(Contents(PathOf(name)), "zawarto\xC5\x9B\xC4\x87");
  ASSERT_TRUE(files().Rename(PathOf(name), PathOf(renamed), renamed).ok());
  EXPECT_EQ(Names(PathOf("")), std::vector<std::string>{renamed});
  EXPECT_EQ(files().Identify(PathOf(renamed), Links::kNoFollow).identity.type, FileType::kRegular);

  // The byte FF occurs in no UTF-8 sequence, so this name has no wide form. It must be refused
  // before the file is made, which the listing below checks.
  const std::string not_utf8 = PathOf("bad\xFF.XR6");
  const OpenedFile refused = files().OpenForWriting(not_utf8, Opening::kMadeOrFound, not_utf8);
  EXPECT_FALSE(refused.file);
  EXPECT_NE(refused.status.message().find("not valid UTF-8"), std::string::npos) << refused.status.message();
  EXPECT_EQ(Names(PathOf("")), std::vector<std::string>{renamed}) << "nothing made";
}

TEST_F(WindowsFileSystemTest, APathLongerThanThreeHundredCharactersWorks) {
  std::string path = PathOf("");
  // Drops the trailing backslash, since each level adds its own in front.
  path.pop_back();
  const std::string part(60, 'd');
  for (int level = 0; level < 5; ++level) {
    // Each level adds 61 characters, so five add 305 to the directory's own path. That is past
    // both the 300 checked below and the classic Windows limit of 260 (MAX_PATH).
    path += "\\" + part;
    // A parent has to exist before its child, so the levels are made one at a time. The returned
    // object is a temporary and keeps no level open for the removal at the end.
    ASSERT_TRUE(files().MakeDirectory(path, path).directory) << "level " << level;
  }
  // No directory "forward" is ever made, so the name works only if ".." is resolved in the text.
  // Windows' extended-length paths take neither '/' as a separator nor ".." as the parent, so both
  // must be settled before such a path is used.
  const std::string file = path + "/forward/../Rozmowy.XR6";  // '/' and ".." as a user may write them
  ASSERT_GT(file.size(), 300u);
  Plant(file, "far down");
  EXPECT_EQ(Contents(path + "\\Rozmowy.XR6"), "far down");
  EXPECT_EQ(Names(path), std::vector<std::string>{"Rozmowy.XR6"});
  EXPECT_TRUE(files().FreeSpace(path).has_value());
  // Removes the topmost of the five levels, so the removal has to reach the file below by the same
  // long path.
  ASSERT_TRUE(files().Remove(PathOf(part)).ok());
  EXPECT_TRUE(Names(PathOf("")).empty()) << "removed with everything in it";
}

TEST_F(WindowsFileSystemTest, RelativeNamesKeepTheirMeaning) {
  const fs::path before = fs::current_path();
  // The current directory belongs to the whole process, so nothing between here and its restoring
  // may return from the test.
  fs::current_path(dir_.path());
  Plant("relative.bin", "here");
  const IdentifiedFile relative = files().Identify("relative.bin", Links::kFollow);
  const IdentifiedFile absolute = files().Identify(PathOf("relative.bin"), Links::kFollow);
  fs::current_path(before);
  // Checked only after the old directory is back: a fatal failure before that would leave later
  // tests running in this one, and Windows does not delete a directory that is some process's
  // current one.
  ASSERT_TRUE(relative.status.ok()) << relative.status.message();
  EXPECT_TRUE(relative.identity.SameFileAs(absolute.identity));
}

TEST_F(WindowsFileSystemTest, NulAndConAreTheDevicesAndOtherReservedNamesNoFiles) {
  // The device is meant in either case and also behind a directory, so the last spelling must not
  // become a file inside the test's own directory.
  for (const std::string& null : {std::string("NUL"), std::string("nul"), PathOf("Nul")}) {
    const IdentifiedFile identified = files().Identify(null, Links::kFollow);
    ASSERT_TRUE(identified.status.ok()) << null << ": " << identified.status.message();
    EXPECT_EQ(identified.identity.type, FileType::kCharacterDevice) << null;
    EXPECT_FALSE(identified.identity.terminal) << null;
    // kExisting suffices because the device is already there. In an extended-length path NUL would
    // be an ordinary file name, so the empty listing after the loop shows that the writes went to
    // the device.
    OpenedFile opened = files().OpenForWriting(null, Opening::kExisting, null);
    ASSERT_TRUE(opened.file) << null << ": " << opened.status.message();
    EXPECT_TRUE(opened.file->Write(Bytes("gone")).ok()) << null;
    EXPECT_TRUE(opened.file->Flush().ok()) << null;
  }
  EXPECT_TRUE(Names(PathOf("")).empty()) << "no file named NUL was made";
  const IdentifiedFile console = files().Identify("con", Links::kFollow);
  EXPECT_EQ(console.identity.type, FileType::kCharacterDevice);
  EXPECT_TRUE(console.identity.terminal) << "a binary output there is refused as on a terminal";

  // An extension does not free a reserved name: "nul.XR6" is as reserved as "aux.XR6". It is
  // kOther, though, while the bare NUL above is a character device, and the port names are kOther
  // with or without an extension.
  for (const std::string& reserved : {std::string("aux.XR6"), PathOf("com1.txt"), PathOf("LPT1"), PathOf("nul.XR6")}) {
    EXPECT_EQ(files().Identify(reserved, Links::kNoFollow).identity.type, FileType::kOther)
        << reserved << " is no file, and no rule writes or replaces it";
    const OpenedInput read = files().OpenForReading(reserved);
    EXPECT_FALSE(read.file);
    // The message must carry the path just as the caller gave it, with its directory if it had
    // one.
    EXPECT_NE(read.status.message().find(reserved), std::string::npos) << read.status.message();
    EXPECT_NE(read.status.message().find("keeps the name"), std::string::npos) << read.status.message();
    EXPECT_EQ(read.status.message().find('\n'), std::string::npos) << "one line";
    const OpenedFile written = files().OpenForWriting(reserved, Opening::kMadeOrFound, reserved);
    EXPECT_FALSE(written.file) << reserved;
  }
  EXPECT_TRUE(Names(PathOf("")).empty());
}

TEST_F(WindowsFileSystemTest, ReadsAWholeFileAndNamesTheOneItCannotOpen) {
  std::string text(200'000, 'x');
  // The values run from 0 to 250, so the text holds zeros, CR, LF and 1A, which a text-mode read
  // could change or stop at. 4096 is no multiple of 251: the second buffer starts at value 80, not
  // 0, so a block repeated or skipped would show.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i % 251);
  Plant(PathOf("in.XR6"), text);
  OpenedInput opened = files().OpenForReading(PathOf("in.XR6"));
  ASSERT_TRUE(opened.file) << opened.status.message();
  EXPECT_EQ(opened.file->Size(), std::optional<std::uint64_t>(200'000)) << "a stored file's size is known";
  EXPECT_TRUE(opened.file->CanRewind());
  // Ten bytes are taken and then given back by Rewind. If the position stayed where it was, the
  // text gathered below would lack its first ten bytes.
  std::vector<std::uint8_t> first(10);
  ASSERT_EQ(opened.file->Read(first).count, 10u);
  ASSERT_TRUE(opened.file->Rewind().ok());
  std::string got;
  std::vector<std::uint8_t> buffer(4096);
  for (ReadResult read = opened.file->Read(buffer); read.count > 0; read = opened.file->Read(buffer)) {
    ASSERT_TRUE(read.status.ok()) << read.status.message();
    got.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.count));
  }
  // Compared inside EXPECT_TRUE, so a failure does not print two texts of 200,000 bytes.
  EXPECT_TRUE(got == text) << "every byte as it is: binary, no line ends changed";

  const OpenedInput missing = files().OpenForReading(PathOf("missing.XR6"));
  EXPECT_FALSE(missing.file);
  EXPECT_NE(missing.status.message().find(PathOf("missing.XR6")), std::string::npos) << missing.status.message();
  const OpenedInput directory = files().OpenForReading(PathOf(""));
  EXPECT_FALSE(directory.file);
  EXPECT_NE(directory.status.message().find("Is a directory"), std::string::npos) << directory.status.message();
}

TEST_F(WindowsFileSystemTest, IdentifiesOneFileByAnyOfItsNames) {
  Plant(PathOf("one"), "one file");
  Plant(PathOf("other"), "another");
  // The new name comes first and the existing one second; zero means failure. The volume must
  // support hard links, as NTFS does and FAT does not.
  ASSERT_NE(::CreateHardLinkW((dir_.path() / "hard").c_str(), (dir_.path() / "one").c_str(), nullptr), 0);
  const IdentifiedFile file = files().Identify(PathOf("one"), Links::kFollow);
  ASSERT_TRUE(file.status.ok()) << file.status.message();
  EXPECT_EQ(file.identity.type, FileType::kRegular);
  // The eight characters of "one file", with no terminator stored.
  EXPECT_EQ(file.identity.size, 8u);
  EXPECT_EQ(file.identity.links, 2u) << "its name and the hard link";
  EXPECT_TRUE(file.identity.SameFileAs(files().Identify(PathOf("hard"), Links::kFollow).identity));
  EXPECT_FALSE(file.identity.SameFileAs(files().Identify(PathOf("other"), Links::kFollow).identity));
  EXPECT_EQ(files().Identify(PathOf(""), Links::kFollow).identity.type, FileType::kDirectory);
  const IdentifiedFile missing = files().Identify(PathOf("missing"), Links::kFollow);
  EXPECT_FALSE(missing.status.ok());
  EXPECT_NE(missing.status.message().find(PathOf("missing")), std::string::npos) << missing.status.message();
}

// A read-only file is not the user's to replace: the rules above are told
// why (Wine would rename over it, where Windows refuses), and it is removed
// as unlink would remove it.
TEST_F(WindowsFileSystemTest, AReadOnlyFileSaysWhyItIsNotReplaced) {
  const std::string target = PathOf("out.XR6");
  Plant(target, "keep me");
  Plant(PathOf("writable"), "x");
  // Set only after the file is planted, because Windows refuses to open a read-only file for
  // writing.
  ASSERT_NE(::SetFileAttributesW((dir_.path() / "out.XR6").c_str(), FILE_ATTRIBUTE_READONLY), 0);
  // write_denied holds the reason as text, and empty means that nothing denies the write, as the
  // ordinary file on the next line shows.
  EXPECT_EQ(files().Identify(target, Links::kNoFollow).identity.write_denied, "the file is read-only");
  EXPECT_TRUE(files().Identify(PathOf("writable"), Links::kNoFollow).identity.write_denied.empty());
  // DeleteFileW refuses a file with the read-only attribute, so a bare call to it would fail here.
  ASSERT_TRUE(files().Remove(target).ok());
  EXPECT_EQ(Names(PathOf("")), std::vector<std::string>{"writable"});
}

TEST_F(WindowsFileSystemTest, MakesADirectoryOnceAndRemovesAName) {
  const std::string made = PathOf("wav");
  EXPECT_TRUE(files().MakeDirectory(made, made).directory);
  EXPECT_TRUE(files().MakeDirectory(made, made).directory) << "one that exists is fine";
  // Makes the directory non-empty, which RemoveDirectoryW alone would refuse to remove below.
  Plant(made + "\\00001.wav", "RIFF");
  Plant(PathOf("file"), "x");
  // An existing directory is accepted, but an existing file of that name is an error and is not
  // replaced.
  EXPECT_NE(files().MakeDirectory(PathOf("file"), "file").status.message().find("Not a directory"), std::string::npos);
  EXPECT_TRUE(files().Remove(PathOf("file")).ok());
  EXPECT_TRUE(files().Remove(made).ok()) << "with everything in it";
  EXPECT_TRUE(Names(PathOf("")).empty());
  // The name went a few lines above, so removing it again is a failure that names the path, not a
  // silent success.
  const Status again = files().Remove(PathOf("file"));
  EXPECT_FALSE(again.ok());
  EXPECT_NE(again.message().find(PathOf("file")), std::string::npos) << again.message();
}

// Windows refuses to replace a file that another program holds open
// without letting it be deleted: after a bounded wait, one line naming the
// file, and the old file is kept.
TEST_F(WindowsFileSystemTest, ATargetHeldOpenByAnotherProgramIsKeptAndNamed) {
  const std::string target = PathOf("out.XR6");
  const std::string temporary = PathOf(".out.XR6.kolvento-tmp");
  Plant(target, "old");
  // Sharing is checked for each handle and not for each process, so a handle opened here stands in
  // for another program's. It shares reading but not deletion (no FILE_SHARE_DELETE), and that
  // blocks the replacement.
  const HANDLE holder = ::CreateFileW(fs::path(dir_.path() / "out.XR6").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  Plant(temporary, "new");
  // The result is kept and the holder closed before anything is checked, so the checks below see
  // the files with no foreign handle in the way.
  const Status refused = files().Rename(temporary, target, "out.XR6");
  ::CloseHandle(holder);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.message().find("out.XR6"), std::string::npos) << refused.message();
  EXPECT_EQ(refused.message().find('\n'), std::string::npos) << "one line: " << refused.message();
  EXPECT_EQ(Contents(target), "old");
  EXPECT_EQ(Contents(temporary), "new") << "the new file is the caller's to discard";
  ASSERT_TRUE(files().Rename(temporary, target, "out.XR6").ok()) << "once let go of, it is replaced";
  EXPECT_EQ(Contents(target), "new");
}

// The lock of a temporary is past its last byte: a second writer is kept
// out, a reader is not, and the lock goes with the handle.
TEST_F(WindowsFileSystemTest, AnOpenTemporaryHoldsItsLockAndStillReads) {
  const std::string temporary = PathOf(".out.XR6.kolvento-tmp");
  OpenedFile first = files().OpenForWriting(temporary, Opening::kMadeOrFound, "out.XR6");
  ASSERT_TRUE(first.file) << first.status.message();
  ASSERT_EQ(first.file->TryLock().result, LockResult::kLocked);
  // The file grows by 1,048,576 bytes while the lock is already held. Windows' byte-range locks
  // are mandatory, so a locked range inside the data would stop the read through another handle
  // below.
  ASSERT_TRUE(first.file->Write(Bytes(std::string(std::size_t{1} << 20, 'f'))).ok());
  // A lock belongs to the handle that took it, so a second handle in the same process is kept out
  // as another run's would be.
  OpenedFile second = files().OpenForWriting(temporary, Opening::kMadeOrFound, "out.XR6");
  ASSERT_TRUE(second.file) << "a name that exists is opened, for the caller to judge";
  EXPECT_EQ(second.file->TryLock().result, LockResult::kHeldElsewhere);
  EXPECT_EQ(Contents(temporary)->size(), std::size_t{1} << 20) << "readers are not stopped by the lock";
  EXPECT_TRUE(first.file->Identify().identity.SameFileAs(second.file->Identify().identity));
  // Lets go of the first handle without an explicit unlock, as the end of a process would.
  first.file.reset();
  EXPECT_EQ(second.file->TryLock().result, LockResult::kLocked) << "the lock went with the first handle";
}

// The directory being built is held open and locked while it is exchanged
// for the old one: the moves must go through all the same, and a second
// run's recovery must leave a live run's directories alone.
TEST_F(WindowsFileSystemTest, ADirectoryIsExchangedWhileItsBuilderHoldsItLocked) {
  const std::string final_path = PathOf("out");
  const std::string temporary = PathOf(".out.kolvento-tmp");
  // The returned object is dropped at once, so the final directory is not held; only the one being
  // built is.
  ASSERT_TRUE(files().MakeDirectory(final_path, final_path).directory);
  Plant(final_path + "\\old.bin", "old");
  // Kept until after the exchange, so every move below happens with this handle open and its lock
  // held.
  OpenedDirectory building = files().MakeDirectory(temporary, final_path);
  ASSERT_TRUE(building.directory) << building.status.message();
  ASSERT_EQ(building.directory->TryLock().result, LockResult::kLocked);
  Plant(temporary + "\\new.bin", "new");

  OpenedDirectory second = files().MakeDirectory(temporary, final_path);
  ASSERT_TRUE(second.directory);
  EXPECT_EQ(second.directory->TryLock().result, LockResult::kHeldElsewhere) << "one builder at a time";
  // Dropped before the moves, so the builder's handle is the only one left on the directory.
  second.directory.reset();

  // A run killed between the steps left the old one aside, as this run's
  // own publish would for a moment: while the builder holds its lock, the
  // recovery touches nothing.
  const std::string aside = AsidePathFor(temporary);
  // With kNew onto a free name this is a plain move. Now the final name is missing, the old
  // directory is aside and the new one is at the temporary name, which is the state a recovery
  // would otherwise mend.
  ASSERT_TRUE(files().PublishDirectory(final_path, aside, DirectoryPublish::kNew, final_path).ok());
  // Success here means only that there was no error: the lock on the temporary directory tells the
  // recovery that its builder lives, so the final name stays missing.
  ASSERT_TRUE(files().RecoverDirectoryPublish(temporary, final_path).ok());
  EXPECT_FALSE(files().Identify(final_path, Links::kNoFollow).status.ok()) << "a live run's publish is its own";
  // Puts the old directory back by hand, so the exchange below starts from a final name that is
  // taken.
  ASSERT_TRUE(files().PublishDirectory(aside, final_path, DirectoryPublish::kNew, final_path).ok());

  // After the exchange the final name holds new.bin, and the old directory with old.bin is gone
  // altogether, not left aside.
  const Status published = files().PublishDirectory(temporary, final_path, DirectoryPublish::kExchange, final_path);
  ASSERT_TRUE(published.ok()) << published.message();
  EXPECT_EQ(Names(final_path), std::vector<std::string>{"new.bin"});
  EXPECT_EQ(Names(PathOf("")), std::vector<std::string>{"out"}) << "nothing aside, nothing at the temporary name";
  // By the file's index alone: Wine gives a handle whose directory was
  // moved the volume serial number 0.
  EXPECT_EQ(building.directory->Identify().identity.inode,
            files().Identify(final_path, Links::kNoFollow).identity.inode)
      << "the directory built is the one published";
  // Frees the lock, so the recovery further down no longer meets a live builder.
  building.directory.reset();

  // A builder that gives up removes what it built while it still holds it.
  {
    const std::string abandoned = PathOf(".abandoned.kolvento-tmp");
    OpenedDirectory held = files().MakeDirectory(abandoned, abandoned);
    ASSERT_TRUE(held.directory);
    ASSERT_EQ(held.directory->TryLock().result, LockResult::kLocked);
    Plant(abandoned + "\\half.bin", "half");
    // held is still in scope, so the removal must succeed against an open and locked directory
    // with a file in it.
    const Status removed = files().Remove(abandoned);
    EXPECT_TRUE(removed.ok()) << removed.message();
  }
  EXPECT_FALSE(files().Identify(PathOf(".abandoned.kolvento-tmp"), Links::kNoFollow).status.ok());

  // Killed after the old one went aside: the next run puts it back.
  ASSERT_TRUE(files().MakeDirectory(temporary, final_path).directory);
  ASSERT_TRUE(files().PublishDirectory(final_path, aside, DirectoryPublish::kNew, final_path).ok());
  // The same state as in the earlier recovery but for the lock. With no builder alive, the
  // directory set aside goes back to the final name, still holding the new.bin published before.
  ASSERT_TRUE(files().RecoverDirectoryPublish(temporary, final_path).ok());
  EXPECT_EQ(Names(final_path), std::vector<std::string>{"new.bin"});
  EXPECT_FALSE(files().Identify(aside, Links::kNoFollow).status.ok());
}

TEST_F(WindowsFileSystemTest, StandardInputFromAPipeEndsWhenItsWriterGoes) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_NE(::CreatePipe(&read_end, &write_end, nullptr, 0), 0);
  DWORD written = 0;
  // Three bytes fit the pipe's default buffer, so the write does not wait for a reader. The write
  // end is closed next, because a read from an empty pipe waits as long as any write handle is
  // open.
  ASSERT_NE(::WriteFile(write_end, "abc", 3, &written, nullptr), 0);
  ::CloseHandle(write_end);
  // The standard handle belongs to the process, so it is saved here and put back before the checks
  // on what was read.
  const HANDLE saved = ::GetStdHandle(STD_INPUT_HANDLE);
  ::SetStdHandle(STD_INPUT_HANDLE, read_end);
  const std::unique_ptr<InputFile> input = files().ReadStandardInput();
  EXPECT_EQ(files().IdentifyStandardStream(StandardStream::kInput).identity.type, FileType::kFifo);
  EXPECT_FALSE(input->Size().has_value()) << "a pipe's size is not known";
  std::vector<std::uint8_t> buffer(16);
  const ReadResult first = input->Read(buffer);
  // With the data taken and the writer gone, ReadFile fails with ERROR_BROKEN_PIPE, which has to
  // come out as a good status and count 0. Such a read stores nothing, so the buffer still begins
  // with "abc" for the check below.
  const ReadResult end = input->Read(buffer);
  ::SetStdHandle(STD_INPUT_HANDLE, saved);
  ::CloseHandle(read_end);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(first.count)), "abc");
  EXPECT_TRUE(end.status.ok()) << end.status.message();
  EXPECT_EQ(end.count, 0u) << "the writer's end closed is the end of the input";
}

// A write to a pipe whose reader has gone is noted, as EPIPE is on POSIX,
// on the standard stream it was.
TEST_F(WindowsFileSystemTest, AWriteToAPipeWithoutAReaderIsNotedOnItsStream) {
  InstallStopSignals();  // as every program's frame does: only then is a broken pipe a stop
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  // The read end is closed before anything is written, so the very first write fails and nothing
  // has to fill the pipe.
  ASSERT_NE(::CreatePipe(&read_end, &write_end, nullptr, 0), 0);
  ::CloseHandle(read_end);
  const HANDLE saved = ::GetStdHandle(STD_ERROR_HANDLE);
  ::SetStdHandle(STD_ERROR_HANDLE, write_end);
  // Asked for only after the handle is swapped, so that the stream writes to the pipe and not to
  // the real standard error.
  const std::unique_ptr<WritableFile> stream =
      files().WriteStandardStream(StandardStream::kError, Pace::kAsWritten, "(stderr)");
  // The failure must come from the write itself, as no flush follows. The real handle is put back
  // before the result is checked.
  const Status written = stream->Write(Bytes("lost"));
  ::SetStdHandle(STD_ERROR_HANDLE, saved);
  ::CloseHandle(write_end);
  EXPECT_FALSE(written.ok());
  // The descriptor tells which stream broke: the pipe stood in for standard error, so standard
  // output must not be named.
  EXPECT_EQ(BrokenPipeDescriptor(), kStandardErrorDescriptor);
  EXPECT_EQ(StopSignal(), kStopBrokenPipe);
}

}  // namespace
}  // namespace kolvento
