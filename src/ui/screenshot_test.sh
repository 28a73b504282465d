#!/usr/bin/env bash
# Runs the real window once on an X server of its own (Xvfb, through the xcb
# platform), under openbox when it is installed, and saves screenshots of it
# for a person to look at.
# Usage: screenshot_test.sh PROGRAM OUTPUT_DIR [COUNT] [plain|recordings]
set -euo pipefail
program=$1
out=$2
shift 2
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: install the Debian packages xvfb and xauth (./test does)" >&2
  exit 1
fi
# The private X server comes without a session bus. Naming one that is not
# there keeps libdbus from trying to launch its own (and from leaving behind
# the allocation LeakSanitizer then reports).
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/kolvento-no-session-bus
mkdir -p "$out"
rm -f "$out"/kolvento-*.png
# Under a window manager (openbox, when installed), as on a desktop: the
# boxes then have title bars, whose captions the shots show as a user sees them.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 800x600x24" sh -c '
  if command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >/dev/null 2>&1 &
    manager=$!
    # Until it manages the screen: it then names itself on the root window.
    for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  fi
  "$@"
  status=$?
  [ -n "${manager:-}" ] && kill "$manager" 2>/dev/null
  exit $status' sh "$program" "$out" "$@"
