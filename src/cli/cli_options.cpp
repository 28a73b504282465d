#include "cli/cli_options.h"

#include <charconv>

#include "platform/command_line.h"

namespace kolvento::cli {
namespace {

// A whole decimal number with no sign, spaces or suffix, within [low, high].
std::optional<std::uint64_t> ParseBounded(std::string_view text, std::uint64_t low, std::uint64_t high) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

ParsedOptions Fail(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string_view> args) {
  CliOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const CommandLineOption option = ReadOption(args, i, {"--count", "--dir", "--seed"});
    if (!option.error.empty()) return Fail(option.error);
    const std::string_view arg = option.name;
    const std::string_view value = option.value;

    if (arg == "--count") {
      const auto count = ParseBounded(value, kMinCount, kMaxCount);
      if (!count) return Fail("nieprawidłowa liczba rozmów '" + std::string(value) + "': dozwolone od 1 do 10000");
      options.settings.count = static_cast<int>(*count);
    } else if (arg == "--dir") {
      if (value.empty()) return Fail("pusta nazwa katalogu w --dir");
      options.settings.directory = std::string(value);
    } else if (arg == "--seed") {
      const auto seed = ParseBounded(value, 0, UINT32_MAX);
      if (!seed) return Fail("nieprawidłowe ziarno '" + std::string(value) + "': dozwolone od 0 do 4294967295");
      options.settings.seed = static_cast<std::uint32_t>(*seed);
    } else if (arg == "--recordings") {
      options.settings.mode = OutputMode::kWithRecordings;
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
  return {options, {}};
}

std::string HelpText() {
  return "Użycie: kolvento-cli [OPCJE]\n"
         "Generuje plik losowych rozmów telefonicznych w bieżącym katalogu:\n"
         "\"Rozmowy.XR6\" (same rekordy) albo, z --recordings, \"Rozmowy.XA6\"\n"
         "(rekordy rozmów rodzaju 0 i 1, każdy z nagraniem numeru).\n"
         "\n"
         "  --count N      liczba rozmów, od 1 do 10000 (domyślnie 100)\n"
         "  --recordings   plik z nagraniami \"Rozmowy.XA6\"\n"
         "  --dir KATALOG  katalog pliku (domyślnie bieżący)\n"
         "  --seed S       ziarno losowania, od 0 do 4294967295 (domyślnie z zegara);\n"
         "                 to samo ziarno i ta sama liczba rozmów dają ten sam plik\n"
         "  --quiet        bez paska postępu i komunikatów, poza błędami\n"
         "  --help         ten opis\n"
         "  --version      wersja programu\n"
         "\n"
         "Kod wyjścia: 0 plik gotowy, 1 nie można utworzyć lub zapisać pliku,\n"
         "2 błędne wywołanie, 130/143 przerwano (plik usunięty).\n";
}

}  // namespace kolvento::cli
