#!/usr/bin/env bash
# The editor's opening time and idle cost, on a virtual X display:
#   - from effEditOpen to the first picture on the screen, median of RUNS
#     openings (lyrena editor --verbose looks for it between idle calls);
#   - the processor time of the user-interface thread (idle calls every
#     20 ms, window events, the editor's 50 ms tick) over SECONDS of an open
#     editor with nothing changing, from getrusage of that thread.
#
#   scripts/measure/editor_timing.sh [BUILD] [PLUGIN] [RUNS] [SECONDS]
#       (defaults: build, BUILD/LYRENA/lyrena.so, 10, 30)
set -euo pipefail
build=${1:-build}
plugin=${2:-$build/LYRENA/lyrena.so}
runs=${3:-10}
seconds=${4:-30}
xvfb="xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp'"

times=()
for ((i = 0; i < runs; ++i)); do
    line=$(eval "$xvfb" "$build/lyrena" editor "$plugin" --seconds 0.3 --verbose 2>&1 | grep 'first picture')
    times+=("$(sed 's/.*first picture after \([0-9.]*\) ms.*/\1/' <<<"$line")")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "effEditOpen to first picture: median %.1f ms of %d runs (%.1f .. %.1f)\n", m, NR, v[1], v[NR] }'
eval "$xvfb" "$build/lyrena" editor "$plugin" --seconds "$seconds" --verbose 2>&1 | grep 'processor time'
