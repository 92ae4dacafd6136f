#!/usr/bin/env bash
# A picture of the score page in use, taken as a musician works: four notes
# drawn with the pen on an empty score, "Hel- lo world now" typed under them,
# a pitch bend drawn on the third note in the pitch view. Writes
# OUTDIR/score-notes.png (note view) and OUTDIR/score-pitch.png (pitch view).
#
#   scripts/measure/score_shot.sh OUTDIR [BUILD]   (default build)
#
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
if [ $# -lt 1 ]; then
    echo "usage: $0 OUTDIR [BUILD]" >&2
    exit 2
fi
out=$1
build=${2:-build}
mkdir -p "$out"

if [ -z "${LYRENA_SHOTS_DISPLAY:-}" ]; then
    LYRENA_SHOTS_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi

# The installation folder without a default project: the score starts empty.
# Settings and undo files stay in the build.
export LYRENA_HOME=${LYRENA_HOME:-$build/test-home/}
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$build/test-config}
export XDG_STATE_HOME=${XDG_STATE_HOME:-$build/test-state}
"$build/lyrena" editor "$build/LYRENA/lyrena.so" --page 0 --seconds 300 &
editor=$!
trap 'kill "$editor" 2>/dev/null || true' EXIT
window=
for _ in $(seq 100); do
    window=$(xdotool search --name '^lyrena editor' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "$0: the editor's window did not appear" >&2; exit 1; }
sleep 1

# The score control's corner from the layout, and its default view: eight
# quarter notes across 652 pixels from x + 64, rows 8 pixels high with pitch
# 24 at the bottom of the grid (y + 436).
read -r left top < <(awk '$1 == "SCOR" { print $4, $3; exit }' "$(dirname "$0")/../../data/layout/layout.txt")
xq() { awk -v q="$1" -v l="$left" 'BEGIN { printf "%d", l + 64 + q * 652 / 8 }'; }
yp() { awk -v p="$1" -v t="$top" 'BEGIN { printf "%d", t + 436 - 8 * (p - 24) - 4 }'; }
move() { xdotool mousemove --window "$window" "$1" "$2"; }
tool() { xdotool mousemove --window "$window" $((left + $1 + 10)) $((top + 12)) click 1; sleep 0.3; }
drag() {  # x0 y0 x1 y1 ...: pressed at the first point, released at the last
    move "$1" "$2"; sleep 0.2; xdotool mousedown 1; shift 2
    while [ $# -ge 2 ]; do sleep 0.05; move "$1" "$2"; shift 2; done
    sleep 0.1; xdotool mouseup 1; sleep 0.3
}

tool 84  # pen
pitches=(57 64 60 67)
for k in 0 1 2 3; do
    y=$(yp "${pitches[$k]}")
    drag "$(xq $((2 * k)).1)" "$y" "$(xq $((2 * k + 1)).5)" "$y" "$(xq $((2 * k + 1)).8)" "$y"
done
# The first note's lyric label lies just above it.
move "$(xq 0.04)" $(( $(yp 57) - 4 - 8 )); xdotool click 1; sleep 0.3
xdotool type --delay 40 'Hel- lo world now'
xdotool key Return; sleep 0.3
tool 274  # pitch view
drag "$(xq 4.2)" "$(yp 60)" "$(xq 4.6)" "$(yp 61)" "$(xq 5.0)" "$(yp 62)" "$(xq 5.4)" "$(yp 61)" "$(xq 5.9)" "$(yp 60)"
move $((left + 400)) $((top + 300)); sleep 0.5
import -window "$window" "$out/score-pitch.png"; echo "$out/score-pitch.png"
tool 253  # note view
move $((left + 400)) $((top + 300)); sleep 0.5
import -window "$window" "$out/score-notes.png"; echo "$out/score-notes.png"
