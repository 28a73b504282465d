#pragma once

#include <string_view>

namespace kolvento {

// What decides the language of the messages: the environment's variables,
// as the process has them (null when unset), and the language the user set
// in the system, for where the environment names no locale (Windows).
struct LanguageSettings {
  const char* language = nullptr;     // LANGUAGE: a list, "pl:en"
  const char* lc_all = nullptr;       // LC_ALL
  const char* lc_messages = nullptr;  // LC_MESSAGES
  const char* lang = nullptr;         // LANG
  std::string_view system_language;   // "pl-PL"; empty where the system has none of its own
};

// Whether the messages are Polish, by gettext's rule, so that the same
// settings choose the same language on every system: the locale is the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, else the
// system's language; under the C locale (C, C.UTF-8, POSIX) the messages
// are English whatever LANGUAGE says; otherwise they are Polish when LANGUAGE
// names Polish anywhere in its list (Polish being the one catalog there is,
// gettext falls through the others to it) or, with LANGUAGE unset or empty,
// when the locale is Polish.
bool PolishMessages(const LanguageSettings& settings);

// Whether a locale's or a language's name is Polish's: "pl", "pl_PL.UTF-8",
// "pl-PL", "pl@euro".
bool IsPolish(std::string_view name);

}  // namespace kolvento
