#!/bin/bash
# Checks that every include runs downward through the source folders: a
# folder includes only itself and the folders before it in the list below
# (voice before params: the parameter interface holds the parts' phoneme
# models). tests/, bench/ and fuzz/ may include anything and are not read.
#
#   scripts/check_layers.sh [-v] [SOURCE_DIR]
#
# Fails (exit 1) naming file, line and both folders of every include that
# runs upward or leaves the source folders; -v lists every include checked.
set -euo pipefail

LAYERS="platform support files engine voice params score gui editors plugin host"

verbose=0
if [ "${1:-}" = "-v" ]; then verbose=1; shift; fi
root=${1:-"$(dirname "$0")/.."}
cd "$root"

dirs=()
for d in $LAYERS; do [ -d "$d" ] && dirs+=("$d"); done
if [ ${#dirs[@]} -eq 0 ]; then echo "layer check: no source folders in $(pwd)" >&2; exit 1; fi
mapfile -d '' files < <(find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 | sort -z)

awk -v layers="$LAYERS" -v verbose="$verbose" '
BEGIN { n = split(layers, order, " "); for (i = 1; i <= n; ++i) rank[order[i]] = i }
/^[ \t]*#[ \t]*include[ \t]*["<]/ {
    quoted = match($0, /"[^"]*"/)
    if (!quoted) match($0, /<[^>]*>/)
    target = substr($0, RSTART + 1, RLENGTH - 2)
    split(FILENAME, part, "/"); from = part[1]
    if (index(target, "/") == 0) next          # a file beside it or a system header
    to = substr(target, 1, index(target, "/") - 1)
    if (!(to in rank)) {
        if (!quoted) next                       # <sys/types.h> and the like
        printf "%s:%d: %s includes \"%s\", outside the source folders\n", FILENAME, FNR, from, target
        ++bad; next
    }
    ++checked
    if (rank[to] > rank[from]) {
        printf "%s:%d: %s includes %s (%s is above %s): \"%s\"\n", FILENAME, FNR, from, to, to, from, target
        ++bad
    } else if (verbose) {
        printf "%s:%d: %s -> %s\n", FILENAME, FNR, from, to
    }
}
END {
    if (bad) { printf "layer check: %d of %d includes run upward; order: %s\n", bad, checked, layers; exit 1 }
    printf "layer check: %d includes, all downward (%s)\n", checked, layers
}' "${files[@]}"
