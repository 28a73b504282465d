#pragma once

#include <string>
#include <string_view>

// What kolvento-damage says to the user, in Polish like the rest of the
// program, all in this one place.
namespace kolvento::texts {

inline constexpr const char* kUsage =
    "kolvento-damage (--from PLIK | --seed S --count N [--recordings])\n"
    "                (--rule REGUŁA [--entry K | --entry-seed S] [-o PLIK] | --all KATALOG [--entry-seed S])\n"
    "       kolvento-damage --list-rules";
inline constexpr const char* kDescription =
    "Robi uszkodzone kopie poprawnego pliku rozmów, do testów programów, które\n"
    "je wczytują: kopię łamiącą jedną regułę formatu w jednym wpisie (--rule)\n"
    "albo cały zestaw (--all), z manifestem JSON, który mówi, co zmieniono i co\n"
    "poprawny czytelnik musi o pliku orzec (regułę, wpis i bajt).\n";
inline constexpr const char* kFooter =
    "Kod wyjścia: 0 gotowe, 1 źródło niepoprawne lub nieczytelne albo nie można\n"
    "zapisać wyniku (nic nie zostaje), 2 błędne wywołanie lub niewykonalne\n"
    "uszkodzenie.\n";

inline constexpr const char* kFromHelp = "plik źródłowy (\"Rozmowy.XR6\" albo \"Rozmowy.XA6\"), czytany strumieniowo";
inline constexpr const char* kSeedHelp = "źródło generowane jak przez kolvento-cli: ziarno, od 0 do 4294967295";
inline constexpr const char* kCountHelp = "liczba rozmów źródła generowanego, od 1 do 10000";
inline constexpr const char* kRecordingsHelp = "źródło generowane z nagraniami (\"Rozmowy.XA6\")";
inline constexpr const char* kRuleHelp = "reguła do złamania (zobacz --list-rules)";
inline constexpr const char* kEntryHelp = "wpis, w którym łamie się regułę, od 1";
inline constexpr const char* kEntrySeedHelp = "ziarno losowania wpisów, gdy nie podano --entry (domyślnie 0)";
inline constexpr const char* kOutputHelp =
    "plik wynikowy (domyślnie REGUŁA.XR6 albo .XA6 w bieżącym katalogu);\n"
    "manifest obok, w PLIK.json";
inline constexpr const char* kAllHelp =
    "zestaw: plik na każdą regułę formatu źródła, uszkodzenia spotykane\n"
    "w praktyce i poprawne pliki brzegowe, z manifestem KATALOG/corpus.jsonl";
inline constexpr const char* kListRulesHelp = "wypisuje reguły: identyfikator, formaty, wpisy, opis";
inline constexpr const char* kHelpHelp = "ten opis";
inline constexpr const char* kVersionHelp = "wersja programu";

inline std::string BadSeed(std::string_view value) {
  return "nieprawidłowe ziarno '" + std::string(value) + "': dozwolone od 0 do 4294967295";
}
inline std::string BadCount(std::string_view value) {
  return "nieprawidłowa liczba rozmów '" + std::string(value) + "': dozwolone od 1 do 10000";
}
inline std::string BadEntry(std::string_view value) {
  return "nieprawidłowy wpis '" + std::string(value) + "': wpisy liczy się od 1";
}
inline std::string UnknownRule(std::string_view id) {
  return "nieznana reguła '" + std::string(id) + "' (zobacz --list-rules)";
}
inline std::string EmptyName(std::string_view option) { return "pusta nazwa w " + std::string(option); }
inline constexpr const char* kNothingToDo = "podaj --rule, --all albo --list-rules (zobacz --help)";
inline constexpr const char* kRuleAndAll = "opcje --rule i --all wykluczają się";
inline constexpr const char* kNoSource = "podaj źródło: --from PLIK albo --seed S --count N";
inline constexpr const char* kTwoSources = "opcja --from wyklucza --seed, --count i --recordings";
inline constexpr const char* kSeedWithoutCount = "źródło generowane wymaga --seed i --count";
inline constexpr const char* kEntryAndEntrySeed = "opcje --entry i --entry-seed wykluczają się";
inline constexpr const char* kEntryWithoutRule = "opcja --entry dotyczy tylko --rule";
inline constexpr const char* kOutputWithoutRule = "opcja --output dotyczy tylko --rule";

inline std::string FormatName(bool plain) { return plain ? "pliku bez nagrań" : "pliku z nagraniami"; }
inline std::string RuleNotForFormat(std::string_view rule, bool plain) {
  return "reguły " + std::string(rule) + " nie da się złamać w " + FormatName(plain) + " (zobacz --list-rules)";
}
inline std::string RuleNotAtEntry(std::string_view rule, std::uint64_t entry, std::uint64_t first) {
  return "reguły " + std::string(rule) + " nie da się złamać we wpisie " + std::to_string(entry) +
         ": przyjmuje wpisy od " + std::to_string(first) +
         " (zmiana pierwszego rekordu zmieniłaby rozpoznany format pliku)";
}
inline std::string EntryBeyondFile(std::uint64_t entry, std::uint64_t entries) {
  return "wpisu " + std::to_string(entry) + " nie ma w pliku: źródło ma wpisów: " + std::to_string(entries);
}
inline std::string NoEntryForRule(std::string_view rule, std::uint64_t entries) {
  return "reguła " + std::string(rule) + " nie przyjmuje żadnego wpisu źródła o " + std::to_string(entries) +
         " wpisach";
}
inline constexpr const char* kEmptySourceForCorpus = "źródło nie ma wpisów: nie ma czego uszkodzić";
inline std::string RuleLeftOut(std::string_view rule) {
  return "uwaga: pominięto regułę " + std::string(rule) + ": źródło ma za mało wpisów";
}
inline constexpr const char* kSameFile = "plik wynikowy to plik źródłowy; podaj inną nazwę";
inline constexpr const char* kCannotRead = "nie można odczytać pliku: ";
inline constexpr const char* kCannotCreate = "nie można utworzyć pliku: ";
inline constexpr const char* kCannotCreateDirectory = "nie można utworzyć katalogu: ";
inline constexpr const char* kCannotWrite = "nie można zapisać wyniku: ";
inline constexpr const char* kNothingLeft = "nic nie zostało zapisane";
inline constexpr const char* kError = ": błąd: ";
inline constexpr const char* kSourceInvalid = "źródło nie jest poprawnym plikiem rozmów";
inline constexpr const char* kGenerationAbandoned = "generowanie przerwane: nikt nie czyta pliku";
inline constexpr const char* kGenerationFailed = "generowanie nie powiodło się: ";

inline std::string Written(std::string_view path, std::string_view rule, std::uint64_t entry, std::uint64_t offset) {
  return std::string(path) + ": złamana reguła " + std::string(rule) + ", wpis " + std::to_string(entry) + ", bajt " +
         std::to_string(offset) + "\n";
}
inline std::string CorpusWritten(std::size_t files, std::string_view directory) {
  return "zapisano plików: " + std::to_string(files) + " w " + std::string(directory) + " (manifest corpus.jsonl)\n";
}

// --list-rules: which files and entries a rule is broken in.
inline std::string Formats(bool plain, bool with_recordings) {
  if (plain && with_recordings) return "XR6,XA6";
  return plain ? "XR6" : "XA6";
}
inline std::string Entries(std::uint64_t first) { return "wpisy od " + std::to_string(first); }

}  // namespace kolvento::texts
