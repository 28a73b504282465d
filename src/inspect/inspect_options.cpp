#include "inspect/inspect_options.h"

#include "options/command_line.h"

namespace kolvento {
namespace {

// What the command line gave, before the checks that look at it as a whole.
struct GivenOptions {
  InspectOptions options;
  bool csv = false;
  bool json = false;
};

// A file or directory name: any text but an empty one.
CommandLine::ValueReader StoreName(const char* option, std::optional<std::string>& target) {
  return [option, &target](std::string_view value) {
    if (value.empty()) return "pusta nazwa w " + std::string(option);
    target = std::string(value);
    return std::string();
  };
}

void AddOptions(CommandLine& line, GivenOptions& given) {
  InspectOptions& options = given.options;
  line.AddOperands("PLIK", [&](std::string_view file) { options.files.emplace_back(file); });
  line.AddFlag("--csv", "eksport rekordów w CSV (wiersz nagłówka, wiersz na rozmowę)", [&] { given.csv = true; });
  line.AddFlag("--json", "eksport w JSON Lines (obiekt na rozmowę)", [&] { given.json = true; });
  line.AddValue("-o,--output", "PLIK",
                "eksport do pliku zamiast na standardowe wyjście ('-');\n"
                "plik powstaje tylko wtedy, gdy wszystko jest poprawne;\n"
                "potok i urządzenie są zapisywane wprost",
                StoreName("--output", options.output));
  line.AddValue("--extract-wav", "KATALOG",
                "zapisuje każde nagranie jako osobny plik .wav\n"
                "(numer wpisu i numer telefonu w nazwie), a obok\n"
                "manifest.jsonl (tekst i czasy słów) i alignment.ctm",
                StoreName("--extract-wav", options.wav_directory));
  line.AddFlag("--pcm", "nagrania z --extract-wav jako 16-bitowe PCM zamiast A-law", [&] { options.pcm = true; });
  line.AddValue("--verdict", "json",
                "werdykt każdego pliku jako obiekt JSON na standardowym wyjściu\n"
                "(poprawny czy nie, reguła, wpis, bajt, komunikat) zamiast podsumowania",
                [&](std::string_view value) {
                  if (value != "json") return "nieznany format werdyktu '" + std::string(value) + "': dozwolony json";
                  options.verdict_json = true;
                  return std::string();
                });
  line.AddFlag("-q,--quiet", "bez podsumowania; tylko błędy i ostrzeżenia", [&] { options.quiet = true; });
  line.AddFlag("-h,--help", "ten opis", [&] { options.show_help = true; });
  line.AddFlag("-V,--version", "wersja programu", [&] { options.show_version = true; });
}

CommandLineHelp Help() {
  return {.usage = "kolvento-inspect [OPCJE] PLIK...",
          .description =
              "Sprawdza pliki rozmów \"Rozmowy.XR6\" (same rekordy) i \"Rozmowy.XA6\"\n"
              "(rekordy z nagraniami): rozpoznaje format po zawartości, sprawdza każdy\n"
              "bajt i wypisuje podsumowanie albo pierwszy błąd (wpis, bajt, reguła).\n"
              "PLIK '-' to standardowe wejście.\n",
          .footer =
              "Kod wyjścia: 0 pliki poprawne, 1 plik niepoprawny, nieczytelny albo nie\n"
              "można zapisać wyniku, 2 błędne wywołanie (także --output, które jest jednym\n"
              "z plików wejściowych), 128 + numer sygnału przerwano (SIGINT 130).\n"};
}

ParsedInspectOptions Fail(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

ParsedInspectOptions ParseInspectOptions(std::span<const std::string_view> args) {
  GivenOptions given;
  CommandLine line(Help());
  AddOptions(line, given);
  if (std::optional<std::string> error = line.Parse(args)) return Fail(std::move(*error));

  InspectOptions& options = given.options;
  if (given.csv && given.json) return Fail("opcje --csv i --json wykluczają się");
  if (given.csv) options.export_format = ExportFormat::kCsv;
  if (given.json) options.export_format = ExportFormat::kJsonLines;
  if (options.show_help || options.show_version) return {options, {}};
  if (options.files.empty()) return Fail("nie podano pliku do sprawdzenia (zobacz --help)");
  if (options.output && !options.export_format) return Fail("opcja --output wymaga --csv albo --json");
  if (options.pcm && !options.wav_directory) return Fail("opcja --pcm wymaga --extract-wav");
  if (options.verdict_json && options.export_format && !options.output) {
    return Fail("werdykt JSON i eksport nie zmieszczą się razem na standardowym wyjściu: podaj --output");
  }
  if (options.wav_directory && options.files.size() > 1) {
    return Fail("opcja --extract-wav przyjmuje tylko jeden plik rozmów");
  }
  int from_standard_input = 0;
  for (const std::string& file : options.files) from_standard_input += file == "-";
  if (from_standard_input > 1) return Fail("standardowe wejście ('-') można podać tylko raz");
  return {options, {}};
}

std::string InspectHelpText() {
  GivenOptions unused;
  CommandLine line(Help());
  AddOptions(line, unused);
  return line.Help();
}

}  // namespace kolvento
