#pragma once

#include "l10n/messages.h"

// What a scenario file's reader says, in one place: English messages of the
// "kolvento" catalog, shown through Tr in the user's language (po/pl.po gives
// their Polish). Each problem is one line after "FILE:LINE:COLUMN: ". The
// names of keys and the values of the file are the file's own words and are
// never translated; %s is a key's name unless said otherwise.
namespace kolvento::scenario::texts {

// The file itself. The first %s is the file's name.
inline constexpr const char* kTooLarge = N_("%s: too large for a scenario (more than %lld bytes)");
// toml++'s own words for what is wrong.
inline constexpr const char* kNotToml = N_("not valid TOML: %s");

// Keys and their types. %s of kUnknownKey is the dotted path, "time.form".
inline constexpr const char* kUnknownKey = N_("unknown key '%s'");
// The second %s is the known key of the same table it is nearest to, "weights".
inline constexpr const char* kUnknownKeyMeant = N_("unknown key '%s' (did you mean '%s'?)");
inline constexpr const char* kNotTable = N_("%s must be a table");
inline constexpr const char* kIntegerRange = N_("%s must be an integer from %lld to %lld");
inline constexpr const char* kNotBoolean = N_("%s must be true or false");
inline constexpr const char* kNotNumber = N_("%s must be a number");
inline constexpr const char* kNotFinite = N_("%s must be a finite number");
inline constexpr const char* kNotString = N_("%s must be a string");
// The second %s lists the choices: "minute", "second", "millisecond".
inline constexpr const char* kNotChoice = N_("%s must be one of %s");
inline constexpr const char* kNotWeightArray = N_("%s must be an array of %d numbers");
inline constexpr const char* kNotStringArray = N_("%s must be an array of strings");

// Numbers out of their range.
inline constexpr const char* kNegativeWeight = N_("%s must be 0 or more");
inline constexpr const char* kAllWeightsZero = N_("%s: every weight is 0");
inline constexpr const char* kNotShare = N_("%s must be from 0 to 1");
inline constexpr const char* kNotShareBelowOne = N_("%s must be 0 or more and less than 1");
inline constexpr const char* kNotPositive = N_("%s must be more than 0");

// [time].
inline constexpr const char* kNotLocalTime =
    N_("%s must be a local date or date-time with no time zone, such as 2024-03-01 or 2024-03-01T08:30:00");
inline constexpr const char* kDateOutOfRange = N_("%s must be from 1899-12-30 to 9999-12-31");
inline constexpr const char* kFinerThanMinute = N_("%s has seconds, finer than the step 'minute'");
inline constexpr const char* kFinerThanSecond = N_("%s has fractions of a second, finer than the step 'second'");
inline constexpr const char* kFinerThanMillisecond = N_("%s has fractions of a millisecond, finer than any step");
// Both %s are times as the file writes them.
inline constexpr const char* kFromAfterTo = N_("from %s is after to %s");
inline constexpr const char* kNoTickOfWeight =
    N_("no time from %s to %s falls in an hour and on a weekday of positive weight");
// The two weights' places, the least normal double.
inline constexpr const char* kWeightsUnderflow =
    N_("hours[%d] times weekdays[%d], each divided by the largest weight of its array, is below %g, too small for a "
       "double: make one of them larger, or 0");

// [numbers].
inline constexpr const char* kPatternsMissing =
    N_("[numbers] needs patterns, such as patterns = [{ pattern = '#########', weight = 1 }]");
inline constexpr const char* kNotPatternArray = N_("%s must be an array of tables { pattern = ..., weight = ... }");
inline constexpr const char* kNoPatterns = N_("patterns must hold at least one pattern");
inline constexpr const char* kPatternMissing = N_("a table of patterns needs the key 'pattern'");
inline constexpr const char* kPatternLength = N_("pattern must be 1 to 31 characters long");
inline constexpr const char* kPatternCharacters = N_("pattern may hold only digits and '#'");
inline constexpr const char* kPatternNeedsDigits = N_("pattern has '#' but digits is empty");
inline constexpr const char* kDigitsNotDigits = N_("digits may hold only the digits 0 to 9");
// %c is the repeated digit.
inline constexpr const char* kDigitTwice = N_("digits has '%c' more than once");
// The population, then how many distinct numbers the patterns of positive
// weight can make, each counted alone, with the include numbers that only
// patterns of weight 0 make.
inline constexpr const char* kPopulationTooLarge =
    N_("population %lld is more than the %lld distinct numbers the patterns can make");
inline constexpr const char* kIncludeWithoutPopulation =
    N_("include needs a population above 0: with population 0 every call has a fresh number");
// How many numbers include holds, then the population.
inline constexpr const char* kIncludeAbovePopulation =
    N_("include holds %lld numbers, more than the population of %lld");
// %s is the number.
inline constexpr const char* kIncludeTwice = N_("include has '%s' more than once");
inline constexpr const char* kIncludeMatchesNoPattern = N_("include number '%s' matches no pattern");

// The comments of a printed scenario.
inline constexpr const char* kPrintedHeader =
    N_("The scenario in effect: every key with its value, defaults filled in.");
// %s is the key.
inline constexpr const char* kPrintedUnset = N_("%s is not set: the command line decides");
// %s is the table's name, "time".
inline constexpr const char* kPrintedAbsentTable = N_("[%s] is not given: the default generator's law holds");

}  // namespace kolvento::scenario::texts
