#!/usr/bin/env bash
# kaitai_test.sh BUILD_DIR SCENARIO_DIR: the Kaitai Struct descriptions beside
# this script against the programs in BUILD_DIR, from JavaScript and from
# Python (kaitai_test.js and kaitai_python_test.py say what they check). The
# compilers (0.11 and 0.10), the JavaScript runtime and the YAML reader come
# from the npm registry, at the versions package-lock.json pins, into
# BUILD_DIR/npm/kaitai: installed anew only when the lock file changed, never
# globally. The Python runtime is Debian's python3-kaitaistruct, run by
# Debian's python3.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1
scenarios=$2

for tool in node npm /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "kaitai_test.sh: $tool is not installed (./test installs it)" >&2; exit 1; }
done

npm_dir=$build/npm/kaitai
stamp=$npm_dir/installed.package-lock.json
if ! cmp -s "$here/package-lock.json" "$stamp" || [[ ! -d $npm_dir/node_modules ]]; then
  rm -f "$stamp"
  mkdir -p "$npm_dir"
  cp "$here/package.json" "$here/package-lock.json" "$npm_dir/"
  npm ci --prefix "$npm_dir" --no-audit --no-fund --ignore-scripts --loglevel=error
  cp "$here/package-lock.json" "$stamp"
fi

work=$build/kaitai-test
rm -rf "$work"
mkdir -p "$work"
NODE_PATH=$npm_dir/node_modules node "$here/kaitai_test.js" "$here" "$work" "$build" "$scenarios"
/usr/bin/python3 "$here/kaitai_python_test.py" "$work/python" "$build" "$scenarios" "$work/python-files"
