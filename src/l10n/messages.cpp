/*
 * Looks up messages through gettext and writes numbers for people in the user's numeric
 * conventions, while the process keeps LC_NUMERIC at "C". UseUserLanguage comes first, since it
 * sets the locale and binds the catalog that Tr and TrPlural read. FormatMessage and GroupedNumber
 * take the numeric conventions from one shared locale object instead, made at first use.
 */
#include "l10n/messages.h"

#include <langinfo.h>
#include <libintl.h>

#include <algorithm>
#include <climits>
#include <clocale>  // also POSIX's newlocale and uselocale
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kolvento {
namespace {

// The user's numeric conventions, as a locale object of its own: the
// process's LC_NUMERIC stays "C".
locale_t UserNumericLocale() {
  // Made once, at the first call, and kept until the process ends. newlocale gives null when the
  // environment names a locale that is not installed; "C" then stands in.
  static const locale_t user = [] {
    locale_t made = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    return made != nullptr ? made : ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return user;
}

}  // namespace

const char* Tr(const char* msgid) { return ::dgettext(kTextDomain, msgid); }

const char* TrPlural(const char* singular, const char* plural, unsigned long count) {
  return ::dngettext(kTextDomain, singular, plural, count);
}

std::string CatalogDirectory(const std::string& program_path) {
  namespace fs = std::filesystem;
  const fs::path directory = fs::path(program_path).parent_path();
  for (const fs::path& candidate :
       {directory / "locale", directory / ".." / "locale", directory / ".." / "share" / "locale"}) {
    // With an error code, a candidate that cannot be examined counts as not found instead of
    // throwing.
    std::error_code error;
    if (fs::is_regular_file(candidate / "pl" / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo"), error)) {
      // Resolves the ".." of the candidate: build/tests/../locale becomes build/locale.
      return fs::weakly_canonical(candidate, error).string();
    }
  }
  return {};
}

void UseUserLanguage() {
  ::setlocale(LC_ALL, "");
  ::setlocale(LC_NUMERIC, "C");
  std::error_code error;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  const std::string catalogs = error ? std::string() : CatalogDirectory(program);
  if (!catalogs.empty()) ::bindtextdomain(kTextDomain, catalogs.c_str());
  // Polish letters survive a locale whose character type is not UTF-8.
  ::bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string FormatMessage(const char* format, ...) {
  // uselocale changes the calling thread only, and the previous locale is put back before
  // returning.
  const locale_t previous = ::uselocale(UserNumericLocale());
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // The measuring pass uses up args, so the writing pass needs a list of its own.
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  // A negative size is a formatting error; it gives an empty text, as a size of zero does.
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size));
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  ::uselocale(previous);
  return text;
}

std::string GroupDigits(std::string_view digits, std::string_view separator, std::string_view grouping) {
  if (separator.empty() || grouping.empty()) return std::string(digits);
  std::vector<std::string_view> groups;  // from the right
  std::size_t end = digits.size();
  std::size_t size = 0;
  std::size_t next = 0;
  while (end > 0) {
    if (next < grouping.size()) {
      const char given = grouping[next++];
      // Taking all that is left as the size ends the loop with this group. Once the sizes run out,
      // the last one stays in force.
      size = given == CHAR_MAX || given <= 0 ? end : static_cast<std::size_t>(given);
    }
    const std::size_t taken = std::min(size, end);
    groups.push_back(digits.substr(end - taken, taken));
    end -= taken;
  }
  std::reverse(groups.begin(), groups.end());
  std::string grouped;
  for (const std::string_view group : groups) {
    if (!grouped.empty()) grouped += separator;
    grouped += group;
  }
  return grouped;
}

std::string GroupedNumber(std::uint64_t value) {
  const locale_t numeric = UserNumericLocale();
  return GroupDigits(std::to_string(value), ::nl_langinfo_l(THOUSEP, numeric), ::nl_langinfo_l(GROUPING, numeric));
}

}  // namespace kolvento
