#!/usr/bin/env bash
# The Windows programs under Wine timed beside the Linux programs on the same
# machine, as whole processes from start to end: 1,000,000 plain calls to
# the null device (NUL; /dev/null), a file of 10,000 calls with recordings,
# and the validation of a file of 1,000,000 calls (the same file for both).
# This is no test and judges nothing: it prints the figures and the ratios
# (Windows under Wine / Linux native), for the README.
#
#   windows_process_bench.sh LINUX_BUILD WINDOWS_BUILD [RUNS]    (11 runs unless given)
#
# WINDOWS_BUILD is a build with cmake/mingw-w64-x86_64.cmake whose tests have
# run once (they make its Wine prefix, WINDOWS_BUILD/wine-prefix). A wine
# server is kept running for the runs, as the tests keep one, so that each
# process starts in tens of milliseconds; it is stopped at the end. The files
# are made in bench-output/windows-process/ under the current directory.
# Each pair runs in turn, A B A B ..., so that a machine whose speed drifts
# moves both; each figure is the median of the runs, and the ratio is the
# median of the pairs' ratios.
set -euo pipefail
bench_dir=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C LANGUAGE=
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
runs=${3:-11}
for program in "$linux/kolvento-cli" "$linux/kolvento-inspect" "$windows/kolvento-cli.exe" \
  "$windows/kolvento-inspect.exe"; do
  [[ -f $program ]] || {
    echo "no $program: build it first" >&2
    exit 1
  }
done
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
export WINEPREFIX=$windows/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
[[ -f $WINEPREFIX/system.reg ]] || {
  echo "no Wine prefix in $WINEPREFIX: run the Windows build's tests once" >&2
  exit 1
}
"$wineserver" -p </dev/null >/dev/null 2>&1 || true
trap '"$wineserver" -k 2>/dev/null || true' EXIT

# As command lines, each word quoted as the shell reads it back.
cli=$(printf '%q' "$linux/kolvento-cli")
inspect=$(printf '%q' "$linux/kolvento-inspect")
cli_exe="$(printf '%q' "$wine") $(printf '%q' "$windows/kolvento-cli.exe")"
inspect_exe="$(printf '%q' "$wine") $(printf '%q' "$windows/kolvento-inspect.exe")"

mkdir -p bench-output/windows-process
cd bench-output/windows-process
echo "Making the file of 1000000 plain calls (512 MB) to validate"
eval "$cli" --quiet --seed 1 --count 1000000 -o plain.XR6
# Wine's services start with the server's first program, not a timed one.
"$wine" cmd /c exit </dev/null >/dev/null 2>&1

# shellcheck source=process_timing.sh
source "$bench_dir/process_timing.sh"

# pair NAME A B: times A (Windows under Wine) against B (Linux), RUNS times
# each, in turn.
pair() {
  local name=$1 a=$2 b=$3 i timing a_wall a_user a_sys b_wall b_user b_sys
  time_once "$a" >/dev/null
  time_once "$b" >/dev/null
  : >a.txt
  : >b.txt
  : >ratio.txt
  for ((i = 0; i < runs; i++)); do
    timing=$(time_once "$a")
    read -r a_wall a_user a_sys <<<"$timing"
    timing=$(time_once "$b")
    read -r b_wall b_user b_sys <<<"$timing"
    echo "$a_wall $a_user $a_sys" >>a.txt
    echo "$b_wall $b_user $b_sys" >>b.txt
    awk -v a="$a_wall" -v b="$b_wall" 'BEGIN { if (b > 0) print a / b }' >>ratio.txt
  done
  echo
  echo "$name ($runs runs each, medians)"
  printf '  %-8s %8s %8s %8s   %s\n' "" wall user system command
  local column file command
  for column in a b; do
    file=$column.txt
    [[ $column == a ]] && command=$a || command=$b
    printf '  %-8s %7.3fs %7.3fs %7.3fs   %s\n' "$column" "$(cut -d' ' -f1 "$file" | median)" \
      "$(cut -d' ' -f2 "$file" | median)" "$(cut -d' ' -f3 "$file" | median)" "$command"
  done
  printf '  Windows under Wine / Linux, wall: %.2f (median of the pairs; from %.2f to %.2f)\n' \
    "$(median <ratio.txt)" "$(sort -g ratio.txt | sed -n 1p)" "$(sort -g ratio.txt | sed -n '$p')"
}

pair "1000000 plain calls to the null device" \
  "$cli_exe --quiet --seed 1 --count 1000000 -o NUL" "$cli --quiet --seed 1 --count 1000000 -o /dev/null"
pair "A file of 10000 calls with recordings" \
  "$cli_exe --quiet --seed 1 --count 10000 --recordings -o recordings-windows.XA6" \
  "$cli --quiet --seed 1 --count 10000 --recordings -o recordings-linux.XA6"
pair "Validation of 1000000 plain calls" "$inspect_exe --quiet plain.XR6" "$inspect --quiet plain.XR6"
