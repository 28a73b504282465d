#!/usr/bin/env bash
# wine_server.sh start|stop WINE WINESERVER, with WINEPREFIX in the
# environment.
# start: a wine server that stays when its last program has ended, so that
# each test's program starts in tens of milliseconds rather than in most of
# a second. stop: ends that server and whatever still runs under it.
set -euo pipefail
action=$1 wine=$2 wineserver=$3
: "${WINEPREFIX:?WINEPREFIX is not set}"

case $action in
  start)
    # There is one server per prefix: a server that a program started (the
    # test discovery's) ends a few seconds after its last program, and this
    # one is started once that one has gone. It leaves the test's output
    # alone, which CTest would otherwise wait on for as long as it runs.
    "$wineserver" -w
    "$wineserver" -p </dev/null >/dev/null 2>&1
    # The first program under a server starts Wine's own services, which
    # then run as long as it does and keep the standard streams they were
    # given: here, rather than a test's, whose end CTest would wait for.
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  stop)
    # No server running is fine: nothing to stop.
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
    ;;
  *)
    echo "usage: wine_server.sh start|stop WINE WINESERVER" >&2
    exit 2
    ;;
esac
