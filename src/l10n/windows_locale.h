#pragma once

#include <optional>
#include <string>

#include "l10n/message_format.h"

// What Windows says of the user's language and numbers; the one l10n file
// that sees windows.h.
namespace kolvento::windows {

// The language the user reads the system in (GetUserDefaultUILanguage), by
// its locale name: "pl-PL"; empty when the system does not say.
std::string UserInterfaceLanguage();

// How the locale `name` ("pl-PL") writes numbers; the user's own locale's
// when `name` is empty (GetUserDefaultLocaleName); nothing when the system
// does not know the locale.
std::optional<NumberConventions> NumberConventionsOf(const std::string& name);

}  // namespace kolvento::windows
