# Shared by ./run and ./test: install what is missing, configure and build.
# Sourced, not run.

# Debian packages the build needs, and those only the tests need.
BUILD_PACKAGES=(g++ cmake ninja-build libgtest-dev libbenchmark-dev libcli11-dev libssl-dev qt6-base-dev libqt6svg6
  qt6-translations-l10n fonts-paratype qt6-svg-dev help2man gettext libc-l10n ccache nlohmann-json3-dev libtomlplusplus-dev libboost-dev
  libjs-chart.js libkissfft-dev)
TEST_PACKAGES=(xvfb xauth sox espeak-ng time python3 clang-format clang-tidy clang libclang-rt-14-dev
  dpkg-dev lintian man-db desktop-file-utils appstream parallel locales python3-scipy nodejs
  python3-jsonschema python3-kaitaistruct chromium chromium-driver python3-selenium tmux jq openbox x11-utils
  slurmctld slurmd slurm-client munge)
# The Windows build that ./test makes and tests under Wine: the cross compiler
# (with POSIX threads, for std::thread), Wine, GoogleTest's sources, and
# dpkg-source, which unpacks KISS FFT's Debian source (scripts/debian_source.sh);
# for the window, its icon drawn from the SVG (librsvg2-bin, icoutils), and its
# test: Wine's Tahoma (fonts-wine, only recommended by Wine), real input
# (xdotool) and screenshots (x11-apps, netpbm).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 googletest dpkg-dev librsvg2-bin icoutils fonts-wine xdotool
  x11-apps netpbm)

# NSIS (makensis), which makes the Windows installer, and rsvg-convert, which
# draws its icon.
WINDOWS_PACKAGES+=(nsis librsvg2-bin)

# The compiler cache, when installed (ccache is among the build packages): a
# fresh clone on a machine that built before compiles only what changed. Paths
# under the clone are made relative to the build directory, and the directory
# a file is compiled in is left out of the key, so that one clone's objects
# serve another's.
export CCACHE_BASEDIR=$ROOT
export CCACHE_NOHASHDIR=true

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# npm, which the Kaitai Struct test installs its packages with (into the build
# tree): part of some builds of the nodejs package (NodeSource's), a package of
# its own in Debian's.
ensure_npm() {
  command -v npm >/dev/null 2>&1 || ensure_packages npm
}

# Installs the named packages that are not installed yet; nothing when all are.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "Installing: ${missing[*]}" >&2
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build_in DIR [cmake options...]: configure (once) and build the project in DIR.
# BUILD_TARGETS, when set, limits the build to those targets. Compiles through
# ccache when it is installed.
build_in() {
  local dir=$1
  shift
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  if [[ -n ${BUILD_TARGETS:-} ]]; then
    # shellcheck disable=SC2086
    cmake --build "$ROOT/$dir" --target $BUILD_TARGETS
  else
    cmake --build "$ROOT/$dir"
  fi
}
