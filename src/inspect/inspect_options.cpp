#include "inspect/inspect_options.h"

#include "platform/command_line.h"

namespace kolvento {
namespace {

ParsedInspectOptions Fail(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

ParsedInspectOptions ParseInspectOptions(std::span<const std::string_view> args) {
  InspectOptions options;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      options.files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const CommandLineOption option = ReadOption(args, i, {"--output", "--extract-wav"});
    if (!option.error.empty()) return Fail(option.error);
    arg = option.name;
    const std::string_view value = option.value;
    if ((arg == "--output" || arg == "--extract-wav") && value.empty()) {
      return Fail("pusta nazwa w " + std::string(arg));
    }

    if (arg == "--csv" || arg == "--json") {
      const ExportFormat format = arg == "--csv" ? ExportFormat::kCsv : ExportFormat::kJsonLines;
      if (options.export_format && *options.export_format != format) {
        return Fail("opcje --csv i --json wykluczają się");
      }
      options.export_format = format;
    } else if (arg == "--output") {
      options.output = std::string(value);
    } else if (arg == "--extract-wav") {
      options.wav_directory = std::string(value);
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      options.show_help = true;
    } else if (arg == "--version") {
      options.show_version = true;
    } else {
      return Fail("nieznana opcja '" + std::string(arg) + "' (zobacz --help)");
    }
  }
  if (options.show_help || options.show_version) return {options, {}};
  if (options.files.empty()) return Fail("nie podano pliku do sprawdzenia (zobacz --help)");
  if (options.output && !options.export_format) return Fail("opcja --output wymaga --csv albo --json");
  if (options.wav_directory && options.files.size() > 1) {
    return Fail("opcja --extract-wav przyjmuje tylko jeden plik rozmów");
  }
  int from_standard_input = 0;
  for (const std::string& file : options.files) from_standard_input += file == "-";
  if (from_standard_input > 1) return Fail("standardowe wejście ('-') można podać tylko raz");
  return {options, {}};
}

std::string InspectHelpText() {
  return "Użycie: kolvento-inspect [OPCJE] PLIK...\n"
         "Sprawdza pliki rozmów \"Rozmowy.XR6\" (same rekordy) i \"Rozmowy.XA6\"\n"
         "(rekordy z nagraniami): rozpoznaje format po zawartości, sprawdza każdy\n"
         "bajt i wypisuje podsumowanie albo pierwszy błąd (wpis, bajt, reguła).\n"
         "PLIK '-' to standardowe wejście.\n"
         "\n"
         "  --csv                eksport rekordów w CSV (wiersz nagłówka, wiersz na rozmowę)\n"
         "  --json               eksport w JSON Lines (obiekt na rozmowę)\n"
         "  --output PLIK        eksport do pliku zamiast na standardowe wyjście;\n"
         "                       plik powstaje tylko wtedy, gdy wszystko jest poprawne\n"
         "  --extract-wav KATALOG  zapisuje każde nagranie jako osobny plik .wav\n"
         "                       (numer wpisu i numer telefonu w nazwie)\n"
         "  --quiet              bez podsumowania; tylko błędy i ostrzeżenia\n"
         "  --help               ten opis\n"
         "  --version            wersja programu\n"
         "\n"
         "Kod wyjścia: 0 pliki poprawne, 1 plik niepoprawny, nieczytelny albo nie\n"
         "można zapisać wyniku, 2 błędne wywołanie.\n";
}

}  // namespace kolvento
