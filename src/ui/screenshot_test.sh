#!/usr/bin/env bash
# Runs the real window once on an X server of its own (Xvfb, through the xcb
# platform) and saves screenshots of it for a person to look at.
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
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 800x600x24" "$program" "$out" "$@"
