// The language of the messages, chosen by gettext's rule on every system.
#include "l10n/language_choice.h"

#include <gtest/gtest.h>

namespace kolvento {
namespace {

TEST(LanguageChoiceTest, ChoosesAsGettextDoes) {
  struct Case {
    const char* comment;
    LanguageSettings settings;
    bool polish;
  };
  // The settings are positional: LANGUAGE, LC_ALL, LC_MESSAGES, LANG, then the system's language.
  // Where LC_ALL is "C" and LANG is Polish, the search stops at "C", so LANG is never consulted.
  // An empty string must act like null, letting the next variable decide.
  const Case cases[] = {
      {"nothing set, no system language", {}, false},
      {"LANG Polish", {nullptr, nullptr, nullptr, "pl_PL.UTF-8", ""}, true},
      {"LANG English", {nullptr, nullptr, nullptr, "en_US.UTF-8", ""}, false},
      {"LC_ALL wins over LANG", {nullptr, "C", nullptr, "pl_PL.UTF-8", ""}, false},
      {"LC_ALL Polish over an English LANG", {nullptr, "pl_PL.UTF-8", nullptr, "en_GB.UTF-8", ""}, true},
      {"LC_MESSAGES over LANG", {nullptr, nullptr, "pl_PL", "en_US", ""}, true},
      {"an empty LC_ALL is unset", {nullptr, "", nullptr, "pl_PL.UTF-8", ""}, true},
      {"LANGUAGE does not count under C", {"pl", "C", nullptr, nullptr, ""}, false},
      {"nor under C.UTF-8", {"pl", "C.UTF-8", nullptr, nullptr, ""}, false},
      {"nor under POSIX", {"pl", nullptr, nullptr, "POSIX", ""}, false},
      {"LANGUAGE over the locale", {"pl", nullptr, nullptr, "en_US.UTF-8", ""}, true},
      {"LANGUAGE without Polish", {"de:fr", nullptr, nullptr, "pl_PL.UTF-8", ""}, false},
      {"Polish later in LANGUAGE, no catalog before it", {"de:pl_PL:en", nullptr, nullptr, "en_US.UTF-8", ""}, true},
      {"an empty LANGUAGE is unset", {"", nullptr, nullptr, "pl_PL.UTF-8", ""}, true},
      {"the system's language without a locale set", {nullptr, nullptr, nullptr, nullptr, "pl-PL"}, true},
      {"an English system", {nullptr, nullptr, nullptr, nullptr, "en-US"}, false},
      {"LANG wins over the system's language", {nullptr, nullptr, nullptr, "en_US.UTF-8", "pl-PL"}, false},
      {"LANGUAGE over the system's language", {"pl", nullptr, nullptr, nullptr, "en-US"}, true},
      {"a language that only begins with pl", {nullptr, nullptr, nullptr, "plt_MG", ""}, false},
  };
  // EXPECT lets the remaining cases run after a failure, and the case's comment says which one
  // failed.
  for (const Case& c : cases) EXPECT_EQ(PolishMessages(c.settings), c.polish) << c.comment;
}

TEST(LanguageChoiceTest, PolishNamesInEachSystemsForm) {
  // After "pl" the name must end or go on with one of _ - . @, and each of these forms appears
  // here.
  for (const char* name : {"pl", "pl_PL", "pl_PL.UTF-8", "pl-PL", "pl@euro", "pl.ISO-8859-2"}) {
    EXPECT_TRUE(IsPolish(name)) << name;
  }
  // "" and "p" are too short for the prefix, "en_PL" has Polish only as its region, "plt" goes on
  // with a letter, and "PL" fails because the comparison is case-sensitive.
  for (const char* name : {"", "p", "en_PL", "plt", "PL", "C", "de-DE"}) EXPECT_FALSE(IsPolish(name)) << name;
}

}  // namespace
}  // namespace kolvento
