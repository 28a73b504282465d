#!/usr/bin/env bash
# The terminal tools speak one language per message: English under LC_ALL=C,
# Polish under a Polish locale (built here with localedef into a private
# LOCPATH, so no root is needed). For each row of a table of failures (and a
# few successes), the tools run under both locales; what they print must hold
# the row's words in that language and nothing of the other one, the system's
# reasons (strerror) and the numbers (a decimal comma in Polish) included.
# Usage: language_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
cli=$build/kolvento-cli
inspect=$build/kolvento-inspect
damage=$build/kolvento-damage
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/locales"
if ! localedef -i pl_PL -f UTF-8 "$work/locales/pl_PL.UTF-8" 2>"$work/localedef.err"; then
  # localedef warns on some systems and still writes the locale.
  [[ -d $work/locales/pl_PL.UTF-8 ]] || {
    cat "$work/localedef.err" >&2
    echo "localedef could not make pl_PL.UTF-8 (Debian: locales)" >&2
    exit 1
  }
fi

cd "$work" || exit 1
"$cli" --quiet --seed 7 --count 5 --recordings --dir . >/dev/null 2>&1 || { echo "no file to inspect" >&2; exit 1; }
head -c 700 Rozmowy.XA6 >cut.XA6
printf 'not a directory' >plain-file

# Words that give a message away as Polish or as English. Option names
# (--recordings), file names and the fields' own names are not words here.
polish='ą|ć|ę|ł|ń|ó|ś|ź|ż|Ą|Ć|Ę|Ł|Ń|Ó|Ś|Ź|Ż|\bnie\b|\bplik|\bbłąd|\bopcj|\bwpis\b|\bbajt|\bbrak|\bzobacz\b|\buwaga\b|\bnagra'
english='\bcannot\b|\berror\b|\boption|\bfile\b|\bfiles\b|\bthe\b|\bNo such\b|\bNot a\b|\bUsage\b|\bvalid\b|\binvalid\b|\bentry\b|\bentries\b|\bbyte\b|\bwarning\b|\brecordings\b|\bneeds\b|\bsee\b|\bgenerated\b|\bseed\b'

failures=0
# row NAME ENGLISH_WORDS POLISH_WORDS -- COMMAND...
row() {
  local name=$1 english_words=$2 polish_words=$3
  shift 4
  local language output words other
  for language in C pl; do
    if [[ $language == C ]]; then
      output=$(env -u LANGUAGE -u LC_MESSAGES LC_ALL=C "$@" 2>&1)
      words=$english_words
      other=$polish
    else
      output=$(env -u LANGUAGE -u LC_MESSAGES LOCPATH="$work/locales" LC_ALL=pl_PL.UTF-8 "$@" 2>&1)
      words=$polish_words
      other=$english
    fi
    # What is not a word of either language: options, names of files and fields.
    local words_only
    words_only=$(sed -E 's/--?[a-z][a-z0-9-]*//g; s/\b[a-z0-9]+(-[a-z0-9]+)+\b//g; s/[A-Za-z0-9_.]+\.(XR6|XA6|csv|jsonl|ctm)//g; s/plain-file[^ :]*//g;
      s/\b(number|kind|recording_length|Rozmowy)\b//g' <<<"$output")
    if ! grep -qF -- "$words" <<<"$output"; then
      echo "FAIL: $name ($language): \"$words\" is missing from:" >&2
      echo "$output" >&2
      failures=$((failures + 1))
    elif grep -qP -- "$other" <<<"$words_only"; then
      echo "FAIL: $name ($language): words of the other language in:" >&2
      echo "$output" >&2
      grep -oP -- "$other" <<<"$words_only" | sort -u | sed 's/^/  /' >&2
      failures=$((failures + 1))
    else
      echo "ok: $name ($language): $(head -1 <<<"$output")"
    fi
  done
}

row "inspector: unknown option" "unknown option '--bogus'" "nieznana opcja '--bogus'" -- "$inspect" --bogus
row "inspector: two export formats" "exclude each other" "wykluczają się" -- "$inspect" --csv --json x.XR6
row "inspector: a file that is not there, in the system's words" \
  "cannot read the file: cannot open gone.XR6: No such file or directory" \
  "nie można odczytać pliku: nie można otworzyć gone.XR6: Nie ma takiego pliku ani katalogu" -- "$inspect" gone.XR6
row "inspector: a file cut short" "the file ends inside a recording" "plik kończy się w środku nagrania" -- \
  "$inspect" cut.XA6
row "inspector: an export that cannot be created" "cannot create the export file" \
  "nie można utworzyć pliku eksportu" -- "$inspect" --csv -o plain-file/out.csv Rozmowy.XA6
row "inspector: the summary, seconds with the locale's decimal mark" " s in all, the longest " \
  " s, najdłuższe " -- "$inspect" Rozmowy.XA6
row "inspector: --help, CLI11's frame included" "Usage: kolvento-inspect [OPTIONS] FILE..." \
  "Użycie: kolvento-inspect [OPCJE] PLIK..." -- "$inspect" --help

# Counts in the plural forms of each language: Polish has three.
printf '[kinds]\nweights = [1, 1, 0, 0]\n[time]\nfrom = 2024-01-01\nto = 2024-12-31\n' >plural.toml
"$cli" --quiet --scenario plural.toml --seed 3 --count 2000 -o plural.XR6 >/dev/null 2>&1 ||
  { echo "no file of the scenario" >&2; exit 1; }
row "inspector: one degree of freedom" ", 1 degree of freedom)" ", 1 stopień swobody)" -- \
  "$inspect" --scenario plural.toml plural.XR6
row "inspector: 23 degrees of freedom" ", 23 degrees of freedom)" ", 23 stopnie swobody)" -- \
  "$inspect" --scenario plural.toml plural.XR6
row "inspector: 6 degrees of freedom" ", 6 degrees of freedom)" ", 6 stopni swobody)" -- \
  "$inspect" --scenario plural.toml plural.XR6

row "cli: a count out of range" "invalid count of calls '0'" "nieprawidłowa liczba rozmów '0'" -- "$cli" --count 0
row "cli: unknown option" "unknown option '--bogus'" "nieznana opcja '--bogus'" -- "$cli" --bogus
row "cli: a slip of an option, with the option meant" "unknown option '--cont' (did you mean --count?)" \
  "nieznana opcja '--cont' (czy chodziło o --count?)" -- "$cli" --cont 5
row "cli: a value option at the end" "option --seed needs a value" "opcja --seed wymaga wartości" -- "$cli" --seed
row "cli: a file that cannot be created, in the system's words" "Cannot create the file." \
  "Nie można utworzyć pliku." -- "$cli" --count 3 --dir plain-file
row "cli: the system's reason" "Not a directory" "Nie jest katalogiem" -- "$cli" --count 3 --dir plain-file
row "cli: a file written" "File generated." "Plik wygenerowany." -- "$cli" --count 3 --seed 1
row "cli: the seed line, its label in the language and its number as it is" "Seed: 1" "Ziarno: 1" -- \
  "$cli" --count 3 --seed 1
row "cli: a part without a seed" "every part must draw from one seed" \
  "wszystkie części muszą losować z jednego ziarna" -- "$cli" --part 1/2
row "cli: --help, CLI11's frame included" "Usage: kolvento-cli [OPTIONS]" "Użycie: kolvento-cli [OPCJE]" -- "$cli" --help

row "damage: an unknown rule" "unknown rule 'bogus'" "nieznana reguła 'bogus'" -- \
  "$damage" --seed 1 --count 3 --rule bogus
row "damage: a rule of the other format" "cannot be broken in a file without recordings" \
  "nie da się złamać w pliku bez nagrań" -- "$damage" --seed 1 --count 3 --rule recording-samples
row "damage: a count out of range, the cli's range" "invalid count of calls '1000000001': allowed 1 to 1000000000" \
  "nieprawidłowa liczba rozmów '1000000001': dozwolone od 1 do 1000000000" -- \
  "$damage" --seed 1 --count 1000000001 --all x
row "damage: the rules" "the file ends inside a recording" "plik kończy się w środku nagrania" -- "$damage" --list-rules
row "damage: --help" "Usage: kolvento-damage" "Użycie: kolvento-damage" -- "$damage" --help

if [[ -x $build/kolvento ]]; then
  row "window program without a display: its one line" "no display to open the window on" \
    "nie ma ekranu, na którym można otworzyć okno" -- env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$build/kolvento"
fi

# Numbers in messages follow the locale: the summary's seconds.
summary_c=$(env -u LANGUAGE LC_ALL=C "$inspect" Rozmowy.XA6 | grep -E '[0-9]\.[0-9]{3} s')
summary_pl=$(env -u LANGUAGE LOCPATH="$work/locales" LC_ALL=pl_PL.UTF-8 "$inspect" Rozmowy.XA6 | grep -E '[0-9],[0-9]{3} s')
if [[ -z $summary_c || -z $summary_pl ]]; then
  echo "FAIL: the summary's seconds: C '$summary_c', Polish '$summary_pl'" >&2
  failures=$((failures + 1))
fi
# Numbers written for machines do not: the export is the same in both.
if ! cmp -s <(LC_ALL=C "$inspect" --json Rozmowy.XA6 2>/dev/null) \
  <(LOCPATH="$work/locales" LC_ALL=pl_PL.UTF-8 "$inspect" --json Rozmowy.XA6 2>/dev/null); then
  echo "FAIL: the JSON export differs with the locale" >&2
  failures=$((failures + 1))
fi

[[ $failures -eq 0 ]] && echo "all rows whole in one language" && exit 0
echo "$failures failures" >&2
exit 1
