#include "cli/cli_options.h"

#include "options/command_line.h"

namespace kolvento::cli {
namespace {

// kolvento-cli's options, each storing into `options`.
void AddOptions(CommandLine& line, CliOptions& options) {
  line.AddValue("--count", "N", "liczba rozmów, od 1 do 10000 (domyślnie 100)", [&](std::string_view value) {
    const auto count = ReadDecimal(value, kMinCount, kMaxCount);
    if (!count) return "nieprawidłowa liczba rozmów '" + std::string(value) + "': dozwolone od 1 do 10000";
    options.settings.count = static_cast<int>(*count);
    return std::string();
  });
  line.AddFlag("--recordings", "plik z nagraniami \"Rozmowy.XA6\"",
               [&] { options.settings.mode = OutputMode::kWithRecordings; });
  line.AddValue("--dir", "KATALOG", "katalog pliku (domyślnie bieżący)", [&](std::string_view value) {
    if (value.empty()) return std::string("pusta nazwa katalogu w --dir");
    options.settings.directory = std::string(value);
    return std::string();
  });
  line.AddValue("--seed", "S",
                "ziarno losowania, od 0 do 4294967295 (domyślnie z zegara);\n"
                "to samo ziarno i ta sama liczba rozmów dają ten sam plik",
                [&](std::string_view value) {
                  const auto seed = ReadDecimal(value, 0, UINT32_MAX);
                  if (!seed) return "nieprawidłowe ziarno '" + std::string(value) + "': dozwolone od 0 do 4294967295";
                  options.settings.seed = static_cast<std::uint32_t>(*seed);
                  return std::string();
                });
  line.AddFlag("-q,--quiet", "bez paska postępu i komunikatów, poza błędami", [&] { options.quiet = true; });
  line.AddFlag("-h,--help", "ten opis", [&] { options.show_help = true; });
  line.AddFlag("-V,--version", "wersja programu", [&] { options.show_version = true; });
}

CommandLineHelp Help() {
  return {.usage = "kolvento-cli [OPCJE]",
          .description =
              "Generuje plik losowych rozmów telefonicznych w bieżącym katalogu:\n"
              "\"Rozmowy.XR6\" (same rekordy) albo, z --recordings, \"Rozmowy.XA6\"\n"
              "(rekordy rozmów rodzaju 0 i 1, każdy z nagraniem numeru).\n",
          .footer =
              "Kod wyjścia: 0 plik gotowy, 1 nie można utworzyć lub zapisać pliku,\n"
              "2 błędne wywołanie, 128 + numer sygnału przerwano (SIGINT 130, SIGTERM 143,\n"
              "SIGHUP 129, SIGQUIT 131). Plik przerwanego lub nieudanego przebiegu nie\n"
              "powstaje: pod jego nazwą zostaje to, co było tam wcześniej.\n"};
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string_view> args) {
  CliOptions options;
  CommandLine line(Help());
  AddOptions(line, options);
  if (std::optional<std::string> error = line.Parse(args)) return {std::nullopt, std::move(*error)};
  return {options, {}};
}

std::string HelpText() {
  CliOptions unused;
  CommandLine line(Help());
  AddOptions(line, unused);
  return line.Help();
}

}  // namespace kolvento::cli
