#!/bin/sh
# Start-up of the program against mpv on one channel of the same recording
# (a 1600x1000 screen, a recording with sound), rounds of the two
# interleaved; prints the machine load before and after, as both figures
# depend on it.
#   run.sh <build folder with CORVANE_BUILD_BENCH=ON> [rounds, default 7] [program ...]
# Programs named after the rounds (Corvane of other program folders, say
# before and after a change) are measured in every round beside mpv.
# mpv must be installed (it is the peer of this benchmark only). Both players
# play sound through the user's sound server; on a machine without one,
# pulseaudio must be installed: a private server of it with a null sink is
# started for the run.
set -eu
build=${1:?build folder}
rounds=${2:-7}
[ $# -ge 2 ] && shift 2 || shift $#
command -v mpv >/dev/null || { echo "mpv is not installed" >&2; exit 1; }
echo "load: $(uptime)"
"$build/bench/corvane_startup_bench" "$rounds" "$@"
echo "load: $(uptime)"
