#!/usr/bin/env bash
# The Debian package, checked as a user's system sees it, without root and
# without installing it: built with CPack into WORK, unpacked there with
# dpkg-deb -x, and looked at piece by piece.
#
#   package_test.sh build BUILD_DIR WORK     make WORK/kolvento_*.deb and WORK/root
#   package_test.sh programs WORK            the programs run; binaries stripped and hardened
#   package_test.sh documents WORK           manual pages (and kolvento-scenario(5)), changelog, copyright,
#                                            example scenarios, completions
#   package_test.sh metadata WORK APP_ID     desktop entry, AppStream metadata, icon
#   package_test.sh lintian WORK             lintian reports no error
#
# Exits 77 (skipped) when a tool the step needs is missing.
set -euo pipefail
step=$1
shift

skip() {
  echo "$*: not checked"
  exit 77
}
need() {
  command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed (Debian package $2)"
}
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
failures=0

need dpkg-deb dpkg

# The package and its unpacked tree, made by the build step.
open_package() {
  work=$1
  root=$work/root
  deb=$(find "$work" -maxdepth 1 -name 'kolvento_*.deb' -print -quit)
  if [[ -f $work/skipped ]]; then skip "$(cat "$work/skipped")"; fi
  [[ -n $deb && -d $root ]] || {
    echo "no unpacked package in $work: the package_build test did not run or failed"
    exit 1
  }
  version=$(dpkg-deb -f "$deb" Version)
}

# The programs that answer --help: those with a bash completion.
terminal_programs() {
  local completion
  for completion in "$root"/usr/share/bash-completion/completions/*; do
    [[ -e $completion ]] && basename "$completion"
  done
}

# gzip's header, bytes 3 to 8: no file name (FLG 0), no time stamp (MTIME 0),
# best compression (XFL 2), as `gzip -9n` writes it.
check_gzip_9n() {
  local header
  if [[ ! -f $1 ]]; then
    fail "no $1"
    return
  fi
  header=$(od -An -tx1 -j3 -N6 "$1" | tr -d ' \n')
  [[ $header == 0000000000"02" ]] || fail "$1 is not compressed as gzip -9n does (header bytes 3-8: $header)"
}

case $step in
  build)
    build_dir=$1
    work=$2
    rm -rf "$work"
    mkdir -p "$work"
    if ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
      # The other steps skip with the same reason.
      echo "dpkg-shlibdeps is not installed (Debian package dpkg-dev), the package is not built" >"$work/skipped"
      skip "$(cat "$work/skipped")"
    fi
    # cpack straight into WORK: the package target's own output in the build
    # directory is left alone.
    if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1; then
      cat "$work/cpack.log"
      exit 1
    fi
    expected=kolvento_$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")_$(dpkg --print-architecture).deb
    [[ -f $work/cpack/$expected ]] || {
      echo "FAIL cpack made $(cd "$work/cpack" && ls -- *.deb 2>/dev/null), expected $expected"
      exit 1
    }
    mv "$work/cpack/$expected" "$work/"
    rm -rf "$work/cpack"
    dpkg-deb -x "$work/$expected" "$work/root"
    dpkg-deb -I "$work/$expected"
    echo "ok   $expected, unpacked in $work/root"
    ;;

  programs)
    open_package "$1"
    need readelf binutils
    section=$(dpkg-deb -f "$deb" Section)
    [[ $section == utils ]] || fail "the package's section is '$section'"
    # Worked out by dpkg-shlibdeps from the libraries the programs link
    # (libc6 ...), and beside them what the window loads at run time.
    depends=$(dpkg-deb -f "$deb" Depends)
    depends_names=" $(sed -E 's/ *\([^)]*\)//g; s/,//g' <<<"$depends") "
    for dependency in libc6 libstdc++6 libqt6widgets6 fonts-paratype libqt6svg6 qt6-translations-l10n; do
      [[ $depends_names == *" $dependency "* ]] || fail "Depends lacks $dependency: $depends"
    done
    for program in "$root"/usr/bin/*; do
      name=$(basename "$program")
      sections=$(readelf -S --wide "$program")
      for section in .symtab .debug_info .comment .note; do
        grep -qE "\] $section +" <<<"$sections" && fail "$name keeps its $section section"
      done
      grep -q GNU_RELRO <(readelf -l --wide "$program") || fail "$name has no read-only relocations (-z relro)"
      grep -qE "FLAGS.*BIND_NOW|FLAGS_1.*NOW" <(readelf -d "$program") || fail "$name binds lazily (no -z now)"
      missing=$(ldd "$program" | grep "not found" || true)
      [[ -z $missing ]] || fail "$name needs libraries this system lacks: $missing"
      echo "ok   $name: stripped, relro, bind now, libraries found"
    done
    for name in $(terminal_programs); do
      printed=$("$root/usr/bin/$name" --version | head -n 1)
      [[ $printed == "$name $version" ]] || fail "$name --version prints '$printed', the package is $version"
    done
    # A small run of each mode, checked by the packaged inspector.
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
    "$root/usr/bin/kolvento-cli" --count 40 --seed 7 --dir "$out" --quiet
    [[ $(stat -c %s "$out/Rozmowy.XR6") -eq $((40 * 512)) ]] || fail "40 plain calls are not 40 records"
    "$root/usr/bin/kolvento-cli" --count 40 --seed 7 --recordings --dir "$out" --quiet
    for file in "$out"/Rozmowy.XR6 "$out"/Rozmowy.XA6; do
      "$root/usr/bin/kolvento-inspect" --quiet "$file" || fail "the packaged inspector rejects $(basename "$file")"
    done
    echo "ok   kolvento-cli wrote both files, kolvento-inspect accepts them"
    # Each example scenario, as a user first tries it.
    for scenario in "$root"/usr/share/kolvento/scenarios/*.toml; do
      [[ -f $scenario ]] || continue
      "$root/usr/bin/kolvento-cli" --scenario "$scenario" --print-scenario >/dev/null ||
        fail "the packaged kolvento-cli refuses $scenario"
      "$root/usr/bin/kolvento-cli" --scenario "$scenario" --count 40 --seed 7 --dir "$out" --quiet ||
        fail "the packaged kolvento-cli makes no file from $scenario"
    done
    echo "ok   kolvento-cli takes every example scenario"
    ;;

  documents)
    open_package "$1"
    need man man-db
    doc=$root/usr/share/doc/kolvento
    for program in "$root"/usr/bin/*; do
      name=$(basename "$program")
      page=$root/usr/share/man/man1/$name.1.gz
      if [[ ! -f $page ]]; then
        fail "$name has no manual page (install programs with kolvento_install_program, cmake/kolvento_program.cmake)"
        continue
      fi
      check_gzip_9n "$page"
      # As lintian does: groff's warnings are faults of the page.
      if ! rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$1/man.err"); then
        fail "man -l $name.1.gz fails: $(cat "$1/man.err")"
      elif [[ -s $1/man.err ]]; then
        fail "man -l $name.1.gz warns: $(cat "$1/man.err")"
      elif ! grep -qE "^ +$name +- " <<<"$rendered"; then
        fail "$name.1.gz has no NAME line for $name"
      else
        echo "ok   $name.1.gz opens with man -l"
      fi
    done
    # The scenario files' format, section 5.
    page=$root/usr/share/man/man5/kolvento-scenario.5.gz
    if [[ -f $page ]]; then
      check_gzip_9n "$page"
      if ! rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$1/man.err"); then
        fail "man -l kolvento-scenario.5.gz fails: $(cat "$1/man.err")"
      elif [[ -s $1/man.err ]]; then
        fail "man -l kolvento-scenario.5.gz warns: $(cat "$1/man.err")"
      elif ! grep -qE "^ +kolvento-scenario +- " <<<"$rendered"; then
        fail "kolvento-scenario.5.gz has no NAME line for kolvento-scenario"
      else
        echo "ok   kolvento-scenario.5.gz opens with man -l"
      fi
    else
      fail "no manual page kolvento-scenario(5) in the package"
    fi
    for name in $(terminal_programs); do
      bash -c 'source "$1" && complete -p "$2"' - "$root/usr/share/bash-completion/completions/$name" "$name" \
        >/dev/null || fail "the completion for $name does not register"
    done

    check_gzip_9n "$doc/changelog.gz"
    first_entry=$(zcat "$doc/changelog.gz" 2>/dev/null | head -n 1 || true)
    [[ $first_entry == "kolvento ($version) "* ]] || fail "the changelog's first entry is '$first_entry', the package is $version"
    copyright=$doc/copyright
    head -n 1 "$copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
      fail "copyright is not in the machine-readable format"
    for text in "Copyright: 2026 The Kolvento developers" "License: Expat" "espeak-ng's Polish voice and sox" \
      "src/callfile/clips/make_clips.sh" "Permission is hereby granted"; do
      grep -qF "$text" "$copyright" || fail "copyright does not say '$text'"
    done
    # Its paragraphs, apart by empty lines: the header, then Files paragraphs
    # each with its Copyright and License, then the licence's own text.
    paragraphs=$(awk -v RS= '{
      if (NR == 1) print ($1 == "Format:" ? "header" : "bad: " $1)
      else if ($1 == "Files:") print (/\nCopyright: / && /\nLicense: / ? "files" : "bad: files without copyright or licence")
      else if ($1 == "License:" && NF > 3) print "licence " $2
      else print "bad: " $1 " " $2
    }' "$copyright" | paste -sd ' ')
    [[ $paragraphs =~ ^header( files)+\ licence\ Expat$ ]] ||
      fail "copyright's paragraphs are: $paragraphs"
    [[ -s $doc/file-format.md ]] || fail "no file-format.md in $doc"
    [[ -s $doc/scenarios.md ]] || fail "no scenarios.md in $doc"
    for name in calendar-edges default-law every-number office-week; do
      [[ -s $root/usr/share/kolvento/scenarios/$name.toml ]] || fail "no example scenario $name.toml"
    done
    for name in kolvento_calls kolvento_scenario_calls; do
      [[ -s $root/usr/share/kolvento/$name.ksy ]] || fail "no Kaitai Struct description $name.ksy"
    done
    for name in common inspect-export inspect-verdict inspect-summary extraction-manifest damage-manifest; do
      [[ -s $doc/schemas/$name.schema.json ]] || fail "no JSON Schema $name.schema.json in $doc/schemas"
    done
    echo "ok   changelog, copyright, file-format.md, scenarios.md, example scenarios, Kaitai Struct descriptions, JSON Schemas, completions"
    ;;

  metadata)
    open_package "$1"
    app_id=$2
    need desktop-file-validate desktop-file-utils
    need appstreamcli appstream
    desktop=$root/usr/share/applications/$app_id.desktop
    metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
    for file in "$desktop" "$metainfo"; do [[ -f $file ]] || fail "no $file"; done
    [[ $failures -eq 0 ]] || exit 1
    if report=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $report ]]; then
      echo "ok   desktop-file-validate $app_id.desktop"
    else
      fail "desktop-file-validate: $report"
    fi
    if report=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
      echo "ok   appstreamcli validate: $report"
    else
      fail "appstreamcli validate: $report"
    fi
    if report=$(appstreamcli validate-tree --no-net "$root" 2>&1); then
      echo "ok   appstreamcli validate-tree: $report"
    else
      fail "appstreamcli validate-tree: $report"
    fi
    # One id throughout: the metadata's, the menu entry's, the icon's.
    grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
      fail "the metainfo does not launch $app_id.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no icon $icon.svg"
    [[ $icon == "$app_id" ]] || fail "the icon is named $icon, not $app_id"
    exec=$(sed -n 's/^Exec=//p' "$desktop")
    [[ -x $root/usr/bin/${exec%% *} ]] || fail "the menu entry starts $exec, which the package does not hold"
    for program in "$root"/usr/bin/*; do
      grep -q "<binary>$(basename "$program")</binary>" "$metainfo" ||
        fail "the metainfo does not list $(basename "$program") (install programs with kolvento_install_program)"
    done
    ;;

  lintian)
    open_package "$1"
    need lintian lintian
    # Errors fail the test; warnings and notes are printed for the log.
    if lintian --fail-on error --display-info "$deb"; then
      echo "ok   lintian reports no error"
    else
      fail "lintian reports errors (above)"
    fi
    ;;

  *)
    echo "unknown step $step"
    exit 2
    ;;
esac

[[ $failures -eq 0 ]]
