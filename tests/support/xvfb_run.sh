#!/bin/sh
# Runs a test program on a virtual X display of its own: xvfb-run -a picks a
# free display number, so that tests run side by side; -noreset keeps the
# server from resetting between tests, when its last client has gone.
# --no-shm first: a server without the shared-memory extension, as a remote
# display is. Without xvfb-run the test is skipped (exit 77).
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed: skipped"; exit 77; }
server="-screen 0 1280x1024x24 -nolisten tcp -noreset"
if [ "$1" = "--no-shm" ]; then server="$server -extension MIT-SHM"; shift; fi
exec xvfb-run -a -s "$server" "$@"
