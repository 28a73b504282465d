#!/usr/bin/env bash
# The Debian packages, checked as a user's system sees them, without root and
# without installing them: built with CPack into WORK, unpacked there with
# dpkg-deb -x (each alone in WORK/<package>, and all together in WORK/root),
# and looked at piece by piece.
#
#   package_test.sh build BUILD_DIR WORK TOOLS [WINDOW]
#                                            make WORK/TOOLS_*.deb (the terminal tools) and, with the
#                                            window, WORK/WINDOW_*.deb; unpack them; and install the
#                                            build with plain cmake --install into WORK/installed
#   package_test.sh contents WORK            which package holds what: each program with its own files,
#                                            nothing in both, nothing of cmake --install missing
#   package_test.sh apt WORK                 apt-get install --simulate on a minimal Debian: the tools
#                                            bring no Qt, X or font package; the window does
#   package_test.sh programs WORK            the programs run; binaries stripped and hardened; Depends
#   package_test.sh documents WORK           manual pages (and kolvento-scenario(5)), changelogs, copyrights,
#                                            README, example scenarios, completions, the paths pages name
#   package_test.sh metadata WORK APP_ID     desktop entry, AppStream metadata, icon
#   package_test.sh lintian WORK             lintian --pedantic reports no error and no warning
#   package_test.sh container WORK FILE      the Containerfile FILE installs the tools' package as CPack names it
#
# Exits 77 (skipped) when a tool the step needs is missing.
set -eEuo pipefail
# A command that stops the test is named, with its line and status: by the
# script's own shell, not again by each subshell it ran in.
say_failed() { if [[ $BASHPID == "$$" ]]; then echo "FAIL line $2: $3 (status $1)" >&2; fi; }
trap 'say_failed $? $LINENO "$BASH_COMMAND"' ERR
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
# ok SINCE TEXT: "ok TEXT" when no check failed since failures was SINCE.
ok() {
  [[ $failures -ne $1 ]] || echo "ok   $2"
}

need dpkg-deb dpkg

# The packages and their unpacked trees, made by the build step: tools_* for
# the terminal tools, window_* for the window (empty when the build has no
# window), root for both unpacked together.
open_package() {
  work=$(cd "$1" && pwd)
  root=$work/root
  if [[ -f $work/skipped ]]; then skip "$(cat "$work/skipped")"; fi
  [[ -f $work/packages && -d $root ]] || {
    echo "no unpacked packages in $work: the package_build test did not run or failed"
    exit 1
  }
  tools_package=$(sed -n 's/^tools //p' "$work/packages")
  window_package=$(sed -n 's/^window //p' "$work/packages")
  tools_deb=$(find "$work" -maxdepth 1 -name "${tools_package}_*.deb" -print -quit)
  tools_root=$work/$tools_package
  window_deb=
  window_root=
  if [[ -n $window_package ]]; then
    window_deb=$(find "$work" -maxdepth 1 -name "${window_package}_*.deb" -print -quit)
    window_root=$work/$window_package
  fi
  debs=("$tools_deb")
  [[ -z $window_deb ]] || debs+=("$window_deb")
  version=$(dpkg-deb -f "$tools_deb" Version)
}

# The files (and links) under an unpacked tree, one path a line, sorted.
files_of() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}

# The programs that answer --help: those with a bash completion.
terminal_programs() {
  local completion
  for completion in "$root"/usr/share/bash-completion/completions/*; do
    [[ -e $completion ]] && basename "$completion"
  done
}

# A Depends field's package names, each between spaces.
depends_names() {
  echo " $(sed -E 's/ *\([^)]*\)//g; s/[,|]/ /g; s/  +/ /g' <<<"$1") "
}

# What a server installing the terminal tools must not get: Qt, X and the
# fonts (as package names, for apt's and the Depends field's lists).
desktop_packages='^(libqt6.*|qt6-.*|libx11.*|libxcb.*|x11-.*|libgl.*|libegl.*|libxkb.*|fonts-.*|fontconfig.*|libfontconfig.*|libfreetype.*)$'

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
    tools_package=$3
    window_package=${4:-}
    rm -rf "$work"
    mkdir -p "$work"
    if ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
      # The other steps skip with the same reason.
      echo "dpkg-shlibdeps is not installed (Debian package dpkg-dev), the packages are not built" >"$work/skipped"
      skip "$(cat "$work/skipped")"
    fi
    # cpack straight into WORK: the package target's own output in the build
    # directory is left alone.
    if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1; then
      cat "$work/cpack.log"
      echo "FAIL cpack --config $build_dir/CPackConfig.cmake (its output above)"
      exit 1
    fi
    version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
    suffix=_${version}_$(dpkg --print-architecture).deb
    # Exactly these packages: an install() without a component would make one
    # more ("kolvento-unspecified").
    expected=$(printf '%s\n' "$tools_package$suffix" ${window_package:+"$window_package$suffix"} | LC_ALL=C sort)
    made=$(cd "$work/cpack" && find . -maxdepth 1 -name '*.deb' -printf '%P\n' | LC_ALL=C sort)
    [[ $made == "$expected" ]] || {
      echo "FAIL cpack made ${made//$'\n'/ }, expected ${expected//$'\n'/ }"
      exit 1
    }
    echo "tools $tools_package" >"$work/packages"
    [[ -z $window_package ]] || echo "window $window_package" >>"$work/packages"
    for deb in $expected; do
      package=${deb%%_*}
      mv "$work/cpack/$deb" "$work/"
      dpkg-deb -x "$work/$deb" "$work/$package"
      dpkg-deb -x "$work/$deb" "$work/root"
      dpkg-deb -I "$work/$deb"
      echo "ok   $deb, unpacked in $work/$package"
    done
    rm -rf "$work/cpack"
    # What a plain install gives, to hold the packages against.
    if ! DESTDIR=$work/installed cmake --install "$build_dir" --prefix /usr >"$work/install.log" 2>&1; then
      cat "$work/install.log"
      echo "FAIL cmake --install $build_dir into $work/installed (its output above)"
      exit 1
    fi
    echo "ok   cmake --install into $work/installed"
    ;;

  contents)
    open_package "$1"
    since=$failures
    files_of "$tools_root" >"$work/tools.files"
    : >"$work/window.files"
    [[ -z $window_root ]] || files_of "$window_root" >"$work/window.files"
    # Each file in one package only (dpkg would refuse the second).
    both=$(LC_ALL=C comm -12 "$work/tools.files" "$work/window.files")
    [[ -z $both ]] || fail "in both packages: ${both//$'\n'/ }"
    # Together, what cmake --install installs, neither less nor more, and the
    # same bytes (the programs apart, which the packages hold stripped).
    LC_ALL=C sort -m "$work/tools.files" "$work/window.files" >"$work/union.files"
    files_of "$work/installed" >"$work/installed.files"
    lost=$(LC_ALL=C comm -23 "$work/installed.files" "$work/union.files")
    [[ -z $lost ]] || fail "cmake --install installs what no package holds: ${lost//$'\n'/ }"
    extra=$(LC_ALL=C comm -13 "$work/installed.files" "$work/union.files")
    [[ -z $extra ]] || fail "packaged, but not installed by cmake --install: ${extra//$'\n'/ }"
    while read -r file; do
      [[ $file == usr/bin/* || ! -f $work/installed/$file ]] && continue
      cmp -s "$work/installed/$file" "$root/$file" || fail "$file differs between the package and cmake --install"
    done <"$work/union.files"
    ok "$since" "$(wc -l <"$work/union.files") files, each in one package, as cmake --install installs them"
    since=$failures
    if [[ -z $window_root ]]; then
      echo "ok   no window in this build: only $tools_package"
      [[ $failures -eq 0 ]]
      exit
    fi
    # The window's package: the program the menu entry starts, its page, the
    # desktop's files and its own doc directory; nothing else.
    desktop=$(find "$window_root/usr/share/applications" -name '*.desktop' -print -quit 2>/dev/null || true)
    [[ -n $desktop ]] || fail "no menu entry in $window_package"
    window_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" 2>/dev/null || true)
    window_pattern="^(usr/bin/$window_program|usr/share/man/man1/$window_program\.1\.gz|usr/share/(applications|metainfo|icons)/.*|usr/share/doc/$window_package/(changelog\.gz|copyright))$"
    stray=$(grep -vE "$window_pattern" "$work/window.files" || true)
    [[ -z $stray ]] || fail "$window_package holds what is not the window's: ${stray//$'\n'/ }"
    stray=$(grep -E "$window_pattern" "$work/tools.files" || true)
    [[ -z $stray ]] || fail "$tools_package holds the window's: ${stray//$'\n'/ }"
    for file in "usr/bin/$window_program" "usr/share/man/man1/$window_program.1.gz"; do
      grep -qxF "$file" "$work/window.files" || fail "$window_package lacks $file"
    done
    # The tools' package: every terminal program with its page and completion,
    # the scenario page, the catalogs, the data and the documents.
    for name in $(terminal_programs); do
      for file in "usr/bin/$name" "usr/share/man/man1/$name.1.gz" "usr/share/bash-completion/completions/$name"; do
        grep -qxF "$file" "$work/tools.files" || fail "$tools_package lacks $file"
      done
    done
    for pattern in '^usr/share/man/man5/' '^usr/share/locale/' '^usr/share/kolvento/' "^usr/share/doc/$tools_package/"; do
      grep -qE "$pattern" "$work/tools.files" || fail "$tools_package holds nothing under ${pattern#^}"
    done
    ok "$since" "$window_package holds the window ($window_program) and its desktop files, $tools_package the rest"
    ;;

  apt)
    open_package "$1"
    need apt-get apt
    need dpkg-query dpkg
    if [[ -z $(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -print -quit 2>/dev/null) ]]; then
      skip "apt has no package lists on this machine (apt-get update has not run)"
    fi
    # A minimal Debian as the installed system, so that every dependency the
    # packages bring shows: the essential and required packages with what they
    # depend on (an alternative by its first installed choice), taken from
    # this machine's own status database. apt finds the rest in its lists.
    declare -A installed=() provider=() kept=()
    queue=()
    while IFS=$'\t' read -r name status essential priority provides; do
      [[ $status == *" installed" ]] || continue
      installed[$name]=1
      [[ $essential == yes || $priority == required ]] && queue+=("$name")
      IFS=',' read -ra provided <<<"$provides"
      for virtual in "${provided[@]}"; do
        virtual=${virtual%%(*}
        virtual=${virtual// /}
        [[ -n $virtual ]] && provider[$virtual]=$name
      done
    done < <(dpkg-query -W -f='${Package}\t${Status}\t${Essential}\t${Priority}\t${Provides}\n')
    while ((${#queue[@]})); do
      name=${queue[0]}
      queue=("${queue[@]:1}")
      [[ -n ${kept[$name]:-} ]] && continue
      kept[$name]=1
      IFS=',' read -ra groups <<<"$(dpkg-query -W -f='${Pre-Depends}, ${Depends}' "$name")"
      for group in "${groups[@]}"; do
        IFS='|' read -ra alternatives <<<"$group"
        for alternative in "${alternatives[@]}"; do
          alternative=${alternative%%(*}
          alternative=${alternative%%:*}
          alternative=${alternative// /}
          if [[ -n $alternative && -n ${installed[$alternative]:-} ]]; then
            queue+=("$alternative")
            break
          elif [[ -n $alternative && -n ${provider[$alternative]:-} ]]; then
            queue+=("${provider[$alternative]}")
            break
          fi
        done
      done
    done
    base=$(printf '%s\n' "${!kept[@]}" | LC_ALL=C sort)
    in_base=$(grep -E "$desktop_packages" <<<"$base" || true)
    [[ -z $in_base ]] || {
      echo "FAIL the minimal system already has ${in_base//$'\n'/ }, so apt would not show them"
      exit 1
    }
    mapfile -t base_packages <<<"$base"
    dpkg-query -s "${base_packages[@]}" >"$work/minimal-status"
    : >"$work/extended-states"
    # apt's caches are built in memory: the system's, for its real status,
    # are left as they are.
    simulate() {
      apt-get install --simulate -o Dir::State::status="$work/minimal-status" \
        -o Dir::State::extended_states="$work/extended-states" -o Dir::Cache::pkgcache= \
        -o Dir::Cache::srcpkgcache= "$@" >"$work/apt.log" 2>&1 || {
        cat "$work/apt.log" >&2
        return 1
      }
      sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$work/apt.log" | LC_ALL=C sort
    }
    since=$failures
    if ! brought=$(simulate "$tools_deb"); then
      fail "apt-get install --simulate $(basename "$tools_deb") on a minimal system"
    else
      grep -qxF "$tools_package" <<<"$brought" || fail "apt would not install $tools_package: ${brought//$'\n'/ }"
      unwanted=$(grep -E "$desktop_packages" <<<"$brought" || true)
      [[ -z $unwanted ]] || fail "installing $tools_package brings ${unwanted//$'\n'/ }"
      ok "$since" "$tools_package on a minimal Debian ($(wc -w <<<"$base") packages) brings $(wc -l <<<"$brought") packages, none of Qt, X or fonts: ${brought//$'\n'/ }"
    fi
    # The window's package with it: Qt and its font do show, so the check
    # above can see them.
    if [[ -n $window_deb ]]; then
      since=$failures
      if ! brought=$(simulate "$tools_deb" "$window_deb"); then
        fail "apt-get install --simulate of both packages on a minimal system"
      else
        for name in "$window_package" libqt6widgets6 libqt6svg6 fonts-paratype; do
          grep -qxF "$name" <<<"$brought" || fail "installing $window_package would not bring $name"
        done
        ok "$since" "$window_package brings $(grep -cE "$desktop_packages" <<<"$brought") packages of Qt, X and fonts"
      fi
    fi
    ;;

  programs)
    open_package "$1"
    need readelf binutils
    for deb in "${debs[@]}"; do
      section=$(dpkg-deb -f "$deb" Section)
      [[ $section == utils ]] || fail "$(basename "$deb")'s section is '$section'"
    done
    # Worked out by dpkg-shlibdeps from the libraries each package's programs
    # link (libc6 ...): for the tools, nothing of Qt, X or fonts.
    depends=$(dpkg-deb -f "$tools_deb" Depends)
    for dependency in libc6 libstdc++6; do
      [[ $(depends_names "$depends") == *" $dependency "* ]] || fail "$tools_package's Depends lacks $dependency: $depends"
    done
    for dependency in $(depends_names "$depends"); do
      [[ $dependency =~ $desktop_packages ]] && fail "$tools_package depends on $dependency"
    done
    # The window's: the tools at the same version, what the window loads at
    # run time beside the libraries it links.
    if [[ -n $window_deb ]]; then
      depends=$(dpkg-deb -f "$window_deb" Depends)
      [[ ", $depends, " == *", $tools_package (= $version), "* ]] ||
        fail "$window_package does not depend on $tools_package (= $version): $depends"
      for dependency in libc6 libstdc++6 libqt6widgets6 fonts-paratype libqt6svg6 qt6-translations-l10n; do
        [[ $(depends_names "$depends") == *" $dependency "* ]] || fail "$window_package's Depends lacks $dependency: $depends"
      done
    fi
    for program in "$root"/usr/bin/*; do
      name=$(basename "$program")
      if [[ -e $tools_root/usr/bin/$name ]]; then
        linked=$(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
        unwanted=$(grep -iE '^lib(qt|x11|xcb|gl|egl|opengl|xkb|fontconfig|freetype)' <<<"$linked" || true)
        [[ -z $unwanted ]] || fail "$name, a terminal tool, links ${unwanted//$'\n'/ }"
      fi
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
      printed=$("$root/usr/bin/$name" --version)
      printed=${printed%%$'\n'*}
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
    : >"$work/pages.txt"
    doc=$root/usr/share/doc/$tools_package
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
      echo "$rendered" >>"$work/pages.txt"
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
      echo "$rendered" >>"$work/pages.txt"
    else
      fail "no manual page kolvento-scenario(5) in the package"
    fi
    for name in $(terminal_programs); do
      bash -c 'source "$1" && complete -p "$2"' - "$root/usr/share/bash-completion/completions/$name" "$name" \
        >/dev/null || fail "the completion for $name does not register"
    done

    # Each package's own changelog and copyright, in its own doc directory.
    for package in $tools_package $window_package; do
      package_doc=$root/usr/share/doc/$package
      check_gzip_9n "$package_doc/changelog.gz"
      first_entry=$(zcat "$package_doc/changelog.gz" 2>/dev/null | head -n 1 || true)
      [[ $first_entry == "kolvento ($version) "* ]] ||
        fail "$package's changelog's first entry is '$first_entry', the package is $version"
      copyright=$package_doc/copyright
      if [[ ! -f $copyright ]]; then
        fail "no copyright in $package_doc"
        continue
      fi
      head -n 1 "$copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
        fail "$package's copyright is not in the machine-readable format"
      for text in "Copyright: 2026 The Kolvento developers" "License: Expat" "espeak-ng's Polish voice and sox" \
        "src/callfile/clips/make_clips.sh" "Permission is hereby granted"; do
        grep -qF "$text" "$copyright" || fail "$package's copyright does not say '$text'"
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
        fail "$package's copyright's paragraphs are: $paragraphs"
    done
    # The README (its parts, exit statuses, corpus) and the formats, with the
    # tools.
    grep -q "^## The terminal front end" "$doc/README.md" 2>/dev/null || fail "no README.md in $doc"
    [[ -s $doc/file-format.md ]] || fail "no file-format.md in $doc"
    [[ -s $doc/scenarios.md ]] || fail "no scenarios.md in $doc"
    # Every installed path a manual page names is in a package.
    named=$(grep -oE '/usr/share/[^ ,;:()"]*' "$work/pages.txt" | sed -E 's/[.]$//' | LC_ALL=C sort -u)
    since=$failures
    for path in $named; do
      # A pattern such as /usr/share/kolvento/scenarios/*.toml names at least one file.
      compgen -G "$root$path" >/dev/null || fail "a manual page names $path, which no package holds"
    done
    ok "$since" "the paths the manual pages name are in the packages: ${named//$'\n'/ }"
    for name in calendar-edges default-law every-number office-week; do
      [[ -s $root/usr/share/kolvento/scenarios/$name.toml ]] || fail "no example scenario $name.toml"
    done
    for name in kolvento_calls kolvento_scenario_calls; do
      [[ -s $root/usr/share/kolvento/$name.ksy ]] || fail "no Kaitai Struct description $name.ksy"
    done
    for name in common inspect-export inspect-verdict inspect-summary extraction-manifest damage-manifest provenance; do
      [[ -s $doc/schemas/$name.schema.json ]] || fail "no JSON Schema $name.schema.json in $doc/schemas"
    done
    echo "ok   changelog, copyright, file-format.md, scenarios.md, example scenarios, Kaitai Struct descriptions, JSON Schemas, completions"
    ;;

  metadata)
    open_package "$1"
    app_id=$2
    need desktop-file-validate desktop-file-utils
    need appstreamcli appstream
    [[ -n $window_root ]] || skip "no window in this build, so no desktop files"
    desktop=$window_root/usr/share/applications/$app_id.desktop
    metainfo=$window_root/usr/share/metainfo/$app_id.metainfo.xml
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
    if report=$(appstreamcli validate-tree --no-net "$window_root" 2>&1); then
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
    [[ -f $window_root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no icon $icon.svg in $window_package"
    [[ $icon == "$app_id" ]] || fail "the icon is named $icon, not $app_id"
    exec=$(sed -n 's/^Exec=//p' "$desktop")
    [[ -x $window_root/usr/bin/${exec%% *} ]] || fail "the menu entry starts $exec, which $window_package does not hold"
    # The programs it provides are those of the package that holds it, which
    # a software centre installs for them.
    listed=$(sed -n 's|^ *<binary>\(.*\)</binary>$|\1|p' "$metainfo" | LC_ALL=C sort)
    held=$(find "$window_root/usr/bin" -mindepth 1 -printf '%f\n' | LC_ALL=C sort)
    [[ $listed == "$held" ]] ||
      fail "the metainfo provides ${listed//$'\n'/ }; $window_package holds ${held//$'\n'/ } (kolvento_install_program)"
    ;;

  lintian)
    open_package "$1"
    need lintian lintian
    # Errors and warnings, pedantic ones too, fail the test; notes are printed
    # for the log. Both packages at once, so that lintian also looks at them
    # as one source's.
    lintian --pedantic --display-info --fail-on none "${debs[@]}" >"$work/lintian.log" 2>&1 || true
    cat "$work/lintian.log"
    if grep -qE '^(E|W): ' "$work/lintian.log"; then
      fail "lintian reports errors or warnings (above)"
    elif ! lintian --fail-on error,warning "${debs[@]}" >/dev/null 2>&1; then
      fail "lintian fails on the packages: $(lintian "${debs[@]}" 2>&1 | tail -n 3)"
    else
      echo "ok   lintian --pedantic reports no error and no warning on $(basename -a "${debs[@]}" | paste -sd ' ')"
    fi
    ;;

  container)
    open_package "$1"
    containerfile=$2
    # The image is built from the terminal tools' package as CPack names it,
    # which the file copies in and installs by a pattern: the pattern must
    # name that package's file and no other's.
    copied=$(sed -n 's/^COPY \([^ ]*\.deb\) .*/\1/p' "$containerfile")
    installed=$(sed -n 's|.*apt-get install .* /tmp/\([^ ]*\.deb\).*|\1|p' "$containerfile")
    if [[ -z $copied || -z $installed ]]; then
      fail "$containerfile has no COPY of a .deb and no apt-get install of it"
    else
      for pattern in "$copied" "$installed"; do
        # shellcheck disable=SC2053 # the pattern is the Containerfile's glob
        [[ $(basename "$tools_deb") == $pattern ]] || fail "$pattern does not name $(basename "$tools_deb")"
        # shellcheck disable=SC2053
        [[ -z $window_deb || $(basename "$window_deb") != $pattern ]] || fail "$pattern also names $(basename "$window_deb")"
      done
    fi
    # The package's Depends are this distribution's versions: the image's base
    # must be the same Debian release.
    base=$(sed -n 's/^FROM \(.*\)/\1/p' "$containerfile")
    # shellcheck source=/dev/null
    release=$(. /etc/os-release && echo "${ID:-}:${VERSION_ID:-}")
    if [[ $release == debian:* ]]; then
      [[ $base == *debian:"${release#debian:}"* ]] || fail "the image is built FROM $base, the package on Debian ${release#debian:}"
    else
      echo "the package is built on $release, not Debian: the image's base ($base) is not compared"
    fi
    ok 0 "$containerfile installs $(basename "$tools_deb") by $copied on $base"
    ;;

  *)
    echo "unknown step $step"
    exit 2
    ;;
esac

[[ $failures -eq 0 ]] || exit 1
