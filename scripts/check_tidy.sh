#!/usr/bin/env bash
# clang-tidy over the project's own sources, with the checks of .clang-tidy.
# Usage: check_tidy.sh BUILD_DIR (which holds compile_commands.json)
set -euo pipefail
build=$1
cd "$(dirname "$0")/.."
# Windows' own files (windows_*.cpp, the Windows window in src/win32_window)
# are not compiled here, and so have no compile command in a Linux build.
mapfile -t files < <(git ls-files 'src/*.cpp' ':!:src/*/windows_*.cpp' ':!:src/win32_window/*' 2>/dev/null ||
  find src -name '*.cpp' ! -name 'windows_*.cpp' ! -path 'src/win32_window/*')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1; then
  grep -E '^/.*(warning|error):' "$log" | sort -u
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} files, no findings"
