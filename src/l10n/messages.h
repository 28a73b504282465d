#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The terminal tools' messages in the user's language: Polish under a Polish
// locale, English otherwise, from the gettext catalog of the "kolvento"
// domain (po/pl.po). Messages are written in English in the code (the
// msgids); the catalog gives their Polish. The window does not come here: it
// is Polish whatever the locale, with its own fixed texts.
namespace kolvento {

inline constexpr const char* kTextDomain = "kolvento";

// The formats of the messages are the C library's printf's; on Windows, those
// of mingw-w64's own printf (%zu, %lld), which the code uses there, rather
// than those of msvcrt.dll's, which GCC would otherwise check them by. clang
// (clang-tidy) has no gnu_printf, and checks printf's formats for mingw-w64
// as mingw-w64's stdio.h has it do.
#if defined(__MINGW32__) && !defined(__clang__)
#define KOLVENTO_PRINTF_FORMAT gnu_printf
#else
#define KOLVENTO_PRINTF_FORMAT printf
#endif

// Marks a message for the catalog where it is defined, to be translated with
// Tr where it is shown.
constexpr const char* N_(const char* msgid) { return msgid; }

// `msgid` in the user's language; `msgid` itself when there is no catalog.
const char* Tr(const char* msgid) __attribute__((format_arg(1)));

// The form of a message that counts something, for `count`, in the user's
// language: English has two forms, `singular` for 1 and `plural` otherwise,
// Polish three (1 stopień, 2 stopnie, 5 stopni), by the catalog's
// Plural-Forms. Without a catalog, English's rule.
const char* TrPlural(const char* singular, const char* plural, unsigned long count) __attribute__((format_arg(1)))
__attribute__((format_arg(2)));

// For a terminal tool's main, first thing: takes the user's locale for
// messages (LC_MESSAGES, LC_CTYPE), finds the catalog relative to the
// executable (beside it in the build tree, in ../share/locale when installed)
// and has it give UTF-8. LC_NUMERIC stays "C" for the whole process, so that
// numbers written for machines (exports, manifests, verdicts, the seed line)
// never change with the locale; numbers in messages go through FormatMessage,
// which uses the user's.
void UseUserLanguage();

// printf-style formatting of a message, with numbers (%f, %'d) in the
// user's numeric conventions: "776,856 s" under a Polish locale.
std::string FormatMessage(const char* format, ...) __attribute__((format(KOLVENTO_PRINTF_FORMAT, 1, 2)));

// A count for people, its digits grouped as the user's numeric conventions
// group them: "4 779 024" under a Polish locale (a narrow no-break space),
// "4,779,024" under an English one, "4779024" under C.
std::string GroupedNumber(std::uint64_t value);

// `digits` grouped from the right with `separator` between the groups, whose
// sizes `grouping` gives as localeconv() does: one size a byte, the last
// repeated, CHAR_MAX (or a negative byte) for no more groups; an empty
// grouping or separator groups nothing.
std::string GroupDigits(std::string_view digits, std::string_view separator, std::string_view grouping);

// Where the catalogs are looked for, beside the executable at `program_path`:
// the first of <dir>/locale, <dir>/../locale and <dir>/../share/locale that
// holds this domain's Polish catalog; empty when none does.
std::string CatalogDirectory(const std::string& program_path);

}  // namespace kolvento
