#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Text between the window's rules (UTF-8) and Windows' controls (UTF-16).
namespace kolvento {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// The text of a window or control, in UTF-8.
std::string WindowTextOf(HWND window);

}  // namespace kolvento
