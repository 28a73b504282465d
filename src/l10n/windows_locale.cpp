/*
 * Asks Windows for the user's display language and for a locale's decimal point, thousands
 * separator and digit grouping. Names go in as UTF-16 and answers come back as UTF-8, with the
 * grouping rewritten into the byte form localeconv() uses. No state is kept between calls, and one
 * failed query leaves the whole set of conventions unset.
 */
#include "l10n/windows_locale.h"

#include <windows.h>

#include <climits>

namespace kolvento::windows {
namespace {

// The first call only measures. With a length of -1 it reads up to the NUL and counts it, so a
// size of 1 is an empty text and 0 a failure; both give an empty string.
std::string Utf8Of(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating NUL
  return utf8;
}

std::wstring WideOf(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
  wide.pop_back();
  return wide;
}

// An empty result is a value the locale really has; nullopt means that the query failed.
std::optional<std::string> LocaleText(const wchar_t* locale, LCTYPE what) {
  wchar_t text[LOCALE_NAME_MAX_LENGTH] = {};
  if (GetLocaleInfoEx(locale, what, text, LOCALE_NAME_MAX_LENGTH) == 0) return std::nullopt;
  return Utf8Of(text);
}

// LOCALE_SGROUPING's "3;0" (threes, repeated), "3;2;0" (a three, then twos)
// or "3" (one three, then no more groups) as localeconv() would give them:
// "\3", "\3\2", "\3\x7f".
std::string LocaleconvGrouping(const std::string& grouping) {
  std::string sizes;
  for (const char c : grouping) {
    if (c >= '1' && c <= '9') sizes += static_cast<char>(c - '0');
  }
  // CHAR_MAX ends the grouping; without it the last size repeats, and "3" would split 1234567 as
  // 1,234,567 instead of 1234,567. A lone "0" leaves no sizes and so no grouping.
  if (!sizes.empty() && !grouping.ends_with(";0")) sizes += static_cast<char>(CHAR_MAX);
  return sizes;
}

}  // namespace

std::string UserInterfaceLanguage() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) == 0) {
    return {};
  }
  return Utf8Of(name);
}

std::optional<NumberConventions> NumberConventionsOf(const std::string& name) {
  const std::wstring wide = WideOf(name);
  // The user's default is a null pointer, whereas an empty string would name the invariant locale.
  // `wide` owns the characters, so it has to outlive the queries below.
  const wchar_t* locale = name.empty() ? LOCALE_NAME_USER_DEFAULT : wide.c_str();
  const std::optional<std::string> decimal_point = LocaleText(locale, LOCALE_SDECIMAL);
  const std::optional<std::string> separator = LocaleText(locale, LOCALE_STHOUSAND);
  const std::optional<std::string> grouping = LocaleText(locale, LOCALE_SGROUPING);
  if (!decimal_point || !separator || !grouping) return std::nullopt;
  return NumberConventions{*decimal_point, *separator, LocaleconvGrouping(*grouping)};
}

}  // namespace kolvento::windows
