#pragma once

#include <windows.h>

#include <string>

namespace kolvento {

// Windows' modal message box with one OK button, owned by `owner`, widened
// where its caption would be cut: the box is as wide as its text needs, and
// the caption of the completion box carries the seed, which must show whole.
void ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT icon);

}  // namespace kolvento
