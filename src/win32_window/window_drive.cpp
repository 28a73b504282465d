// The window as the program makes it, with a run that records what the
// window handed it instead of writing a file, so that a test can drive the
// window with real input (window_input_test.sh) and read back what each
// click of "Start" asked for. The run waits after its first call until the
// test lets it go on: a click or key made while it waits is made during a
// run. The environment names the files:
// It writes one line per run to its standard output, as it begins:
// "count=N mode=plain|recordings directory=D".
//   KOLVENTO_DRIVE_RELEASE  the run goes on once this file exists, and removes it
//   KOLVENTO_DRIVE_OUTCOME  "create-failed" or "write-failed" for a run that fails so
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <span>
#include <string>

#include "platform/file_system.h"
#include "platform/program_frame.h"
#include "platform/stream_output.h"
#include "run/generation_run.h"
#include "win32_window/Unit1.h"
#include "win32_window/wide_text.h"

namespace {

constexpr std::uint32_t kSeed = 4'242'424'242U;

std::wstring Environment(const wchar_t* name) {
  std::wstring value(4096, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  value.resize(length < value.size() ? length : 0);
  return value;
}

kolvento::RunOutcome RecordedRun(const kolvento::RunSettings& settings, kolvento::RunObserver& observer) {
  const std::wstring outcome = Environment(L"KOLVENTO_DRIVE_OUTCOME");
  static const std::unique_ptr<kolvento::OutputFile> runs =
      kolvento::StandardStreamOutput(kolvento::SystemFileSystem(), kolvento::StandardStream::kOutput);
  const std::string line = "count=" + std::to_string(settings.count) + " mode=" +
                           (settings.mode == kolvento::OutputMode::kWithRecordings ? "recordings" : "plain") +
                           " directory=" + settings.directory + "\n";
  (void)runs->Write(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
  kolvento::RunOutcome ended;
  if (outcome == L"create-failed") {
    ended.result = kolvento::RunResult::kCreateFailed;
    return ended;
  }
  observer.Started(kSeed, settings.count);
  const std::wstring release = Environment(L"KOLVENTO_DRIVE_RELEASE");
  for (int call = 1; call <= settings.count; ++call) {
    observer.CallMade(call);
    if (call != 1) continue;
    // Held here, the window handling its messages, until the test has made
    // its clicks during the run.
    while (GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES) {
      Sleep(20);
      observer.CallMade(call);
    }
    DeleteFileW(release.c_str());
  }
  ended.result = outcome == L"write-failed" ? kolvento::RunResult::kWriteFailed : kolvento::RunResult::kCompleted;
  ended.seed = kSeed;
  ended.calls_generated = settings.count;
  return ended;
}

}  // namespace

int main() {
  return kolvento::RunProgram({"window_drive", kolvento::StopHandling::kDeferToEventLoop}, [] {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    kolvento::TForm1 Form1(GetModuleHandleW(nullptr), RecordedRun);
    return Form1.Run(SW_SHOWDEFAULT);
  });
}
