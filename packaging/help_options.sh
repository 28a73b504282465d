# Sourced by the packaging tests. help_options PROGRAM: every option its
# --help names (--long and -s), anywhere in the text, one per line, sorted.
help_options() {
  "$1" --help | LC_ALL=C.UTF-8 grep -oE '(^|[^[:alnum:]-])--?[[:alnum:]][[:alnum:]-]*' |
    sed -E 's/^[^-]+//' | LC_ALL=C sort -u
}
