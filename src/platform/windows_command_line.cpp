/*
 * Splits the wide command line with CommandLineToArgvW and converts the arguments after the
 * program name one by one, up to the first that fails. The caller gets the whole list or a refusal
 * with an empty one, and a successful split is freed in both cases.
 */
#include "platform/windows_command_line.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
// kolvento::FormatMessage, not Windows' own.
#undef FormatMessage

#include "l10n/messages.h"

namespace kolvento {
namespace {

std::optional<std::string> Utf8(const wchar_t* wide) {
  // With length -1 the size counts the terminating zero: "ab" gives 3 and an empty argument 1, so
  // 0 can only mean failure.
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, text.data(), size, nullptr, nullptr) != size) {
    return std::nullopt;
  }
  text.pop_back();  // the terminating zero
  return text;
}

}  // namespace

CommandLineArguments ArgumentsOfCommandLine(const wchar_t* command_line) {
  CommandLineArguments result;
  int count = 0;
  wchar_t** const split = CommandLineToArgvW(command_line, &count);
  if (split == nullptr) {
    result.refused = FormatMessage(Tr("cannot read the command line: %s"), "CommandLineToArgvW");
    return result;
  }
  for (int i = 1; i < count; ++i) {
    std::optional<std::string> argument = Utf8(split[i]);
    if (!argument) {
      result.arguments.clear();
      result.refused = FormatMessage(Tr("argument %d is not valid Unicode text"), i);
      break;
    }
    result.arguments.push_back(std::move(*argument));
  }
  LocalFree(split);
  return result;
}

}  // namespace kolvento
