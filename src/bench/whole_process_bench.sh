#!/usr/bin/env bash
# The tools timed as whole processes, as a user runs them: from the start of
# the process to its end, start-up included, each beside a plain program that
# reads or writes the same bytes (cat, cp). The in-process benchmarks
# (kolvento-bench) reuse warm buffers and leave out what only a process pays:
# its start, the first touch of its memory, the kernel's copy into a buffer
# that is new each run. This is no test and judges nothing: it prints the
# figures, for the README's table.
#
#   whole_process_bench.sh BUILD_DIR [RUNS]    (11 runs unless given)
#
# The files are made in bench-output/whole-process/ under the current
# directory and read from the page cache (a run before the timed ones puts
# them there). Each pair runs in turn, A B A B ..., so that a machine whose
# speed drifts moves both; each figure is the median of the runs, and the
# ratio is the median of the pairs' ratios. Wall time is what a user waits;
# user and system time are the processes' own (bash's time); the peak is the
# largest resident size of one run (/usr/bin/time, Debian's package time).
set -euo pipefail
bench_dir=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C
build=$(cd "$1" && pwd)
runs=${2:-11}
for program in kolvento-cli kolvento-inspect; do
  [[ -x $build/$program ]] || {
    echo "no $build/$program: build it first" >&2
    exit 1
  }
done
# As command lines, each word quoted as the shell reads it back.
built=$(printf '%q' "$build")
cli=$built/kolvento-cli
inspect=$built/kolvento-inspect
[[ -x /usr/bin/time ]] || {
  echo "/usr/bin/time is missing (Debian package time)" >&2
  exit 1
}
mkdir -p bench-output/whole-process
cd bench-output/whole-process

echo "Making the files: 1000000 plain calls (512 MB), 10000 calls with recordings"
eval "$cli" --quiet --seed 1 --count 1000000 -o plain.XR6
eval "$cli" --quiet --seed 1 --count 10000 --recordings -o recordings.XA6

# shellcheck source=process_timing.sh
source "$bench_dir/process_timing.sh"

# peak_mib COMMAND: the largest resident size of one run, in MiB.
peak_mib() {
  /usr/bin/time -f %M -o peak.txt bash -c "exec $1" >/dev/null 2>&1
  awk '{ printf "%.1f", $1 / 1024 }' peak.txt
}

# pair NAME A B: times A against B, RUNS times each, in turn.
pair() {
  local name=$1 a=$2 b=$3 i
  time_once "$a" >/dev/null
  time_once "$b" >/dev/null
  : >a.txt
  : >b.txt
  : >ratio.txt
  local a_wall a_user a_sys b_wall b_user b_sys timing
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
  printf '  %-8s %8s %8s %8s %9s   %s\n' "" wall user system "peak" command
  local column
  for column in a b; do
    local file=$column.txt command
    [[ $column == a ]] && command=$a || command=$b
    printf '  %-8s %7.3fs %7.3fs %7.3fs %6s MiB   %s\n' "$column" \
      "$(cut -d' ' -f1 "$file" | median)" "$(cut -d' ' -f2 "$file" | median)" \
      "$(cut -d' ' -f3 "$file" | median)" "$(peak_mib "$command")" "${command//"$built/"/}"
  done
  printf '  a / b, wall: %.2f (median of the pairs; from %.2f to %.2f)\n' "$(median <ratio.txt)" \
    "$(sort -g ratio.txt | sed -n 1p)" "$(sort -g ratio.txt | sed -n '$p')"
}

pair "Validation of 1000000 plain calls" \
  "$inspect --quiet plain.XR6" "cat plain.XR6"
pair "Validation of 10000 calls with recordings" \
  "$inspect --quiet recordings.XA6" "cat recordings.XA6"
pair "The report of 1000000 plain calls, against their validation" \
  "$inspect --quiet --report report.html plain.XR6" "$inspect --quiet plain.XR6"
pair "Generation of 1000000 plain calls, against a copy of the same bytes" \
  "$cli --quiet --seed 1 --count 1000000 -o generated.XR6" "cp plain.XR6 copy.XR6"
