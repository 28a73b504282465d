#pragma once

#include <string>

#include "l10n/messages.h"

// Everything kolvento-cli says to its user, in one place: English messages of
// the "kolvento" catalog, whose translations po/pl.po gives. printf formats:
// %s a text, %u a 32-bit number, %lld a 64-bit one. The three words of how a
// run ended are also the window's, which shows their Polish whatever the
// locale (ui/window_texts.h).
namespace kolvento::cli::texts {

// --help.
inline constexpr const char* kUsage = N_("kolvento-cli [OPTIONS]");
inline constexpr const char* kDescription =
    N_("Generates a file of random telephone calls: \"Rozmowy.XR6\" (records only)\n"
       "or, with --recordings, \"Rozmowy.XA6\" (the records of calls of kind 0 and 1,\n"
       "each with its number's recording), in the current directory, in --dir or under\n"
       "the name given to --output. The random seed goes to the standard error at the\n"
       "start of the run.\n");
inline constexpr const char* kFooter =
    N_("Exit status: 0 the file is written, 1 the file cannot be created or written,\n"
       "2 bad usage or a scenario that cannot be read or is refused, 141 the reader of\n"
       "the standard output went away (the stream is cut short), 128 + the signal's\n"
       "number when interrupted (SIGINT 130, SIGTERM 143, SIGHUP 129, SIGQUIT 131).\n"
       "An interrupted or failed run makes no file: its name keeps what it held before.\n");

inline constexpr const char* kCountHelp = N_("calls to generate, 1 to 1000000000 (default 100)");
inline constexpr const char* kRecordingsHelp = N_("the file with recordings, \"Rozmowy.XA6\"");
inline constexpr const char* kNoRecordingsHelp =
    N_("the file without recordings, \"Rozmowy.XR6\" (the default,\nunless the scenario asks for recordings)");
inline constexpr const char* kScenarioHelp =
    N_("what the calls hold: a scenario in TOML (times, kinds, numbers...);\n"
       "--count, --seed, --recordings and --no-recordings win over its own");
inline constexpr const char* kProvenanceHelp =
    N_("also write how the file was made (version, seed, count, part,\n"
       "mode and the scenario whole) to this JSON file, published with\n"
       "the file and only with it; kolvento-inspect and kolvento-damage\n"
       "read it with --provenance in place of --scenario and --seed");
inline constexpr const char* kPrintScenarioHelp = N_("print the scenario in effect, every default filled in, and exit");
inline constexpr const char* kDirectoryHelp =
    N_("the directory of the file under its own name (default: the current one)");
inline constexpr const char* kOutputHelp =
    N_("write the file under this name; '-' is the standard output\n"
       "(a pipe, a FIFO or a file, never a terminal)");
inline constexpr const char* kSeedHelp =
    N_("the random seed, 0 to 4294967295 (default: from the clock);\n"
       "the same seed and count give the same file");
inline constexpr const char* kPartHelp =
    N_("only part K of N of the file (needs --seed); parts 1..N\n"
       "joined in order give the whole file");
inline constexpr const char* kQuietHelp =
    N_("no progress line and no lines but errors\nand the seed when it came from the clock");
inline constexpr const char* kHelpHelp = N_("this help");
inline constexpr const char* kVersionHelp = N_("the program's version");

// Refused command lines: one line each, after "kolvento-cli: ".
// The range of counts (kMinCount, kMaxCount) after the value.
inline constexpr const char* kBadCount = N_("invalid count of calls '%s': allowed %d to %d");
inline constexpr const char* kBadSeed = N_("invalid seed '%s': allowed 0 to 4294967295");
inline constexpr const char* kBadPart = N_("invalid part '%s': allowed K/N, where 1 ≤ K ≤ N ≤ 4294967295");
inline constexpr const char* kPartWithoutSeed = N_("--part needs --seed: every part must draw from one seed");
inline constexpr const char* kEmptyDirectory = N_("an empty directory name in --dir");
inline constexpr const char* kEmptyOutput = N_("an empty file name in --output");
inline constexpr const char* kEmptyScenario = N_("an empty file name in --scenario");
inline constexpr const char* kEmptyProvenance = N_("an empty file name in --provenance");
inline constexpr const char* kProvenanceIsTheOutput =
    N_("--provenance and --output name the same file: the provenance goes beside the file");
inline constexpr const char* kOutputAndDirectory =
    N_("--output and --dir exclude each other: --dir is for the file's own name");
inline constexpr const char* kOutputIsATerminal =
    N_("the standard output is a terminal: -o - needs a pipe or a redirection to a file");

// During and after a run. The seed line is read by scripts too: its label is
// the user's language, its number never grouped or localised.
inline constexpr const char* kSeedLine = N_("Seed: %u\n");
// The same under a scenario, with the SHA-256 of its file (64 hex digits)
// after the seed, which together name the file made.
inline constexpr const char* kSeedLineWithScenario = N_("Seed: %u (scenario %s)\n");
// How a run ended.
inline constexpr const char* kDone = N_("File generated.");
inline constexpr const char* kCannotCreate = N_("Cannot create the file.");
inline constexpr const char* kCannotWrite = N_("Cannot write the file.");
// The run's message, then the system's words for the cause.
inline constexpr const char* kFailure = "%s (%s)";
inline constexpr const char* kStopped = N_("interrupted, the file %s was not written");
// An output written as the calls are made (a pipe, a FIFO, /dev/null) holds
// what reached it before the stop.
inline constexpr const char* kStoppedDirect = N_("interrupted, what was written to %s is incomplete");
inline constexpr const char* kStoppedStream = N_("interrupted, the stream on the standard output is incomplete");
inline constexpr const char* kWrittenTo = N_("Written to %s");

// One of the messages above in the user's language, its values filled in.
template <typename... Values>
std::string Fill(const char* message, Values... values) {
  return FormatMessage(Tr(message), values...);
}

}  // namespace kolvento::cli::texts
