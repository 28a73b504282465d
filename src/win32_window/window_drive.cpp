// The window as the program makes it, with a run that records what the
// window handed it instead of writing a file, so that a test can drive the
// window with real input (window_input_test.sh) and read back what each
// click of "Start" asked for. The run waits after its first call until the
// test lets it go on: a click or key made while it waits is made during a
// run. The environment names the files:
//   KOLVENTO_DRIVE_LOG      one line per run: "count=N mode=plain|recordings"
//   KOLVENTO_DRIVE_RELEASE  the run goes on once this file exists, and removes it
//   KOLVENTO_DRIVE_OUTCOME  "create-failed" or "write-failed" for a run that fails so
#include <windows.h>

#include <commctrl.h>

#include <fstream>
#include <string>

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
  {
    std::ofstream log(Environment(L"KOLVENTO_DRIVE_LOG").c_str(), std::ios::app | std::ios::binary);
    log << "count=" << settings.count
        << " mode=" << (settings.mode == kolvento::OutputMode::kWithRecordings ? "recordings" : "plain")
        << " directory=" << settings.directory << "\n";
  }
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
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  kolvento::TForm1 Form1(GetModuleHandleW(nullptr), RecordedRun);
  return Form1.Run(SW_SHOWDEFAULT);
}
