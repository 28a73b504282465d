#include "win32_window/Unit1.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "win32_window/message_box.h"
#include "win32_window/wide_text.h"
#include "window_rules/typed_count.h"
#include "window_rules/window_words.h"

namespace kolvento {

// A control's place in the client area, in pixels at 96 dpi.
struct DesignPlace {
  int left, top, width, height;
};

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
constexpr int kIconId = 1;  // the icon in kolvento.rc
enum ControlId : int { kButton1 = 101, kLabel1, kEdit1, kUpDown1, kCheckBox1, kProgressBar1 };

// The design, in pixels of the client area at 96 dpi.
constexpr int kClientWidth = 428;
constexpr int kClientHeight = 73;
constexpr DesignPlace kButton1Place{8, 8, 65, 25};
constexpr DesignPlace kLabel1Place{88, 12, 60, 13};
constexpr DesignPlace kEdit1Place{160, 8, 49, 21};
constexpr DesignPlace kUpDown1Place{209, 8, 16, 21};  // flush against Edit1's right edge
constexpr DesignPlace kCheckBox1Place{240, 12, 97, 17};
constexpr DesignPlace kProgressBar1Place{8, 40, 409, 17};
// Tahoma of height -11 pixels: 8 points at 96 dpi.
constexpr int kFontHeight = -11;
// A check box's caption starts after its box (13 pixels) and a gap.
constexpr int kCheckBoxBeforeCaption = 13 + 4;
constexpr int kMinCaptionStretch = 80;

// A fixed-size tool window with a close button only, and a taskbar button of
// its own. WS_EX_CONTROLPARENT: Tab moves among the controls.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

SIZE WindowSizeFor(UINT dpi) {
  RECT rect{0, 0, Scaled(kClientWidth, dpi), Scaled(kClientHeight, dpi)};
  AdjustWindowRectExForDpi(&rect, kStyle, FALSE, kExStyle, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// Each edge is scaled, not the width, so that controls that touch at 96 dpi
// (Edit1 and UpDown1) touch at every scale.
void PlaceAt(HWND control, const DesignPlace& place, UINT dpi) {
  const int left = Scaled(place.left, dpi);
  const int top = Scaled(place.top, dpi);
  SetWindowPos(control, nullptr, left, top, Scaled(place.left + place.width, dpi) - left,
               Scaled(place.top + place.height, dpi) - top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The user's digit-group separator, in UTF-8.
std::string UserGroupSeparator() {
  std::array<wchar_t, LOCALE_NAME_MAX_LENGTH> separator{};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, separator.data(),
                      static_cast<int>(separator.size())) == 0) {
    return ",";
  }
  return Utf8(separator.data());
}

// The window's font at `dpi`; `average_width` 0 is the font's own width.
HFONT WindowFont(UINT dpi, int average_width) {
  return CreateFontW(Scaled(kFontHeight, dpi), average_width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

int TextWidth(HFONT font, const std::wstring& text) {
  HDC screen = GetDC(nullptr);
  const HGDIOBJ was = SelectObject(screen, font);
  SIZE size{};
  GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(screen, was);
  ReleaseDC(nullptr, screen);
  return size.cx;
}

int AverageCharWidth(HFONT font) {
  HDC screen = GetDC(nullptr);
  const HGDIOBJ was = SelectObject(screen, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, was);
  ReleaseDC(nullptr, screen);
  return metrics.tmAveCharWidth;
}

bool IsChildOf(HWND parent, HWND window) { return window != nullptr && IsChild(parent, window) != FALSE; }

}  // namespace

TForm1::TForm1(HINSTANCE instance, Runner runner)
    : instance_(instance), runner_(std::move(runner)), group_separator_(UserGroupSeparator()) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance_;
  window_class.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(kIconId));
  window_class.hIconSm =
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                    GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  RegisterClassExW(&window_class);

  // Sized for the system's DPI here, and again for the DPI of the monitor the
  // system placed it on.
  const SIZE size = WindowSizeFor(GetDpiForSystem());
  CreateWindowExW(kExStyle, kClassName, L"Kolvento", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, size.cx, size.cy, nullptr,
                  nullptr, instance_, this);
  const UINT dpi = GetDpiForWindow(Form1);
  if (dpi != dpi_) {
    Layout(dpi);
    const SIZE scaled = WindowSizeFor(dpi);
    SetWindowPos(Form1, nullptr, 0, 0, scaled.cx, scaled.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

TForm1::~TForm1() {
  if (Form1 != nullptr) DestroyWindow(Form1);
  for (HFONT font : fonts_) DeleteObject(font);
}

void TForm1::CreateControls() {
  const auto make = [this](DWORD ex_style, const wchar_t* window_class, const std::wstring& text, DWORD style, int id) {
    return CreateWindowExW(ex_style, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, Form1,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  };
  // In the tab order: Button1, Edit1, CheckBox1; the others are no tab stops.
  Button1 = make(0, WC_BUTTONW, L"Start", WS_TABSTOP | BS_PUSHBUTTON, kButton1);
  Label1 = make(0, WC_STATICW, Wide("Ile rozmów ?"), SS_LEFTNOWORDWRAP | SS_NOPREFIX, kLabel1);
  Edit1 = make(WS_EX_CLIENTEDGE, WC_EDITW, L"100", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, kEdit1);
  // Not UDS_SETBUDDYINT: the window reads and writes Edit1 itself, by the
  // rules of window_rules/typed_count.h. UDS_ARROWKEYS: the up and down keys
  // in Edit1 step the count as the arrows do.
  UpDown1 = make(0, UPDOWN_CLASSW, L"", UDS_ARROWKEYS, kUpDown1);
  SendMessageW(UpDown1, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Edit1), 0);
  SendMessageW(UpDown1, UDM_SETRANGE32, kMinCount, kMaxWindowCount);
  SendMessageW(UpDown1, UDM_SETPOS32, 0, count_);
  // One step per repeat while an arrow is held, however long.
  UDACCEL one_step{0, 1};
  SendMessageW(UpDown1, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&one_step));
  CheckBox1 = make(0, WC_BUTTONW, Wide("Z nagraniami ?"), WS_TABSTOP | BS_AUTOCHECKBOX, kCheckBox1);
  ProgressBar1 = make(0, PROGRESS_CLASSW, L"", 0, kProgressBar1);
  SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, 100);
  SendMessageW(ProgressBar1, PBM_SETPOS, 0, 0);
  SetWindowSubclass(Edit1, EditProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void TForm1::Layout(UINT dpi) {
  dpi_ = dpi;
  std::vector<HFONT> fonts{WindowFont(dpi, 0)};
  const std::pair<HWND, DesignPlace> places[] = {
      {Button1, kButton1Place},
      {Edit1, kEdit1Place},
      {UpDown1, kUpDown1Place},
      {ProgressBar1, kProgressBar1Place},
  };
  for (const auto& [control, place] : places) {
    PlaceAt(control, place, dpi);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.front()), TRUE);
  }
  // The label keeps the gap of the design before Edit1; nothing is right of
  // the check box, which may grow. Its caption starts after its box.
  PlaceCaptioned(Label1, kLabel1Place, 0, true, fonts);
  PlaceCaptioned(CheckBox1, kCheckBox1Place, kCheckBoxBeforeCaption, false, fonts);
  for (HFONT font : fonts_) DeleteObject(font);
  fonts_ = std::move(fonts);
}

// Where the font's caption is wider than the design (another Tahoma than the
// one it was laid out in), the font is condensed first where a gap of the
// layout is at stake, to no less than kMinCaptionStretch per cent, and the
// control is widened for what is still missing, so that no caption is ever
// cut.
void TForm1::PlaceCaptioned(HWND control, const DesignPlace& place, int before_caption, bool may_condense,
                            std::vector<HFONT>& fonts) {
  const std::wstring caption = Wide(WindowTextOf(control));
  HFONT font = fonts.front();
  const int designed = Scaled(place.left + place.width, dpi_) - Scaled(place.left, dpi_);
  const int room = designed - Scaled(before_caption, dpi_);
  int needed = TextWidth(font, caption);
  if (may_condense && needed > room) {
    const int average = AverageCharWidth(font);
    for (int stretch = std::max(kMinCaptionStretch, 100 * room / needed); stretch >= kMinCaptionStretch; --stretch) {
      HFONT condensed = WindowFont(dpi_, average * stretch / 100);
      const int width = TextWidth(condensed, caption);
      if (font != fonts.front()) DeleteObject(font);
      font = condensed;
      needed = width;
      if (needed <= room) break;
    }
    fonts.push_back(font);
  }
  DesignPlace placed = place;
  const int missing = needed - room;
  if (missing > 0) placed.width += MulDiv(missing, USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi_)) + 1;
  PlaceAt(control, placed, dpi_);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

int TForm1::Run(int show_command) {
  ShowWindow(Form1, show_command);
  UpdateWindow(Form1);
  SetFocus(Button1);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
  return static_cast<int>(message.wParam);
}

void TForm1::Dispatch(MSG& message) {
  // Return presses the focused "Start" as Space does. A held key presses it
  // once: its repeats would otherwise start run after run.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && message.hwnd == Button1) {
    constexpr LPARAM kRepeat = LPARAM{1} << 30;
    if ((message.lParam & kRepeat) == 0 && !return_held_) Button1Click();
    return;
  }
  if (message.message == WM_KEYUP && message.wParam == VK_RETURN) return_held_ = false;
  if (IsDialogMessageW(Form1, &message) != FALSE) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void TForm1::PumpPendingMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    // The program ends once the run has.
    if (message.message == WM_QUIT) {
      quit_held_ = true;
      quit_status_ = static_cast<int>(message.wParam);
      continue;
    }
    Dispatch(message);
  }
}

void TForm1::Button1Click() {
  // Input cannot reach here during a run; nothing may nest one.
  if (in_run_) return;
  in_run_ = true;
  RunSettings settings;  // in the current working directory
  settings.count = ReadCount();
  settings.mode =
      SendMessageW(CheckBox1, BM_GETCHECK, 0, 0) == BST_CHECKED ? OutputMode::kWithRecordings : OutputMode::kPlain;
  SendMessageW(ProgressBar1, PBM_SETPOS, 0, 0);
  SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, settings.count);
  RECT bar{};
  GetClientRect(ProgressBar1, &bar);
  run_count_ = settings.count;
  bar_width_ = std::max(1, static_cast<int>(bar.right - bar.left));
  bar_filled_ = 0;
  bar_drawn_ = std::chrono::steady_clock::now();
  pumped_ = bar_drawn_;
  const RunOutcome outcome = runner_(settings, *this);
  // A run that could not open its file never disabled the window.
  if (IsWindowEnabled(Form1) == FALSE) {
    // Clicks and keys made during the run act on nothing once it has ended.
    MSG dropped{};
    while (PeekMessageW(&dropped, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) != FALSE) {
    }
    while (PeekMessageW(&dropped, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE) != FALSE) {
    }
    EnableWindow(Form1, TRUE);
    SetFocus(IsChildOf(Form1, focus_) ? focus_ : Button1);
  }
  ShowOutcome(outcome);
  // A Return still held from the run or from closing its box starts no run
  // until it is let go.
  return_held_ = (GetAsyncKeyState(VK_RETURN) & 0x8000) != 0;
  in_run_ = false;
  if (quit_held_) {
    PostQuitMessage(quit_status_);
  } else if (close_held_) {
    PostMessageW(Form1, WM_CLOSE, 0, 0);
  }
}

void TForm1::Started(std::optional<std::uint32_t> /*seed*/, std::int64_t /*calls*/) {
  const HWND focus = GetFocus();
  if (IsChildOf(Form1, focus)) focus_ = focus;
  EnableWindow(Form1, FALSE);
}

void TForm1::CallMade(std::int64_t calls_made) {
  // The bar is moved when it would show one more pixel, no more often than
  // a screen is refreshed, and at the end: every move redraws it, and a
  // redraw is a trip to the display server (X's, under Wine), which after
  // each of 10,000 calls took ten times the run itself.
  constexpr std::chrono::milliseconds kFrame{16};
  const int filled = static_cast<int>(calls_made * bar_width_ / std::max<std::int64_t>(run_count_, 1));
  const auto now = std::chrono::steady_clock::now();
  if ((filled != bar_filled_ && now - bar_drawn_ >= kFrame) || calls_made >= run_count_) {
    bar_filled_ = filled;
    bar_drawn_ = now;
    SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(calls_made), 0);
  }
  // Looking for messages is itself a trip to the window server (Wine's),
  // dearer than a plain call; after a call that ends within a millisecond
  // of the last look, nothing a person did can be waiting for an answer yet.
  constexpr std::chrono::milliseconds kLook{1};
  if (now - pumped_ >= kLook || calls_made >= run_count_) {
    pumped_ = now;
    PumpPendingMessages();
  }
}

void TForm1::ShowOutcome(const RunOutcome& outcome) {
  using namespace window_words;
  const auto show = [this](const char* text, const std::string& caption, UINT icon) {
    ShowMessageBox(Form1, Wide(text), Wide(caption), icon);
  };
  switch (outcome.result) {
    case RunResult::kCompleted:
      show(kDone.polish, DoneCaption(outcome.seed), MB_ICONINFORMATION);
      break;
    case RunResult::kCreateFailed:
      show(kCannotCreate.polish, kErrorCaption, MB_ICONERROR);
      break;
    case RunResult::kWriteFailed:
      show(kCannotWrite.polish, kErrorCaption, MB_ICONERROR);
      break;
    case RunResult::kStopped:  // never the window's
      break;
  }
}

int TForm1::ReadCount() {
  ShowCount(CountFromTypedText(WindowTextOf(Edit1), group_separator_, kMinCount, kMaxWindowCount, count_));
  return count_;
}

void TForm1::ShowCount(int count) {
  count_ = count;
  const std::string text = GroupedCountText(count, group_separator_);
  if (WindowTextOf(Edit1) != text) SetWindowTextW(Edit1, Wide(text).c_str());
  SendMessageW(UpDown1, UDM_SETPOS32, 0, count);
}

void TForm1::StepCount(int delta) { ShowCount(std::clamp(ReadCount() + delta, kMinCount, kMaxWindowCount)); }

bool TForm1::TypingAllowed(wchar_t typed) const {
  // Control characters: backspace, and the keys of cut, copy and paste.
  if (typed < L' ') return true;
  const wchar_t text[] = {typed, L'\0'};
  return ReadTypedNumber(Utf8(text), group_separator_, kMaxWindowCount).kind != TypedKind::kNotDigits;
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    form->Form1 = window;
  }
  if (message == WM_NCDESTROY) {
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form != nullptr) form->Form1 = nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return DefWindowProcW(window, message, wparam, lparam);
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return form->Handle(message, wparam, lparam);
}

LRESULT CALLBACK TForm1::EditProc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR /*id*/,
                                  DWORD_PTR form) {
  // Only what can be part of a count is typed; anything else is refused as
  // it is typed (pasted text is settled when the count is read).
  if (message == WM_CHAR && !reinterpret_cast<const TForm1*>(form)->TypingAllowed(static_cast<wchar_t>(wparam))) {
    MessageBeep(MB_OK);
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, EditProc, 0);
  return DefSubclassProc(edit, message, wparam, lparam);
}

LRESULT TForm1::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      CreateControls();
      Layout(dpi_);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wparam) == kButton1 && HIWORD(wparam) == BN_CLICKED) Button1Click();
      if (LOWORD(wparam) == kEdit1 && HIWORD(wparam) == EN_KILLFOCUS) ReadCount();
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header->idFrom == kUpDown1 && header->code == UDN_DELTAPOS) {
        StepCount(reinterpret_cast<const NMUPDOWN*>(lparam)->iDelta);
        return TRUE;  // the window has set the position itself
      }
      return 0;
    }
    case WM_ACTIVATE:
      // The focus comes back to the control that had it, as in a dialog; also
      // when a run's box closes, and not while a run has the window disabled.
      if (LOWORD(wparam) == WA_INACTIVE) {
        if (IsChildOf(Form1, GetFocus())) focus_ = GetFocus();
      } else if (IsWindowEnabled(Form1) != FALSE) {
        SetFocus(IsChildOf(Form1, focus_) ? focus_ : Button1);
      }
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(Form1, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Layout(HIWORD(wparam));
      return 0;
    }
    case WM_CLOSE:
      // Closing during a run takes effect once the run and its box are done.
      if (in_run_) {
        close_held_ = true;
        return 0;
      }
      DestroyWindow(Form1);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(Form1, message, wparam, lparam);
  }
}

}  // namespace kolvento
