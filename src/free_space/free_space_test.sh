#!/usr/bin/env bash
# A run that cannot fit in the free space of its file system is refused in
# one line, before anything is written, with the estimated size of what it
# would write: kolvento-cli's file, kolvento-damage's file or corpus, on a
# tmpfs of 1 MiB, mounted without root in a namespace of its own.
#
#   free_space_test.sh KOLVENTO_CLI KOLVENTO_DAMAGE
set -euo pipefail
cli=$1
damage=$2
if ! unshare --user --map-root-user --mount true 2>/dev/null; then
  echo "user and mount namespaces are not permitted here: the free-space refusal not checked"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
disk=$work/disk
mkdir "$disk"

# Each run's exit status, its words and what the disk then holds go outside
# the tmpfs, which goes with the namespace.
# shellcheck disable=SC2016
unshare --user --map-root-user --mount sh -c '
  cli=$1 damage=$2 disk=$3 work=$4
  mount -t tmpfs -o size=1m none "$disk" || exit 77
  step() {
    name=$1 program=$2
    shift 2
    LC_ALL=C.UTF-8 "$program" "$@" >"$work/$name.out" 2>"$work/$name.err"
    echo $? >"$work/$name.status"
    ls -A "$disk" >"$work/$name.listing"
  }
  step plain "$cli" --seed 7 -n 3000 --dir "$disk"
  step recordings "$cli" --seed 7 -n 100 --recordings --dir "$disk"
  step named "$cli" --seed 7 -n 3000 -o "$disk/calls.bin"
  step corpus "$damage" --seed 7 -n 3000 --all "$disk/corpus"
  step damaged "$damage" --seed 7 -n 3000 --rule kind-out-of-range -o "$disk/damaged.XR6"
  step fits "$cli" --seed 7 -n 1000 --dir "$disk" --quiet
  step corpus-fits "$damage" --seed 7 -n 10 --all "$disk/corpus"
' sh "$cli" "$damage" "$disk" "$work" || exit $?

failures=0
# expect NAME STATUS ERR LISTING
expect() {
  local name=$1 status=$2 err=$3 listing=$4
  local got_status got_err got_listing
  got_status=$(cat "$work/$name.status")
  got_err=$(cat "$work/$name.err")
  got_listing=$(paste -sd ' ' "$work/$name.listing")
  if [[ $got_status == "$status" && $got_err =~ ^$err$ && $got_listing == "$listing" && ! -s $work/$name.out ]]; then
    echo "ok   $name: exit $got_status, '$got_err', disk holds '$got_listing'"
  else
    echo "FAIL $name: exit $got_status (expected $status), '$got_err' (expected /$err/), disk holds '$got_listing'" \
      "(expected '$listing'), stdout '$(cat "$work/$name.out")'"
    failures=$((failures + 1))
  fi
}
expect plain 1 "kolvento-cli: the file does not fit: it needs about 1\\.5 MB, and $disk has 1\\.0 MB free" ""
expect recordings 1 "kolvento-cli: the file does not fit: it needs about [2-4]\\.[0-9] MB, and $disk has 1\\.0 MB free" ""
expect named 1 "kolvento-cli: the file does not fit: it needs about 1\\.5 MB, and $disk has 1\\.0 MB free" ""
expect corpus 1 "kolvento-damage: the files do not fit: they need about [0-9]+\\.[0-9] MB, and $disk has 1\\.0 MB free" ""
expect damaged 1 "kolvento-damage: the file does not fit: it needs about 1\\.5 MB, and $disk has 1\\.0 MB free" ""
expect fits 0 "" "Rozmowy.XR6"
# Beside the cli's file, in the half of the disk it leaves: a corpus of 10 calls.
if [[ $(cat "$work/corpus-fits.status") == 0 && $(paste -sd ' ' "$work/corpus-fits.listing") == "Rozmowy.XR6 corpus" ]]
then
  echo "ok   corpus-fits: $(cat "$work/corpus-fits.out")"
else
  echo "FAIL corpus-fits: exit $(cat "$work/corpus-fits.status"), '$(cat "$work/corpus-fits.err")'," \
    "disk holds '$(paste -sd ' ' "$work/corpus-fits.listing")'"
  failures=$((failures + 1))
fi
[[ $failures -eq 0 ]]
