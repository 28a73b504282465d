#!/usr/bin/env bash
# The catalogs are whole: every message of the code (po/extract.sh) is in
# each po/*.po, translated and not fuzzy, each catalog has no message the code
# no longer says, and msgfmt accepts it with its format checks.
set -euo pipefail
cd "$(dirname "$0")"
template=$(mktemp)
trap 'rm -f "$template"' EXIT
./extract.sh >"$template"
status=0
for po in *.po; do
  statistics=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1) || status=1
  echo "$po: $statistics"
  if [[ $statistics == *untranslated* || $statistics == *fuzzy* ]]; then
    echo "$po: translate every message and clear the fuzzy marks" >&2
    status=1
  fi
  if ! msgcmp "$po" "$template"; then
    echo "$po: messages of the code are missing above: add them with their translation" >&2
    status=1
  fi
  if ! msgcmp --use-untranslated "$template" "$po" 2>/dev/null; then
    echo "$po: messages that the code no longer says (msgcmp --use-untranslated, template against $po): remove them" >&2
    status=1
  fi
done
exit $status
