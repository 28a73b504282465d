#include "win32_window/message_box.h"

#include <array>

namespace kolvento {
namespace {

// The box being shown; one at a time on the window's one thread.
HHOOK box_hook = nullptr;
const std::wstring* box_caption = nullptr;

int CaptionWidth(HWND box, const std::wstring& caption) {
  const UINT dpi = GetDpiForWindow(box);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi);
  HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  HDC screen = GetDC(box);
  const HGDIOBJ was = SelectObject(screen, font);
  SIZE size{};
  GetTextExtentPoint32W(screen, caption.c_str(), static_cast<int>(caption.size()), &size);
  SelectObject(screen, was);
  ReleaseDC(box, screen);
  DeleteObject(font);
  // The caption's margins, and its close button.
  return size.cx + MulDiv(16, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI) + 2 * metrics.iCaptionWidth;
}

void FitToCaption(HWND box) {
  RECT window{};
  GetWindowRect(box, &window);
  const int width = window.right - window.left;
  const int needed = CaptionWidth(box, *box_caption);
  if (needed <= width) return;
  const int wider = needed - width;
  // Its icon, text and button stay where the box put them, from the left.
  SetWindowPos(box, nullptr, window.left - wider / 2, window.top, needed, window.bottom - window.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK WatchActivation(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && box_caption != nullptr) {
    const HWND box = reinterpret_cast<HWND>(wparam);
    std::array<wchar_t, 16> window_class{};
    // The dialog class: the box itself, activated once.
    if (GetClassNameW(box, window_class.data(), static_cast<int>(window_class.size())) > 0 &&
        std::wstring(window_class.data()) == L"#32770") {
      FitToCaption(box);
      box_caption = nullptr;
    }
  }
  return CallNextHookEx(box_hook, code, wparam, lparam);
}

}  // namespace

void ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT icon) {
  box_caption = &caption;
  box_hook = SetWindowsHookExW(WH_CBT, WatchActivation, nullptr, GetCurrentThreadId());
  MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | icon);
  if (box_hook != nullptr) UnhookWindowsHookEx(box_hook);
  box_hook = nullptr;
  box_caption = nullptr;
}

}  // namespace kolvento
