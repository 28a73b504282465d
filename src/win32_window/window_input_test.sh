#!/usr/bin/env bash
# Drives the window as a person would, with real input through a private X
# server (Xvfb, xdotool) under Wine, in a Wine prefix of its own in which Wine
# draws the captions (Decorated=N), as Windows does.
#
#   window_input_test.sh drive WINE WINESERVER WINDOW_DRIVE_EXE OUT_DIR
#     the window with a run that records what it was handed (window_drive.cpp):
#     typed counts, arrows and keys, the mode, "Start" by mouse and by Return,
#     clicks during a run, the error box; screenshots of the window and its
#     boxes at 96, 144 and 192 dpi, checked (window_shots.py) and kept in
#     OUT_DIR for a person to look at.
#   window_input_test.sh files WINE WINESERVER KOLVENTO_EXE OUT_DIR CLI_EXE
#     the program itself: the file a run from the window writes holds the
#     bytes kolvento-cli.exe writes for the seed the completion box shows.
#   window_input_test.sh speed WINE WINESERVER KOLVENTO_EXE OUT_DIR CLI_EXE
#     a benchmark, not a test: 10,000 calls with recordings from the window,
#     from the click on "Start" to the completion box, against the same run of
#     kolvento-cli.exe; prints the times (best of 3) and their ratio.
set -euo pipefail
mode=$1 wine=$2 wineserver=$3 program=$4 out=$5
cli=${6:-}
here=$(cd "$(dirname "$0")" && pwd)

for tool in xvfb-run xdotool xwd xwdtopnm pnmcut pnmtopng; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: install the Debian packages xvfb, xdotool, x11-apps and netpbm (./test does)" >&2
    exit 1
  fi
done

if [[ -z ${INSIDE_XVFB:-} ]]; then
  mkdir -p "$out"
  export INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
export LC_ALL=C LANGUAGE=
work=$out/work
rm -rf "$work" "$out"/*.png "$out"/*.ppm
mkdir -p "$work"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}
trap cleanup EXIT

# The prefix, made once, with Wine's own captions, at `dpi`.
use_dpi() {
  local dpi=$1
  if [[ ! -e $WINEPREFIX/system.reg ]]; then
    "$wine" wineboot --init >"$out/wineboot.log" 2>&1
  fi
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null
  "$wine" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$dpi" /f >/dev/null
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  # Every program from here on starts at the new DPI.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  DPI=$dpi
}

scaled() { echo $((($1 * DPI + 48) / 96)); }

# Waits for a visible window whose name matches $1 and prints its id.
wait_window() {
  local id
  for _ in $(seq 3000); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [[ -n $id ]]; then
      echo "$id"
      return
    fi
    sleep 0.02
  done
  echo "no window named '$1' appeared" >&2
  return 1
}

gone() { [[ -z $(xdotool search --onlyvisible --name "$1" 2>/dev/null || true) ]]; }

# Starts the program in $work and finds its window's client area from its
# frame: the client area is the design's 428 x 73 scaled, with the same border
# left, right and below, and the caption bar above.
start_window() {
  (cd "$work" && exec "$wine" "$program" >"$out/program.log" 2>"$out/program.err") &
  WINDOW=$(wait_window '^Kolvento$')
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  WX=$X WY=$Y
  local client_width client_height border
  client_width=$(scaled 428) client_height=$(scaled 73)
  border=$(((WIDTH - client_width) / 2))
  CX=$((WX + border)) CY=$((WY + HEIGHT - border - client_height))
  if ((border < 0 || CY <= WY)); then
    fail "window of $WIDTH x $HEIGHT at $DPI dpi cannot hold a client area of $client_width x $client_height"
  fi
}

# A click at design pixel (x, y) of the client area.
click() {
  xdotool mousemove $((CX + $(scaled "$1"))) $((CY + $(scaled "$2"))) click 1
  sleep 0.3
}

keys() {
  xdotool key --delay 60 "$@"
  sleep 0.3
}

type_text() {
  xdotool type --delay 60 "$1"
  sleep 0.3
}

# Replaces the text of Edit1 with $1, as a person does: click, end, erase, type.
type_count() {
  click 190 18
  keys End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  type_text "$1"
}

# A screenshot of the screen (NAME.ppm, for the checks) and of the window
# with the id $2, or the main window, with a margin (NAME.png).
shot() {
  local name=$1 X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "${2:-$WINDOW}")"
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmdepth 255 >"$out/$name.ppm"
  pnmcut -left $((X > 10 ? X - 10 : 0)) -top $((Y > 10 ? Y - 10 : 0)) -width $((WIDTH + 20)) \
    -height $((HEIGHT + 20)) <"$out/$name.ppm" | pnmtopng >"$out/$name.png"
}

check_shot() {
  if ! python3 "$here/window_shots.py" "$out/$1.ppm" "$DPI" "$CX" "$CY" "$WX" "$WY" "${@:2}"; then
    fail "screenshot $1 at $DPI dpi (see $out/$1.png)"
  fi
}

# The box that ended a run: its name must match $1. Closed with Return, its
# OK button having the focus. Prints the box's name.
close_box() {
  local box name
  box=$(wait_window "$1")
  name=$(xdotool getwindowname "$box")
  [[ -n ${2:-} ]] && sleep 0.5 && shot "$2" "$box"
  keys Return
  for _ in $(seq 100); do gone "$1" && break; sleep 0.1; done
  gone "$1" || fail "the box '$name' did not close on Return"
  echo "$name"
}

runs() { [[ -e $log ]] && wc -l <"$log" || echo 0; }

expect_run() {
  local what=$1 expected=$2 line
  line=$(sed -n "$(runs)p" "$log" 2>/dev/null || true)
  [[ $line == "$expected" ]] || fail "$what: the last run was handed '$line', expected '$expected'"
}

# One run of the recording window: started by the command "$@", released
# once it has begun, its completion box closed.
run_once() {
  local before
  before=$(runs)
  "$@"
  release_after "$before"
  close_box 'ziarno' >/dev/null
}

# The recording run waits after its first call until the release file
# exists: made once the run after the first $1 has begun.
release_after() {
  for _ in $(seq 300); do
    (($(runs) > $1)) && break
    sleep 0.1
  done
  (($(runs) > $1)) || fail "no run started"
  : >"$work/release"
}

drive() {
  # The recording run's lines, one per run, on its standard output.
  log=$out/program.log
  # Wine's drive Z: is the root of the file system.
  export KOLVENTO_DRIVE_RELEASE="Z:${work//\//\\}\\release"

  use_dpi 96
  start_window
  shot window-96-start
  check_shot window-96-start

  # The design's count with the mouse on "Start"; during the run the window
  # is disabled: a second click on "Start", a click on the box, typing and
  # the close button change nothing, and nothing of them acts once it ends.
  click 40 20
  for _ in $(seq 300); do (($(runs) >= 1)) && break; sleep 0.1; done
  expect_run "Start clicked at the start" "count=100 mode=plain directory=."
  click 40 20
  click 250 20
  click 190 18
  type_text 5
  xdotool mousemove $((WX + WIDTH - 8)) $((WY + 6)) click 1
  sleep 0.5
  shot window-96-during
  : >"$work/release"
  close_box 'ziarno 4242424242' box-96-done >/dev/null
  [[ $(runs) -eq 1 ]] || fail "clicks during a run started $(($(runs) - 1)) more run(s)"
  gone '^Kolvento$' && fail "the close button clicked during a run closed the window"
  run_once click 40 20
  expect_run "Start after a run with clicks during it" "count=100 mode=plain directory=."

  # Typed counts: within the range, past it, not a count.
  type_count 250
  run_once click 40 20
  expect_run "250 typed" "count=250 mode=plain directory=."
  type_count 99999
  run_once click 40 20
  expect_run "99999 typed" "count=10000 mode=plain directory=."
  type_count 0
  run_once click 40 20
  expect_run "0 typed after 10000" "count=10000 mode=plain directory=."
  type_count "1x2"
  run_once click 40 20
  expect_run "1x2 typed (the x refused)" "count=12 mode=plain directory=."

  # The up and down keys in Edit1, and the arrows, one step each, no wrap.
  type_count 9999
  keys Up Up
  run_once click 40 20
  expect_run "up key twice from 9999" "count=10000 mode=plain directory=."
  click 190 18
  keys Down
  run_once click 40 20
  expect_run "down key from 10000" "count=9999 mode=plain directory=."
  type_count 2
  click 217 12
  click 217 12
  click 217 25
  run_once click 40 20
  expect_run "up arrow twice and down once from 2" "count=3 mode=plain directory=."
  type_count 1
  click 217 25
  run_once click 40 20
  expect_run "down arrow at 1" "count=1 mode=plain directory=."

  # The box ticked; "Start" by Return after Tab from the box (Tab cycles
  # Button1, Edit1, CheckBox1). A held Return cannot be tested here: Xvfb
  # repeats a held key as releases and presses, which Wine hands on as such.
  type_count 300
  click 250 20
  run_once keys Tab Return
  expect_run "Return on Start with the box ticked" "count=300 mode=recordings directory=."
  keys Tab Tab Tab
  run_once keys space
  expect_run "Space on Start after Tab around" "count=300 mode=recordings directory=."
  close_window

  # The screenshots at 144 and 192 dpi: the window at the start, and with the
  # box ticked, the bar full and the completion box after a run.
  for dpi in 96 144 192; do
    use_dpi "$dpi"
    start_window
    [[ $dpi == 96 ]] || { shot "window-$dpi-start"; check_shot "window-$dpi-start"; }
    type_count 20
    click 250 20
    local before
    before=$(runs)
    click 40 20
    release_after "$before"
    wait_window 'ziarno' >/dev/null
    sleep 0.5
    shot "window-$dpi-done"
    check_shot "window-$dpi-done" full
    close_box 'ziarno' >/dev/null
    close_window
  done

  # A run that cannot create its file: the error box, and the window usable
  # at once (it was never disabled).
  use_dpi 96
  KOLVENTO_DRIVE_OUTCOME=create-failed start_window_failing
  click 40 20
  name=$(close_box '^B.+d$' box-96-error)
  [[ $name == "Błąd" ]] || fail "error box named '$name'"
  before=$(runs)
  click 40 20
  close_box '^B.+d$' >/dev/null
  [[ $(runs) -eq $((before + 1)) ]] || fail "the window did not start a run after its error box"
  close_window
}

start_window_failing() {
  export KOLVENTO_DRIVE_OUTCOME
  start_window
  unset KOLVENTO_DRIVE_OUTCOME
}

close_window() {
  xdotool mousemove $((WX + WIDTH - 8)) $((WY + $(scaled 8))) click 1
  for _ in $(seq 100); do gone '^Kolvento$' && break; sleep 0.1; done
  gone '^Kolvento$' || fail "the window did not close from its close button"
}

# The file of the window's run in $work against kolvento-cli.exe's for the
# seed in the name of the completion box.
compare_with_cli() {
  local file=$1 box_name=$2 count=$3 seed
  shift 3
  seed=${box_name##* }
  [[ $seed =~ ^[0-9]+$ ]] || { fail "no seed in the completion box's name '$box_name'"; return; }
  rm -rf "$work/cli"
  mkdir -p "$work/cli"
  (cd "$work/cli" && "$wine" "$cli" -q --seed "$seed" --count "$count" "$@" >"$out/cli.log" 2>&1) ||
    fail "kolvento-cli.exe --seed $seed --count $count $*: $(cat "$out/cli.log")"
  if ! cmp "$work/$file" "$work/cli/$file"; then
    fail "$file of the window's run differs from kolvento-cli.exe --seed $seed --count $count $*"
  fi
}

files() {
  use_dpi 96
  start_window
  local name
  # With recordings, "Start" by the mouse.
  type_count 300
  click 250 20
  click 40 20
  name=$(close_box 'ziarno')
  compare_with_cli Rozmowy.XA6 "$name" 300 --recordings
  # Plain, "Start" by Return, a count typed with a space for the separator.
  click 250 20
  type_count "1 234"
  keys Tab Tab Return
  name=$(close_box 'ziarno')
  compare_with_cli Rozmowy.XR6 "$name" 1234
  close_window
  # A file that cannot be made: a directory holds its name.
  rm -f "$work/Rozmowy.XR6"
  mkdir "$work/Rozmowy.XR6"
  start_window
  click 40 20
  name=$(close_box '^B.+d$')
  [[ $name == "Błąd" ]] || fail "error box named '$name'"
  close_window
  rmdir "$work/Rozmowy.XR6"
}

seconds_since() { awk -v now="$(date +%s.%N)" -v then="$1" 'BEGIN { print now - then }'; }
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }

speed() {
  use_dpi 96
  start_window
  type_count 10000
  click 250 20
  local best_window=999999 best_cli=999999 start took name seed
  for _ in 1 2 3; do
    xdotool mousemove $((CX + $(scaled 40))) $((CY + $(scaled 20)))
    start=$(date +%s.%N)
    xdotool click 1
    wait_window 'ziarno' >/dev/null
    took=$(seconds_since "$start")
    best_window=$(least "$took" "$best_window")
    name=$(close_box 'ziarno')
  done
  seed=${name##* }
  mkdir -p "$work/cli"
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    (cd "$work/cli" && "$wine" "$cli" -q --seed "$seed" --count 10000 --recordings)
    took=$(seconds_since "$start")
    best_cli=$(least "$took" "$best_cli")
  done
  cmp "$work/Rozmowy.XA6" "$work/cli/Rozmowy.XA6" || fail "the window's file differs from kolvento-cli.exe's"
  close_window
  printf 'window %.3f s, kolvento-cli.exe %.3f s, ratio %.2f (at most 1.5 wanted)\n' "$best_window" "$best_cli" \
    "$(awk -v w="$best_window" -v c="$best_cli" 'BEGIN { print w / c }')"
}

case $mode in
  drive) drive ;;
  speed) speed ;;
  files) files ;;
  *)
    echo "usage: window_input_test.sh drive|files WINE WINESERVER EXE OUT_DIR [CLI_EXE]" >&2
    exit 2
    ;;
esac
if ((failures > 0)); then
  echo "$failures check(s) failed; screenshots in $out" >&2
  exit 1
fi
echo "all checks passed; screenshots in $out"
