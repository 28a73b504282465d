# What the whole-process benchmarks share, sourced by them: one timed run of
# a command line, and the median of the times.
# time_once COMMAND: runs the command line COMMAND once, its output thrown
# away, and prints its wall, user and system seconds; fails, saying why, when
# the command fails.
time_once() {
  local TIMEFORMAT='%3R %3U %3S' timing
  if ! timing=$({ time eval "$1" >/dev/null 2>error.txt; } 2>&1); then
    echo "FAIL $1: $(cat error.txt)" >&2
    exit 1
  fi
  echo "$timing"
}

# median: the middle of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
