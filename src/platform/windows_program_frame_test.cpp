// The program frame's pieces of Windows' own: the arguments from the wide
// command line, the standard streams binary and never closed, messages on a
// console in Unicode, the console's width.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/console_text.h"
#include "platform/program_frame.h"
#include "platform/program_frame_system.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"
#include "platform/windows_command_line.h"
#include "platform/windows_console_stops.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

TEST(WindowsCommandLineTest, ArgumentsAreSplitAsWindowsSplitsThemAndReadInUtf8) {
  struct Case {
    const wchar_t* command_line;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {L"kolvento-cli.exe", {}},
      {L"kolvento-cli.exe -n 5 -o out.XR6", {"-n", "5", "-o", "out.XR6"}},
      {L"\"C:\\Program Files\\k.exe\" \"a b\" C:\\dir\\", {"a b", "C:\\dir\\"}},
      {L"k.exe -o \"zażółć gęślą jaźń.XR6\"", {"-o", "zażółć gęślą jaźń.XR6"}},
      // Past the Basic Multilingual Plane: a surrogate pair, one character.
      {L"k.exe \U0001F4DE\u65E5\u672C", {"\U0001F4DE\u65E5\u672C"}},
  };
  for (const Case& c : cases) {
    const CommandLineArguments read = ArgumentsOfCommandLine(c.command_line);
    EXPECT_FALSE(read.refused.has_value()) << read.refused.value_or("");
    EXPECT_EQ(read.arguments, c.arguments);
  }
}

// Half of a surrogate pair is no character: the argument is refused by its
// number, not turned into '?' and read as another name.
TEST(WindowsCommandLineTest, AnArgumentThatIsNoUnicodeIsRefused) {
  const std::wstring lone_high = std::wstring(L"k.exe -o name") + wchar_t{0xD83D} + L".XR6";
  const std::wstring lone_low = std::wstring(L"k.exe ok ") + wchar_t{0xDC00};
  for (const auto& [command_line, number] : {std::pair{lone_high, "2"}, std::pair{lone_low, "2"}}) {
    const CommandLineArguments read = ArgumentsOfCommandLine(command_line.c_str());
    ASSERT_TRUE(read.refused.has_value()) << "read as " << testing::PrintToString(read.arguments);
    EXPECT_NE(read.refused->find(number), std::string::npos) << *read.refused;
    EXPECT_TRUE(read.arguments.empty());
  }
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One of descriptors 0..2 put on a file for the test's time, in text mode as
// a program starts, and put back after.
class RedirectedStream {
 public:
  RedirectedStream(int fd, const std::filesystem::path& path, int flags) : fd_(fd), saved_(_dup(fd)) {
    const int file = _wopen(path.wstring().c_str(), flags | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (file >= 0) {
      _dup2(file, fd);
      _close(file);
    }
    _setmode(fd, _O_TEXT);
  }
  ~RedirectedStream() {
    _dup2(saved_, fd_);
    _close(saved_);
  }
  RedirectedStream(const RedirectedStream&) = delete;
  RedirectedStream& operator=(const RedirectedStream&) = delete;

 private:
  int fd_;
  int saved_;
};

// Text mode would make "\n" "\r\n" on the way out, and end the input at a
// Ctrl+Z: the bytes written or read through the streams are the bytes.
TEST(WindowsStandardStreamsTest, TheStreamsAreBinary) {
  const test::TemporaryDirectory dir("kolvento-streams");
  const std::string bytes =
      "a\nb\r\n\x1a"
      "c\n";
  std::fflush(stdout);
  {
    const RedirectedStream out(1, dir.path() / "out", _O_WRONLY | _O_CREAT | _O_TRUNC);
    PrepareStandardStreams();
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
  }
  EXPECT_EQ(FileText(dir.path() / "out"), bytes);

  std::ofstream(dir.path() / "in", std::ios::binary) << bytes;
  {
    const RedirectedStream in(0, dir.path() / "in", _O_RDONLY);
    PrepareStandardStreams();
    std::string read(64, '\0');
    const int got = _read(0, read.data(), static_cast<unsigned>(read.size()));
    ASSERT_GE(got, 0);
    read.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(read, bytes);
  }
}

// A stream closed at start is there, on NUL: the next file opened does not
// take its number, and the system's record of the stream names it too.
TEST(WindowsStandardStreamsTest, AClosedStreamIsOpenedOnNul) {
  const int saved = _dup(0);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(_close(0), 0);
  ReopenClosedStandardStreams();
  const intptr_t handle = _get_osfhandle(0);
  EXPECT_NE(handle, -1) << "standard input is still closed";
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime gives the system's handle as an integer
  EXPECT_EQ(reinterpret_cast<HANDLE>(handle), GetStdHandle(STD_INPUT_HANDLE));
  char byte = 0;
  EXPECT_EQ(_read(0, &byte, 1), 0) << "standard input is not on NUL";
  const test::TemporaryDirectory dir("kolvento-streams");
  const int opened = _wopen((dir.path() / "file").wstring().c_str(), _O_WRONLY | _O_CREAT, _S_IREAD | _S_IWRITE);
  EXPECT_GT(opened, 2) << "a file took a standard stream's number";
  if (opened >= 0) _close(opened);
  _dup2(saved, 0);
  _close(saved);
}

// To a file or a pipe the bytes go as they are, line ends and all.
TEST(WindowsConsoleTextTest, AFileGetsTheBytesAsTheyAre) {
  const test::TemporaryDirectory dir("kolvento-text");
  const std::string text = "kolvento-cli: nie można zapisać „zażółć”\n\xff\n";
  std::FILE* file = _wfopen((dir.path() / "messages").wstring().c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(WriteText(file, "first "));
  EXPECT_TRUE(WriteText(file, text));
  std::fclose(file);
  EXPECT_EQ(FileText(dir.path() / "messages"), "first " + text);
}

// A console of the test's own: its screen holds the characters written,
// whatever its code page.
class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    FreeConsole();
    if (AllocConsole() == 0) GTEST_SKIP() << "no console can be made here: error " << GetLastError();
    screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen_, INVALID_HANDLE_VALUE) << GetLastError();
    // Wine without a terminal makes a console that takes no call.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(screen_, &info) == 0) {
      GTEST_SKIP() << "the console made here does not work (Wine without a terminal): error " << GetLastError();
    }
  }
  void TearDown() override {
    if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
    FreeConsole();
  }

  std::wstring ScreenStart(std::size_t length) const {
    std::wstring read(length, L'\0');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen_, read.data(), static_cast<DWORD>(length), COORD{0, 0}, &got);
    read.resize(got);
    return read;
  }

  HANDLE screen_ = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleTest, AConsoleShowsEveryCharacterWhateverItsCodePage) {
  SetConsoleOutputCP(1250);  // Central European: has "ł", not "日"
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(screen_), _O_WRONLY | _O_BINARY);
  ASSERT_GE(fd, 0);
  std::FILE* console = _fdopen(fd, "wb");
  ASSERT_NE(console, nullptr);
  screen_ = INVALID_HANDLE_VALUE;  // the stream closes it
  // Bytes stdio holds go out first.
  std::fputs("a ", console);
  EXPECT_TRUE(WriteText(console, "zażółć 日本 \U0001F4DE"));
  std::fflush(console);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime gives the system's handle as an integer
  screen_ = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  const std::wstring expected = L"a za\u017C\u00F3\u0142\u0107 \u65E5\u672C \U0001F4DE";
  EXPECT_EQ(ScreenStart(expected.size()), expected);
  screen_ = INVALID_HANDLE_VALUE;
  std::fclose(console);
}

TEST_F(ConsoleTest, TheWidthIsTheWindowsNotTheBuffers) {
  const HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_NE(GetConsoleScreenBufferInfo(screen_, &info), 0) << GetLastError();
  const int window = info.srWindow.Right - info.srWindow.Left + 1;
  SetConsoleScreenBufferSize(screen_, COORD{static_cast<SHORT>(window + 100), info.dwSize.Y});
  SetStdHandle(STD_ERROR_HANDLE, screen_);
  EXPECT_EQ(TerminalColumns(StandardStream::kError), window);
  EXPECT_EQ(TerminalColumns(StandardStream::kInput), std::nullopt);
  SetStdHandle(STD_ERROR_HANDLE, saved);
}

TEST(WindowsTerminalTest, AFileOrPipeHasNoWidth) {
  const test::TemporaryDirectory dir("kolvento-width");
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE file = CreateFileW((dir.path() / "out").wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  SetStdHandle(STD_OUTPUT_HANDLE, file);
  EXPECT_EQ(TerminalColumns(StandardStream::kOutput), std::nullopt);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  CloseHandle(file);
}

// The frame's exit status for a stop the console gave while the program
// ran: 128 + the stop when the program then failed, its own status when it
// had finished. In a process of its own, since the frame ends standard
// output.
TEST(WindowsProgramFrameDeathTest, AStopIsTheExitStatusOfAProgramItCutShort) {
  struct Case {
    DWORD event;
    int body_status;
    int exit_status;
  };
  const Case cases[] = {
      {CTRL_C_EVENT, kExitFailure, 130},
      {CTRL_BREAK_EVENT, kExitFailure, 131},
      {CTRL_C_EVENT, kExitSuccess, kExitSuccess},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    // The handler goes on cancelling until the program has seen the stop:
    // the program looks before it waits for the handler's thread.
    const auto body = [&] {
      std::thread console([&] { ProcessConsoleStops().OnConsoleEvent(c.event); });
      while (StopSignal() == 0) Sleep(1);
      console.join();
      return StopSignal() == StopOfConsoleEvent(c.event) ? c.body_status : 99;
    };
    EXPECT_EXIT(std::exit(RunProgram({"kolvento-test", StopHandling::kInterrupt}, body)),
                testing::ExitedWithCode(c.exit_status), "")
        << "event " << c.event << ", the program's own status " << c.body_status;
  }
}

}  // namespace
}  // namespace kolvento
