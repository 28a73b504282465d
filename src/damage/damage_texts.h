/*
 * Holds the texts the damage tool shows: fixed messages as constants and, for those with values in
 * them, functions that build the finished string. The constants keep the English text, marked with
 * N_, for the code that shows them to pass through Tr; the functions call Tr themselves, so their
 * result must not go through it again. Of the functions, only ErrorLine(), Written() and
 * CorpusWritten() end their text with a newline.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "l10n/messages.h"
#include "run/generation_run.h"

// What kolvento-damage says to the user, all in this one place: English
// messages of the "kolvento" catalog, shown through Tr in the user's language
// (po/pl.po gives their Polish).
namespace kolvento::texts {

inline constexpr const char* kUsage =
    N_("kolvento-damage SOURCE --rule RULE [--entry K | --entry-seed S] [-o FILE]\n"
       "  or:  kolvento-damage SOURCE --all DIRECTORY [--entry-seed S]\n"
       "  or:  kolvento-damage --list-rules");
// The usage's other lines start with "or:", which manual page makers read
// as more synopses, not as the start of the description.
inline constexpr const char* kDescription =
    N_("Makes damaged copies of a sound call file, for testing the programs that\n"
       "read such files: a copy that breaks one rule of the format at one entry\n"
       "(--rule) or a whole corpus (--all), with a JSON manifest that says what was\n"
       "changed and what a correct reader must say of the file (rule, entry, byte).\n"
       "SOURCE is --from FILE, or --seed S --count N [--recordings] for the file\n"
       "kolvento-cli makes; either may follow a --scenario FILE. --provenance FILE\n"
       "gives the run that made the source in place of --seed, --count,\n"
       "--recordings and --scenario.\n");
inline constexpr const char* kFooter =
    N_("Exit status: 0 done, 1 the source is invalid or unreadable or the result\n"
       "cannot be written (nothing is left), 2 bad usage or a damage that cannot\n"
       "be made.\n");

// A plain literal, which xgettext reads as a message.
// NOLINTNEXTLINE(modernize-raw-string-literal)
inline constexpr const char* kFromHelp = N_("the source file (\"Rozmowy.XR6\" or \"Rozmowy.XA6\"), read as a stream");
// The upper limit is 2^32 - 1, the largest value of the std::uint32_t in which SourceOfCorpus
// keeps the seed.
inline constexpr const char* kSeedHelp = N_("a source generated as kolvento-cli does: the seed, 0 to 4294967295");
// The limits are plain text here, while BadCount() takes them from kMinCount and kMaxCount, so a
// change of those does not reach this line or its translations.
inline constexpr const char* kCountHelp = N_("the calls of the generated source, 1 to 10000");
inline constexpr const char* kRecordingsHelp = N_("a generated source with recordings (\"Rozmowy.XA6\")");
inline constexpr const char* kRuleHelp = N_("the rule to break (see --list-rules)");
inline constexpr const char* kScenarioHelp =
    N_("the scenario the source follows: its rules in place of the default law's;\n"
       "a generated source is made under it (its seed and count unless given)");
inline constexpr const char* kProvenanceHelp =
    N_("how the source was made (kolvento-cli --provenance): a generated source\n"
       "is made again from its seed, count, part, mode and scenario; with --from,\n"
       "the file is judged by its scenario and seed (the scenario's text must\n"
       "match its SHA-256)");
inline constexpr const char* kEntryHelp = N_("the entry at which the rule is broken, from 1");
inline constexpr const char* kEntrySeedHelp =
    N_("the seed that draws the entries when --entry is not given (default 0)");
inline constexpr const char* kOutputHelp =
    N_("the result file (default RULE.XR6 or .XA6 in the current directory);\n"
       "its manifest beside it, in FILE.json");
inline constexpr const char* kAllHelp =
    N_("a corpus: a file for every rule of the source's format, the damage met\n"
       "in real life and valid edge files, with the manifest DIRECTORY/corpus.jsonl");
inline constexpr const char* kListRulesHelp = N_("lists the rules: id, formats, entries, description");
inline constexpr const char* kHelpHelp = N_("this help");
inline constexpr const char* kVersionHelp = N_("the program's version");

// A string_view need not end in a zero byte, which %s relies on, so here and below each one is
// copied into a std::string first. The copy lives until the end of the full expression, long
// enough for the call. A translation has to keep conversions that match the arguments.
inline std::string BadSeed(std::string_view value) {
  return FormatMessage(Tr("invalid seed '%s': allowed 0 to 4294967295"), std::string(value).c_str());
}
inline std::string BadCount(std::string_view value) {
  return FormatMessage(Tr("invalid count of calls '%s': allowed %d to %d"), std::string(value).c_str(), kMinCount,
                       kMaxCount);
}
inline std::string BadEntry(std::string_view value) {
  return FormatMessage(Tr("invalid entry '%s': entries are counted from 1"), std::string(value).c_str());
}
inline std::string UnknownRule(std::string_view id) {
  return FormatMessage(Tr("unknown rule '%s' (see --list-rules)"), std::string(id).c_str());
}
inline std::string EmptyName(std::string_view option) {
  return FormatMessage(Tr("an empty name in %s"), std::string(option).c_str());
}
// The messages from here to kOutputWithoutRule are about how options combine, not about one bad
// value, so they have nothing to fill in.
inline constexpr const char* kNothingToDo = N_("give --rule, --all or --list-rules (see --help)");
inline constexpr const char* kRuleAndAll = N_("options --rule and --all exclude each other");
inline constexpr const char* kNoSource = N_("give a source: --from FILE or --seed S --count N");
inline constexpr const char* kProvenanceAndRun =
    N_("option --provenance gives the source's run: it excludes --seed, --count, --recordings and --scenario");
inline constexpr const char* kTwoSources = N_("option --from excludes --seed, --count and --recordings");
inline constexpr const char* kSeedWithoutCount = N_("a generated source needs --seed and --count");
inline constexpr const char* kEntryAndEntrySeed = N_("options --entry and --entry-seed exclude each other");
inline constexpr const char* kEntryWithoutRule = N_("option --entry is only for --rule");
inline constexpr const char* kOutputWithoutRule = N_("option --output is only for --rule");

// Each case has a whole sentence of its own instead of a word put into a shared one, so a
// translation is free to change word order and endings. A true plain picks the text for files
// without recordings.
inline std::string RuleNotForFormat(std::string_view rule, bool plain) {
  return FormatMessage(plain ? Tr("the rule %s cannot be broken in a file without recordings (see --list-rules)")
                             : Tr("the rule %s cannot be broken in a file with recordings (see --list-rules)"),
                       std::string(rule).c_str());
}
// Here first is the lowest entry the rule takes: entry 1 with first 2 gives "cannot be broken at
// entry 1: it takes entries from 2". The casts are needed because %llu reads an unsigned long
// long, which std::uint64_t need not be.
inline std::string RuleNotAtEntry(std::string_view rule, std::uint64_t entry, std::uint64_t first) {
  return FormatMessage(Tr("the rule %s cannot be broken at entry %llu: it takes entries from %llu "
                          "(a change to the first record would change the file's recognised format)"),
                       std::string(rule).c_str(), static_cast<unsigned long long>(entry),
                       static_cast<unsigned long long>(first));
}
// For an entry past the end: entry 12 of a source of 10 gives "the file has no entry 12: the
// source has 10 entries".
inline std::string EntryBeyondFile(std::uint64_t entry, std::uint64_t entries) {
  return FormatMessage(Tr("the file has no entry %llu: the source has %llu entries"),
                       static_cast<unsigned long long>(entry), static_cast<unsigned long long>(entries));
}
inline std::string NoEntryForRule(std::string_view rule, std::uint64_t entries) {
  return FormatMessage(Tr("the rule %s takes no entry of a source of %llu entries"), std::string(rule).c_str(),
                       static_cast<unsigned long long>(entries));
}
inline std::string ScenarioRuleWithoutScenario(std::string_view rule) {
  return FormatMessage(Tr("the rule %s is a scenario's: give --scenario"), std::string(rule).c_str());
}
inline std::string RuleNotUnderScenario(std::string_view rule) {
  return FormatMessage(Tr("the rule %s cannot be broken in a file of this scenario (see --list-rules)"),
                       std::string(rule).c_str());
}
// The word "warning" is part of the text, so neither this nor RuleLeftOut() belongs in
// ErrorLine(), which would put an error mark before it.
inline std::string RuleLeftOutByScenario(std::string_view rule) {
  return FormatMessage(Tr("warning: the rule %s was left out: this scenario gives no way to break it"),
                       std::string(rule).c_str());
}
inline constexpr const char* kScenarioSourceNeedsSeedAndCount =
    N_("a generated source needs a seed and a count: give --seed and --count, or set them in the scenario");
inline constexpr const char* kEmptySourceForCorpus = N_("the source has no entries: there is nothing to damage");
inline std::string RuleLeftOut(std::string_view rule) {
  return FormatMessage(Tr("warning: the rule %s was left out: the source has too few entries"),
                       std::string(rule).c_str());
}
// DamageSource adds the reason right after this text, so the colon and the space at its end belong
// to the message and a translation has to keep them. The next three texts and kGenerationFailed
// end the same way.
inline constexpr const char* kCannotRead = N_("cannot read the file: ");
inline constexpr const char* kCannotCreate = N_("cannot create the file: ");
inline constexpr const char* kCannotCreateDirectory = N_("cannot create the directory: ");
inline constexpr const char* kCannotWrite = N_("cannot write the result: ");
inline constexpr const char* kNothingLeft = N_("nothing was written");
inline constexpr const char* kStopped = N_("stopped: nothing was written");
inline constexpr const char* kSourceReadOnce =
    N_("the source can be read only once (a pipe), and this needs its number of entries first: save it to a file, "
       "or give --rule with --entry");
inline constexpr const char* kError = N_(": error: ");
// "PATH: error: WHAT", a line.
inline std::string ErrorLine(std::string_view path, std::string_view what) {
  // Joined by plain addition rather than FormatMessage(), so a % in the path or the message is
  // copied as it is. Only the middle part is translated here; what must come translated already.
  // In English, "a.XR6" and "no entry" give "a.XR6: error: no entry" and a newline.
  return std::string(path) + Tr(kError) + std::string(what) + "\n";
}
// DamageSource says this after the line that names the source and its broken rule, so it carries
// no path.
inline constexpr const char* kSourceInvalid = N_("the source is not a valid call file");
// Returned to the generation run by its own output once the reader has gone. The reader leaves
// only in its destructor, so this text ends the run and is not read back through the channel.
inline constexpr const char* kGenerationAbandoned = N_("generation stopped: nobody reads the file");
inline constexpr const char* kGenerationFailed = N_("generation failed: ");

// The newline is added after translation, so it does not depend on the translated text.
inline std::string Written(std::string_view path, std::string_view rule, std::uint64_t entry, std::uint64_t offset) {
  return FormatMessage(Tr("%s: broken rule %s, entry %llu, byte %llu"), std::string(path).c_str(),
                       std::string(rule).c_str(), static_cast<unsigned long long>(entry),
                       static_cast<unsigned long long>(offset)) +
         "\n";
}
inline std::string CorpusWritten(std::size_t files, std::string_view directory) {
  return FormatMessage(Tr("files written: %zu, in %s (manifest corpus.jsonl)"), files, std::string(directory).c_str()) +
         "\n";
}

// --list-rules: which files and entries a rule is broken in.
inline std::string Formats(bool plain, bool with_recordings) {
  // These names are fixed and not translated. Both true gives "XR6,XA6" and plain alone "XR6"; the
  // rest gives "XA6", both false included, so the caller has to pass at least one true.
  if (plain && with_recordings) return "XR6,XA6";
  return plain ? "XR6" : "XA6";
}
inline std::string Entries(std::uint64_t first) {
  return FormatMessage(Tr("entries from %llu"), static_cast<unsigned long long>(first));
}

}  // namespace kolvento::texts
