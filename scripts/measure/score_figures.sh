#!/usr/bin/env bash
# The score editor's figures on a virtual X display (BUILD/tests/score_figures),
# with the default project's song on page 0:
#   - lyric typing: a real key press (xdotool) -> the lyric redrawn on the
#     screen (idle calls every millisecond, the 50 ms tick's wait included),
#     median over KEYS keys, and the idle call that redrew it;
#   - following: processor time of the user-interface thread while the song
#     plays (an audio thread at the pace of real time) and the editor follows
#     it, idle calls every 20 ms, over SECONDS.
#
#   scripts/measure/score_figures.sh [BUILD] [KEYS] [SECONDS]   (defaults: build, 20, 12)
set -euo pipefail
build=${1:-build}
keys=${2:-20}
seconds=${3:-12}
command -v xdotool >/dev/null || { echo "score_figures.sh: xdotool is not installed" >&2; exit 1; }
# The build's installation folder (with the default project); the user's
# settings and undo files left alone.
export LYRENA_HOME=${LYRENA_HOME:-$build/LYRENA/}
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$build/test-config}
export XDG_STATE_HOME=${XDG_STATE_HOME:-$build/test-state}
xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp' "$build/tests/score_figures" "$keys" "$seconds"
