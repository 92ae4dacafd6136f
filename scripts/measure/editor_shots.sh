#!/usr/bin/env bash
# Pictures of the editor as a musician sees it, on a virtual X display: the
# five pages (page-0.png .. page-4.png), a filter sub-page and a spectrum
# sub-page of the phoneme and voice tabs (subpage-10.png, subpage-20.png), an
# open value menu (menu-selection.png, the voice model selection of the voice
# page), the phoneme set menu (menu-phoneme-sets.png), the help menu
# (menu-help.png, a right click on the background), the
# about box (dialog-about.png) and the preferences (dialog-preferences.png).
# The pages are reached as a user does: clicks on the page tabs.
#
#   scripts/measure/editor_shots.sh OUTDIR [BUILD] [PLUGIN]
#       (defaults: build, BUILD/LYRENA/lyrena.so)
#
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
if [ $# -lt 1 ]; then
    echo "usage: $0 OUTDIR [BUILD] [PLUGIN]" >&2
    exit 2
fi
out=$1
build=${2:-build}
plugin=${3:-$build/LYRENA/lyrena.so}
mkdir -p "$out"

if [ -z "${LYRENA_SHOTS_DISPLAY:-}" ]; then
    LYRENA_SHOTS_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi

"$build/lyrena" editor "$plugin" --seconds 300 &
editor=$!
trap 'kill "$editor" 2>/dev/null || true' EXIT

window=
for _ in $(seq 100); do
    window=$(xdotool search --name '^lyrena editor' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "$0: the editor's window did not appear" >&2
    exit 1
fi
sleep 1

# The editor is the host window's child at its top-left corner: client
# coordinates of the editor are the window's.
# The centre of the first control of the layout with that code and binding.
layout=$(dirname "$0")/../../data/layout/layout.txt
centre() {
    awk -v code="$1" -v space="$2" -v entry="$3" \
        '$1 == code && $11 == space && $12 == entry { print int(($4 + $6) / 2), int(($3 + $5) / 2); exit }' "$layout"
}
click() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; sleep 0.4; }
move() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.3; }
shot() { import -window "$window" "$out/$1.png"; echo "$out/$1.png"; }
tab() { click 18 $((116 + 75 * $1 + 30)); }
away() { move 450 590; }

for page in 1 2 3 4 0; do
    tab "$page"
    away
    shot "page-$page"
done

# The phoneme tab again: its first filter page; twice more on the voice tab
# from page 1: the first spectrum page.
tab 2; tab 2; away; shot subpage-10
tab 1; tab 1; away; shot subpage-20

# A value menu: the voice model selection at the top of the voice page
# (by the score page: the voice tab from a spectrum page steps on).
tab 0
tab 1
click $(centre SLC2 0 78)
shot menu-selection
xdotool key Escape; sleep 0.3
# The phoneme set menu with its factory sets open.
read -r x y < <(centre SLC2 0 71)
click "$x" "$y"
move $((x + 10)) $((y + 14))
shot menu-phoneme-sets
xdotool key Escape; sleep 0.3

# The help menu, and the about box its last entry opens.
tab 0
click 600 48 3
shot menu-help
click 650 93
away
shot dialog-about
click 450 300

# The preferences: the master panel's button on page 4.
tab 4
click $(centre BTN2 9 123)
away
shot dialog-preferences
