#!/usr/bin/env bash
# The Windows packages, checked as a Windows user gets them, under Wine:
#
#   windows_package_test.sh build BUILD_DIR WORK      make the zip and the installer with CPack into WORK, and
#                                                     the same tree with plain cmake --install into WORK/installed
#   windows_package_test.sh zip BUILD_DIR WORK        the zip holds that tree, and what a user looks for in it;
#                                                     its tools run where it was unpacked
#   windows_package_test.sh installer BUILD_DIR WORK  the installer is 64-bit, installs silently into Program
#                                                     Files, puts the tools on a PATH longer than NSIS's 1024
#                                                     characters only when asked, once; the installed tools run;
#                                                     the uninstaller leaves no file, no registry key and no
#                                                     PATH entry behind
#
# From the environment (packaging/windows/windows_packages.cmake): KOLVENTO_CMAKE, KOLVENTO_CPACK, KOLVENTO_WINE, KOLVENTO_WINESERVER,
# KOLVENTO_TEST_WINEPREFIX (the tests' prefix, with its server kept running), KOLVENTO_SOURCE_DIR,
# KOLVENTO_BUILD_CLI (the build's kolvento-cli.exe; empty while the Windows build makes no programs, when the
# packages hold the documents alone and no tool is run) and KOLVENTO_PROGRAMS (every program's file name, by
# commas), and KOLVENTO_WINDOW_PROGRAMS (those of them with an entry in the Start menu).
set -eEuo pipefail
say_failed() { if [[ $BASHPID == "$$" ]]; then echo "FAIL line $2: $3 (status $1)" >&2; fi; }
trap 'say_failed $? $LINENO "$BASH_COMMAND"' ERR
step=$1 build=$2 work=$3

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
failures=0
ok() {
  [[ $failures -ne $1 ]] || echo "ok   $2"
}
finish() {
  if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
  fi
}

programs=()
[[ -z $KOLVENTO_PROGRAMS ]] || IFS=, read -r -a programs <<<"$KOLVENTO_PROGRAMS"
window_programs=()
[[ -z ${KOLVENTO_WINDOW_PROGRAMS:-} ]] || IFS=, read -r -a window_programs <<<"$KOLVENTO_WINDOW_PROGRAMS"
# Without kolvento-cli in the build, the checks that run it are left out, and
# said to be.
without_cli() {
  [[ -z $KOLVENTO_BUILD_CLI ]] || return 1
  echo "note $1: the build makes no kolvento-cli.exe yet"
}
wine_quiet=(env WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
# in_prefix PREFIX COMMAND...: a Windows program (or Wine's own) run in PREFIX.
in_prefix() {
  local prefix=$1
  shift
  "${wine_quiet[@]}" WINEPREFIX="$prefix" "$KOLVENTO_WINE" "$@"
}

# The files under a tree, one path a line, sorted.
files_of() {
  (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort)
}

# What a user looks for in every package: the programs, README, licence, the
# documents, the JSON Schemas, the Kaitai Struct descriptions, the example
# scenarios (each file of the source's folders).
expected_files() {
  local program file
  for program in "${programs[@]}"; do echo "bin/$program"; done
  echo README.md
  echo LICENSE.txt
  echo doc/file-format.md
  echo doc/scenarios.md
  for file in "$KOLVENTO_SOURCE_DIR"/docs/schemas/*.schema.json; do echo "doc/schemas/${file##*/}"; done
  for file in "$KOLVENTO_SOURCE_DIR"/docs/kaitai/*.ksy; do echo "kaitai/${file##*/}"; done
  for file in "$KOLVENTO_SOURCE_DIR"/scenarios/*.toml; do echo "scenarios/${file##*/}"; done
}

# check_tree ROOT WHAT [OWN]: ROOT holds every expected file, and exactly what
# cmake --install installed, with OWN (a file of the installer's own) beside.
check_tree() {
  local root=$1 what=$2 own=${3:-} since=$failures missing
  missing=$(LC_ALL=C comm -23 <(expected_files | LC_ALL=C sort) <(files_of "$root"))
  [[ -z $missing ]] || fail "$what lacks:"$'\n'"$missing"
  if ! diff <(files_of "$work/installed") <(files_of "$root" | grep -vxF "${own:-/}") >"$work/tree.diff"; then
    fail "$what differs from cmake --install's tree (< installed, > $what):"$'\n'"$(cat "$work/tree.diff")"
  fi
  if cmp -s "$root/README.md" "$KOLVENTO_SOURCE_DIR/README.md"; then :; else fail "$what: README.md is not the source's"; fi
  ok "$since" "$what holds the programs, README, licence, documents, schemas, Kaitai descriptions, scenarios, and only cmake --install's tree"
}

# check_tools PREFIX BIN_DIR WHAT: every terminal tool in BIN_DIR (a Windows
# path) answers --version as the build's kolvento-cli does, and its
# kolvento-cli makes the same file as the build's, with recordings.
check_tools() {
  local prefix=$1 bin_dir=$2 what=$3 since=$failures program expected actual
  if without_cli "$what: no tool run"; then return; fi
  expected=$(cd "$work" && in_prefix "$KOLVENTO_TEST_WINEPREFIX" "$KOLVENTO_BUILD_CLI" --version)
  [[ $expected == "kolvento-cli "* ]] || fail "the build's kolvento-cli --version says '$expected'"
  for program in "${programs[@]}"; do
    [[ $program == kolvento-cli.exe || $program == kolvento-inspect.exe || $program == kolvento-damage.exe ]] || continue
    actual=$(cd "$work" && in_prefix "$prefix" "$bin_dir\\$program" --version) || fail "$what: $program --version failed"
    # Each tool names itself, at the build's version.
    [[ $actual == "${program%.exe} ${expected#kolvento-cli }" ]] ||
      fail "$what: $program --version says '$actual', not '${program%.exe} ${expected#kolvento-cli }'"
  done
  rm -rf "$work/made"
  mkdir -p "$work/made/package" "$work/made/build"
  (cd "$work/made/package" && in_prefix "$prefix" "$bin_dir\\kolvento-cli.exe" --quiet --seed 41 --count 30 --recordings) ||
    fail "$what: kolvento-cli --recordings failed"
  (cd "$work/made/build" && in_prefix "$KOLVENTO_TEST_WINEPREFIX" "$KOLVENTO_BUILD_CLI" --quiet --seed 41 --count 30 --recordings) ||
    fail "the build's kolvento-cli --recordings failed"
  if [[ ! -s $work/made/build/Rozmowy.XA6 ]]; then
    fail "the build's kolvento-cli made no Rozmowy.XA6"
  elif ! cmp "$work/made/build/Rozmowy.XA6" "$work/made/package/Rozmowy.XA6"; then
    fail "$what: kolvento-cli's Rozmowy.XA6 is not the build's"
  fi
  ok "$since" "$what: the tools answer --version, and kolvento-cli makes the build's file"
}

case $step in
  build)
    rm -rf "$work"
    mkdir -p "$work"
    # The programs are stripped in the packages, as in cmake --install --strip.
    "$KOLVENTO_CMAKE" --install "$build" --prefix "$work/installed" --strip >"$work/install.log"
    "$KOLVENTO_CPACK" --config "$build/CPackConfig.cmake" -G "ZIP;NSIS" -B "$work" >"$work/cpack.log" 2>&1 || {
      cat "$work/cpack.log"
      find "$work/_CPack_Packages" -name NSISOutput.log -exec tail -n 30 {} +
      exit 1
    }
    ls "$work"/kolvento-*-win64.zip "$work"/kolvento-*-win64.exe
    ;;

  zip)
    zip=$(find "$work" -maxdepth 1 -name 'kolvento-*-win64.zip' -print -quit)
    [[ -n $zip ]] || { echo "no zip in $work: the windows_package_build test did not run or failed"; exit 1; }
    name=$(basename "$zip" .zip)
    since=$failures
    # One folder named as the zip, so that unpacking it puts nothing beside.
    "$KOLVENTO_CMAKE" -E tar tf "$zip" | sed 's|/$||' >"$work/zip.list"
    stray=$(grep -v "^$name\(/\|$\)" "$work/zip.list" || true)
    [[ -z $stray ]] || fail "the zip holds entries outside $name/:"$'\n'"$stray"
    ok "$since" "the zip holds one folder, $name"
    rm -rf "$work/unzipped"
    mkdir -p "$work/unzipped"
    (cd "$work/unzipped" && "$KOLVENTO_CMAKE" -E tar xf "$zip")
    check_tree "$work/unzipped/$name" "the zip"
    unzipped_bin=$work/unzipped/$name/bin
    check_tools "$KOLVENTO_TEST_WINEPREFIX" "Z:${unzipped_bin//\//\\}" "from the unpacked zip"
    finish
    ;;

  installer)
    installer=$(find "$work" -maxdepth 1 -name 'kolvento-*-win64.exe' -print -quit)
    [[ -n $installer ]] || { echo "no installer in $work: the windows_package_build test did not run or failed"; exit 1; }
    since=$failures
    # Its PE header: the machine x86-64 (0x8664), the optional header PE32+
    # (0x20b).
    pe_header=$(od -An -tu4 -j 60 -N 4 "$installer" | tr -d ' ')
    machine=$(od -An -tx2 -j $((pe_header + 4)) -N 2 "$installer" | tr -d ' ')
    magic=$(od -An -tx2 -j $((pe_header + 24)) -N 2 "$installer" | tr -d ' ')
    [[ $machine == 8664 && $magic == 020b ]] ||
      fail "the installer is not a 64-bit Windows program: machine $machine, optional header $magic"
    ok "$since" "the installer is a 64-bit Windows program"

    # A prefix of this test's own, so that waiting for everything in it to
    # end (the uninstaller returns before it has finished) waits for nothing
    # else.
    prefix=$work/installer-prefix
    rm -rf "$prefix"
    wine_in() { in_prefix "$prefix" "$@"; }
    wait_prefix() { "${wine_quiet[@]}" WINEPREFIX="$prefix" "$KOLVENTO_WINESERVER" -w; }
    trap '"${wine_quiet[@]}" WINEPREFIX="$prefix" "$KOLVENTO_WINESERVER" -k 2>/dev/null || true' EXIT
    wine_in wineboot --init >"$work/installer-prefix.log" 2>&1
    wait_prefix
    environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
    uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kolvento'
    program_files=$prefix/drive_c/Program\ Files
    install_dir=$program_files/Kolvento
    tools_dir='C:\Program Files\Kolvento\bin'
    start_menu_entry=$prefix/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Kolvento.lnk
    # The system's PATH as the registry holds it (reg prints "Path REG_EXPAND_SZ value").
    system_path() {
      wine_in reg query "$environment_key" /v Path | tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]*SZ *//p'
    }

    # uninstall_leaves_nothing PATH: the uninstaller removes it all, and the
    # system's PATH is PATH again.
    uninstall_leaves_nothing() {
      local since=$failures
      wine_in "$install_dir/Uninstall.exe" /S || fail "the silent uninstall failed (status $?)"
      wait_prefix
      if [[ -e $install_dir ]]; then
        fail "the uninstaller left in $install_dir:"$'\n'"$(cd "$install_dir" && find . -printf '%P\n')"
      fi
      if wine_in reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstaller left $uninstall_key"; fi
      [[ ! -e $start_menu_entry ]] || fail "the uninstaller left $start_menu_entry"
      [[ $(system_path) == "$1" ]] ||
        fail "after the uninstall the PATH is not the one before the install:"$'\n'"$(system_path)"
      ok "$since" "the uninstaller leaves no file, no uninstall key and no PATH entry"
    }

    # A PATH longer than an NSIS string: Wine's own, then folders enough to
    # pass 1024 characters, one of them holding a semicolon's neighbours in
    # other cases than the tools' folder.
    wine_path=$(system_path)
    long_path=$wine_path
    for n in $(seq 1 40); do long_path+=";C:\\Tools\\Some vendor\\product number $n\\bin"; done
    long_path+=";C:\\PROGRAM FILES\\KOLVENTO\\BINARIES"
    [[ ${#long_path} -gt 1024 ]] || fail "the test's PATH is only ${#long_path} characters"
    wine_in reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null
    [[ $(system_path) == "$long_path" ]] || fail "the test could not set a PATH of ${#long_path} characters"

    # Without /PATH: installed, registered, the PATH as it was.
    since=$failures
    wine_in "$installer" /S || fail "the silent install failed (status $?)"
    wait_prefix
    check_tree "$install_dir" "the installed folder" Uninstall.exe
    [[ -f $install_dir/Uninstall.exe ]] || fail "no Uninstall.exe in $install_dir"
    registered=$(wine_in reg query "$uninstall_key" | tr -d '\r') || fail "no $uninstall_key after the install"
    version=$(sed -n 's/^ *DisplayVersion *REG_SZ *//p' <<<"$registered")
    [[ -n $version && $version == $(sed -n 's/^project(Kolvento VERSION \([0-9.]*\).*/\1/p' "$KOLVENTO_SOURCE_DIR/CMakeLists.txt") ]] ||
      fail "the uninstall key's DisplayVersion is '$version', not the project's version"
    grep -q "UninstallString *REG_SZ *\"C:\\\\Program Files\\\\Kolvento\\\\Uninstall.exe\"" <<<"$registered" ||
      fail "the uninstall key does not name C:\\Program Files\\Kolvento\\Uninstall.exe:"$'\n'"$registered"
    [[ $(system_path) == "$long_path" ]] || fail "an install without /PATH changed the PATH"
    if [[ ${#window_programs[@]} -gt 0 ]]; then
      [[ -f $start_menu_entry ]] || fail "no Start menu entry $start_menu_entry for ${window_programs[*]}"
      # Its working directory, as the link stores it (UTF-16): the opener's Documents.
      strings -el "$start_menu_entry" | grep -qxF '%USERPROFILE%\Documents' ||
        fail "the Start menu entry does not start in %USERPROFILE%\Documents: $(strings -el "$start_menu_entry" | tr '\n' ' ')"
    else
      [[ ! -e $start_menu_entry ]] || fail "a Start menu entry without the window: $start_menu_entry"
    fi
    ok "$since" "a silent install without /PATH: in Program Files, in the uninstall key with its version, the PATH untouched"

    # With /PATH, twice: the tools' folder once at the end of the PATH, the
    # rest of it kept whole.
    since=$failures
    wine_in "$installer" /S /PATH || fail "the silent install with /PATH failed (status $?)"
    wait_prefix
    [[ $(system_path) == "$long_path;$tools_dir" ]] ||
      fail "after an install with /PATH the PATH is not the old one and $tools_dir:"$'\n'"$(system_path)"
    wine_in "$installer" /S /PATH || fail "the second silent install with /PATH failed (status $?)"
    wait_prefix
    [[ $(system_path) == "$long_path;$tools_dir" ]] ||
      fail "a second install with /PATH did not keep the PATH as it was:"$'\n'"$(system_path)"
    ok "$since" "a silent install with /PATH puts the tools' folder on a PATH of ${#long_path} characters, once"

    check_tools "$prefix" "$tools_dir" "installed"
    wait_prefix
    uninstall_leaves_nothing "$long_path"

    # A PATH that names the tools' folder already, in other letters' case and
    # with a trailing backslash: an install with /PATH adds nothing, and the
    # uninstaller takes that entry out, the ones around it kept.
    since=$failures
    named_path="$wine_path;c:\\program files\\kolvento\\BIN\\;C:\\Other\\bin"
    wine_in reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$named_path" /f >/dev/null
    wine_in "$installer" /S /PATH || fail "the silent install with /PATH on a PATH naming it failed (status $?)"
    wait_prefix
    [[ $(system_path) == "$named_path" ]] ||
      fail "an install with /PATH added the tools' folder to a PATH that names it already:"$'\n'"$(system_path)"
    ok "$since" "a silent install with /PATH adds nothing to a PATH that names the tools' folder in other case"
    uninstall_leaves_nothing "$wine_path;C:\\Other\\bin"

    # A program started afterwards finds the tools by name. Wine gives its
    # programs only the first 1019 characters of the system's PATH (Windows
    # gives all of it), so this is seen on Wine's own, short, PATH.
    if without_cli "the tools by name on the PATH: not run"; then finish; exit 0; fi
    since=$failures
    wine_in reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$wine_path" /f >/dev/null
    wine_in "$installer" /S /PATH || fail "the silent install with /PATH on Wine's PATH failed (status $?)"
    wait_prefix
    by_name=$(cd "$work" && wine_in cmd /c kolvento-cli --version | tr -d '\r') || fail "kolvento-cli by name failed"
    [[ $by_name == "kolvento-cli "* ]] || fail "kolvento-cli by name on the PATH says '$by_name'"
    ok "$since" "a program started after the install finds kolvento-cli on the PATH"
    wait_prefix
    uninstall_leaves_nothing "$wine_path"
    finish
    ;;

  *)
    echo "usage: windows_package_test.sh build|zip|installer BUILD_DIR WORK" >&2
    exit 2
    ;;
esac
