#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "run/generation_run.h"
#include "run/run_observer.h"

namespace kolvento {

struct DesignPlace;

// The main window `Form1` in Windows' own controls: the count (an edit box
// with an up-down control as its buddy), the mode, "Start" and the progress
// bar, laid out in the design's pixels scaled by the window's DPI. A run
// executes inside Button1Click on the one thread with the window as its
// observer; while it runs the window is disabled as a whole (its controls are
// not, so they are not drawn greyed) and keeps repainting.
class TForm1 final : public RunObserver {
 public:
  // How a click of "Start" runs: the program's is GenerationRun in the
  // current working directory.
  using Runner = std::function<RunOutcome(const RunSettings& settings, RunObserver& observer)>;

  TForm1(HINSTANCE instance, Runner runner);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Shows the window as the shell asked and runs the message loop until the
  // window is closed; returns the program's exit status.
  int Run(int show_command);

  // RunObserver: the window is disabled from the first call on, and after
  // every call advances its bar and handles every pending message.
  void Started(std::optional<std::uint32_t> seed, std::int64_t calls) override;
  void CallMade(std::int64_t calls_made) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR form);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

  void CreateControls();
  // Places every control and sets the font for `dpi`.
  void Layout(UINT dpi);
  void PlaceCaptioned(HWND control, const DesignPlace& place, int before_caption, bool may_condense,
                      std::vector<HFONT>& fonts);
  // One message of the loop or of the run's pump.
  void Dispatch(MSG& message);
  void PumpPendingMessages();

  // The click of "Start": one run with the count and mode the window shows.
  // Returns when the run has ended and its message box has been closed.
  void Button1Click();
  void ShowOutcome(const RunOutcome& outcome);
  // Settles what was typed into Edit1: the count, always 1 to 10000, shown
  // grouped in Edit1 and held as UpDown1's position.
  int ReadCount();
  void ShowCount(int count);
  void StepCount(int delta);
  bool TypingAllowed(wchar_t typed) const;

  HINSTANCE instance_;
  Runner runner_;
  HWND Form1 = nullptr;
  HWND Button1 = nullptr;
  HWND Label1 = nullptr;
  HWND Edit1 = nullptr;
  HWND UpDown1 = nullptr;
  HWND CheckBox1 = nullptr;
  HWND ProgressBar1 = nullptr;
  std::vector<HFONT> fonts_;  // the window's font, then any condensed for a caption
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;

  int count_ = 100;
  // The run under way: its count, and the bar's width in pixels and how many
  // of them it fills now.
  std::int64_t run_count_ = 0;
  int bar_width_ = 0;
  int bar_filled_ = -1;
  std::chrono::steady_clock::time_point bar_drawn_;  // when the bar last moved
  std::chrono::steady_clock::time_point pumped_;     // when the run's pump last looked
  std::string group_separator_;                      // the user's, in UTF-8
  HWND focus_ = nullptr;                             // the control that had the focus when the window last lost it
  bool in_run_ = false;
  bool return_held_ = false;  // Return went down before the last run ended and is not up yet
  bool close_held_ = false;   // the window was asked to close during a run
  bool quit_held_ = false;    // the program was asked to end during a run
  int quit_status_ = 0;
};

}  // namespace kolvento
