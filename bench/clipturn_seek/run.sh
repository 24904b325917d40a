#!/bin/sh
# Paused seeks of the engine against FFmpeg and mpv, measured in the same
# run; prints the machine load before and after, as the figures depend on it.
#   run.sh <bench build folder> [rounds, default 7]
# mpv is the peer of this benchmark only: without it its column stays empty.
set -eu
build=${1:?bench build folder}
rounds=${2:-7}
echo "load: $(uptime)"
"$build/bench/clipturn_seek_bench" "$rounds"
echo "load: $(uptime)"
