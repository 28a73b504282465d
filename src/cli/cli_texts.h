#pragma once

#include <cstdio>
#include <string>

// Everything kolvento-cli says to its user, in one place, so that it can be
// translated as a whole. printf formats: %s a text, %u a 32-bit number, %lld
// a 64-bit one. The run's own messages ("Plik wygenerowany." and the errors)
// are the run's, in run/run_texts.h.
namespace kolvento::cli::texts {

// --help.
inline constexpr const char* kUsage = "kolvento-cli [OPCJE]";
inline constexpr const char* kDescription =
    "Generuje plik losowych rozmów telefonicznych: \"Rozmowy.XR6\" (same rekordy)\n"
    "albo, z --recordings, \"Rozmowy.XA6\" (rekordy rozmów rodzaju 0 i 1, każdy\n"
    "z nagraniem numeru), w bieżącym katalogu, w --dir albo pod nazwą z --output.\n"
    "Ziarno losowania trafia na standardowe wyjście błędów na początku przebiegu.\n";
inline constexpr const char* kFooter =
    "Kod wyjścia: 0 plik gotowy, 1 nie można utworzyć lub zapisać pliku,\n"
    "2 błędne wywołanie, 141 czytelnik standardowego wyjścia odszedł (strumień\n"
    "urwany), 128 + numer sygnału przerwano (SIGINT 130, SIGTERM 143, SIGHUP 129,\n"
    "SIGQUIT 131). Plik przerwanego lub nieudanego przebiegu nie powstaje: pod jego\n"
    "nazwą zostaje to, co było tam wcześniej.\n";

inline constexpr const char* kCountHelp = "liczba rozmów, od 1 do 1000000000 (domyślnie 100)";
inline constexpr const char* kRecordingsHelp = "plik z nagraniami \"Rozmowy.XA6\"";
inline constexpr const char* kDirectoryHelp = "katalog pliku o domyślnej nazwie (domyślnie bieżący)";
inline constexpr const char* kOutputHelp =
    "zapisz plik pod tą nazwą; '-' to standardowe wyjście\n"
    "(potok, FIFO albo plik, nigdy terminal)";
inline constexpr const char* kSeedHelp =
    "ziarno losowania, od 0 do 4294967295 (domyślnie z zegara);\n"
    "to samo ziarno i ta sama liczba rozmów dają ten sam plik";
inline constexpr const char* kPartHelp =
    "tylko część K z N pliku (wymaga --seed); części 1..N\n"
    "połączone po kolei dają cały plik";
inline constexpr const char* kQuietHelp = "bez paska postępu i komunikatów, poza błędami\ni ziarnem wziętym z zegara";
inline constexpr const char* kHelpHelp = "ten opis";
inline constexpr const char* kVersionHelp = "wersja programu";

// Refused command lines: one line each, after "kolvento-cli: ".
inline constexpr const char* kBadCount = "nieprawidłowa liczba rozmów '%s': dozwolone od 1 do 1000000000";
inline constexpr const char* kBadSeed = "nieprawidłowe ziarno '%s': dozwolone od 0 do 4294967295";
inline constexpr const char* kBadPart = "nieprawidłowa część '%s': dozwolone K/N, gdzie 1 ≤ K ≤ N ≤ 4294967295";
inline constexpr const char* kPartWithoutSeed = "--part wymaga --seed: wszystkie części muszą losować z jednego ziarna";
inline constexpr const char* kEmptyDirectory = "pusta nazwa katalogu w --dir";
inline constexpr const char* kEmptyOutput = "pusta nazwa pliku w --output";
inline constexpr const char* kOutputAndDirectory = "--output i --dir wykluczają się: --dir dotyczy domyślnej nazwy";
inline constexpr const char* kOutputIsATerminal =
    "standardowe wyjście to terminal: -o - wymaga potoku albo przekierowania do pliku";

// During and after a run.
inline constexpr const char* kSeedLine = "Ziarno: %u\n";
// The run's message, then the system's words for the cause.
inline constexpr const char* kFailure = "%s (%s)";
inline constexpr const char* kProgressRate = "%lld rozmów/s";
inline constexpr const char* kProgressLeft = "zostało %s";
inline constexpr const char* kStopped = "przerwano, plik %s nie został zapisany";
inline constexpr const char* kStoppedStream = "przerwano, strumień na standardowym wyjściu jest niepełny";
inline constexpr const char* kVersion = "kolvento-cli %s\n";

// One of the formats above with its values filled in.
template <typename... Values>
std::string Fill(const char* format, Values... values) {
  const int size = std::snprintf(nullptr, 0, format, values...);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values...);
  return text;
}

}  // namespace kolvento::cli::texts
