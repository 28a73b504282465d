#!/usr/bin/env bash
# debian_source.sh PACKAGE DIR: the Debian source of the installed PACKAGE
# (a binary package; its source package at the same version), unpacked with
# Debian's patches into DIR/<source>-<version>, whose path it prints. Once
# unpacked it is reused. The Windows build compiles KISS FFT from it, as
# Debian packages KISS FFT for Linux alone.
#
# The sources come from the archive the system installs from: where apt has no
# source lines yet, a sources file of the project's own gets a "deb-src" twin
# of each of the system's "deb" entries (as root, or through sudo).
set -euo pipefail
package=$1 cache=$2
sources_file=/etc/apt/sources.list.d/kolvento-debian-sources.sources

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

source_name=$(dpkg-query -W -f='${source:Package}' "$package")
version=$(dpkg-query -W -f='${source:Version}' "$package")
upstream=${version#*:}
upstream=${upstream%-*}
unpacked=$cache/$source_name-$upstream-${version##*-}
if [[ -f $unpacked/.unpacked ]]; then
  echo "$unpacked"
  exit 0
fi

# The system's "deb" entries, as "deb-src" ones: deb822 stanzas from
# *.sources and one-line entries from *.list, the project's own file left out.
deb_src_entries() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file && $file != "$sources_file" ]] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*(^| )deb( |\n|$)/ && /(^|\n)URIs:[^\n]*debian/ && !/(^|\n)Enabled: *no/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\(.*debian.*\)$/deb-src \1/p' "$file"
  done
}

if ! apt-get source --print-uris -qq "$source_name=$version" >/dev/null 2>&1; then
  entries=$(deb_src_entries)
  if [[ -z $entries ]]; then
    echo "debian_source.sh: no Debian archive among apt's sources to take $source_name's source from" >&2
    exit 1
  fi
  if [[ $(cat "$sources_file" 2>/dev/null) != "$entries" ]]; then
    echo "Adding Debian's source entries to apt ($sources_file)" >&2
    printf '%s\n' "$entries" | as_root tee "$sources_file" >/dev/null
  fi
  as_root apt-get update -qq
fi

mkdir -p "$cache"
download=$(mktemp -d "$cache/.download.XXXXXX")
trap 'rm -rf "$download"' EXIT
(cd "$download" && apt-get source --download-only -qq "$source_name=$version" >/dev/null 2>&1) || {
  echo "debian_source.sh: apt-get source $source_name=$version failed" >&2
  exit 1
}
rm -rf "$unpacked"
# dpkg-source warns of Debian's patches that touch a file twice; only a
# failure is shown. It links the upstream tarball beside what it unpacks.
if ! dpkg-source --no-check -x "$download"/*.dsc "$unpacked" >"$download/log" 2>&1; then
  cat "$download/log" >&2
  exit 1
fi
rm -f "$cache/${source_name}_$upstream.orig".tar.*
touch "$unpacked/.unpacked"
echo "$unpacked"
