// The program's start: the common controls, the one window, the message
// loop. The window program reads no arguments.
#include <windows.h>

#include <commctrl.h>

#include "platform/program_frame.h"
#include "run/generation_run.h"
#include "win32_window/Unit1.h"

namespace {

int RunWindow() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  // Runs write into the current working directory.
  kolvento::TForm1 Form1(GetModuleHandleW(nullptr),
                         [](const kolvento::RunSettings& settings, kolvento::RunObserver& observer) {
                           return kolvento::GenerationRun(settings, observer);
                         });
  // Minimised or maximised if the shell asked for the program to start so.
  return Form1.Run(SW_SHOWDEFAULT);
}

}  // namespace

int main() { return kolvento::RunProgram({"kolvento", kolvento::StopHandling::kDeferToEventLoop}, RunWindow); }
