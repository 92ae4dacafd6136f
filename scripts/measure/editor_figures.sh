#!/usr/bin/env bash
# The editor's redraw figures on a virtual X display (BUILD/tests/editor_figures):
#   - one knob after the host changed its parameter: from setParameter to the
#     knob's new picture on the screen (idle calls every millisecond, the wait
#     for the editor's 50 ms tick included), and the idle call that redrew it;
#   - a page switch: the idle call that took a real tab click (xdotool), drew
#     the page and presented it;
#   - the processor time of the idle calls (every 20 ms) with nothing changing.
# Medians over CHANGES knob changes and SWITCHES page switches; the idle cost
# over SECONDS.
#
#   scripts/measure/editor_figures.sh [BUILD] [CHANGES] [SWITCHES] [SECONDS]
#       (defaults: build, 60, 25, 12)
set -euo pipefail
build=${1:-build}
changes=${2:-60}
switches=${3:-25}
seconds=${4:-12}
command -v xdotool >/dev/null || { echo "editor_figures.sh: xdotool is not installed" >&2; exit 1; }
# The build's plug-in data, the user's settings left alone.
export LYRENA_HOME=${LYRENA_HOME:-$build/test-home/}
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$build/test-config}
export XDG_STATE_HOME=${XDG_STATE_HOME:-$build/test-state}
xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp' "$build/tests/editor_figures" "$changes" "$switches" "$seconds"
