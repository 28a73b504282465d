#!/usr/bin/env bash
# clang-tidy over the project's own sources, with the checks of .clang-tidy.
# Usage: check_tidy.sh BUILD_DIR            the Linux build's sources
#        check_tidy.sh --windows BUILD_DIR  Windows' own sources, in the build
#                                           for Windows (cmake/mingw-w64-x86_64.cmake)
# BUILD_DIR holds compile_commands.json. A file both builds compile is
# checked once, in the Linux build; the Windows build checks Windows' own
# files, which the Linux build does not compile.
set -euo pipefail
windows=false
if [[ ${1:-} == --windows ]]; then
  windows=true
  shift
fi
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
root=$PWD

# Windows' own files, which the Linux build does not compile (windows.h is
# included only there): windows_*.cpp, and the Windows window's folder. A Windows file of another name would be checked in
# the Linux build instead, with a command for Linux, and fail there for want
# of windows.h.
windows_own=('src/*/windows_*.cpp' 'src/win32_window/*.cpp')

# One log a file: clang-tidy's lines, of files checked side by side, would
# otherwise interleave.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
tidy=(clang-tidy -p "$build" --quiet)

if ! $windows; then
  mapfile -t files < <(git ls-files 'src/*.cpp' "${windows_own[@]/#/:!:}" 2>/dev/null ||
    find src -name '*.cpp' ! -name 'windows_*.cpp' ! -path 'src/win32_window/*')
else
  # The files of the Windows build's compile commands that are Windows' own,
  # each with the compiler that compiles it there.
  mapfile -t compiled < <(jq -r '.[] | "\(.file)\t\(.command // .arguments[0] | split(" ")[0])"' \
    "$build/compile_commands.json")
  mapfile -t own < <(git ls-files "${windows_own[@]}" 2>/dev/null ||
    find src -name 'windows_*.cpp' -o -path 'src/win32_window/*.cpp')
  files=()
  compiler=""
  for file in "${own[@]}"; do
    for entry in "${compiled[@]}"; do
      if [[ ${entry%%$'\t'*} == "$root/$file" ]]; then
        files+=("$file")
        compiler=${entry#*$'\t'}
        break
      fi
    done
  done
  if [[ ${#files[@]} -eq 0 ]]; then
    echo "clang-tidy: none of Windows' own files (${windows_own[*]}) is compiled in $build" >&2
    exit 1
  fi
  if [[ ${#files[@]} -ne ${#own[@]} ]]; then
    echo "clang-tidy: $((${#own[@]} - ${#files[@]})) of Windows' own files are not compiled in $build, and not checked"
  fi
  # clang for the compiler's target, with the compiler's own folders of
  # headers (mingw-w64's, and its POSIX-threads variant of the C++ library)
  # in the compiler's order, and never the system's (Linux's /usr/include).
  # GCC's folders of its built-in headers (stddef.h, its intrinsics, which
  # only GCC understands) give way to clang's own, at the same place.
  target=$("$compiler" -dumpmachine)
  gcc_own=$(realpath -m "$("$compiler" -print-file-name=include)" "$("$compiler" -print-file-name=include-fixed)")
  tidy+=(--extra-arg-before=--target="$target" --extra-arg=-nostdlibinc --extra-arg=-nostdinc++ --extra-arg=-v)
  place=-isystem
  while read -r folder; do
    folder=$(realpath -m "$folder")
    if grep -qxF "$folder" <<<"$gcc_own"; then
      place=-idirafter
    else
      tidy+=("--extra-arg=$place$folder")
    fi
  done < <("$compiler" -E -x c++ -v /dev/null 2>&1 >/dev/null | sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/{//!p}')
  if [[ $place != -idirafter ]]; then
    echo "clang-tidy: no folders of headers, or none of GCC's own, in $compiler's search list" >&2
    exit 1
  fi
fi

# shellcheck disable=SC2016 # the command line is the inner bash's to expand
if ! printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -I '{}' bash -c 'exec "${@:2}" "$1" >"$0/${1//\//_}.log" 2>&1' "$logs" '{}' "${tidy[@]}"; then
  cat "$logs"/*.log | grep -E '(warning|error):' | sort -u
  echo "clang-tidy: findings above" >&2
  exit 1
fi
# clang's search list for each file (-v): no folder of the system's.
if $windows; then
  for file in "${files[@]}"; do
    log=$logs/${file//\//_}.log
    if ! grep -q '^#include <...> search starts here:$' "$log"; then
      echo "clang-tidy: no search list for $file: which headers clang read is unknown" >&2
      exit 1
    fi
    if grep -E '^ /usr/include(/|$)' "$log" | sort -u | grep .; then
      echo "clang-tidy: $file was read with the system's headers above" >&2
      exit 1
    fi
  done
fi
echo "clang-tidy: ${#files[@]} files, no findings"
