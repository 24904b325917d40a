#!/bin/sh
# Decode cost and real-time capacity of the engine against FFmpeg, each pair
# measured in the same run, at 704x576 with the light picture and with a
# textured picture at about 2 Mbit/s. Prints the machine load before each
# measurement, as both figures depend on it.
#   run.sh <bench build folder> [seconds per recording, default 20]
# Capacity: the engine's real-time channels on two cores (the process bound
# to CPUs 0 and 1) against `ffmpeg -re -threads 1` processes, one set per
# core; the ratio is engine / ffmpeg (goal: at least 1).
# Overload: 128 channels on the two cores; the pictures each drew in 10 s
# (every channel should go on showing at least its key frames, and none fewer
# than a third of the median), with the cores to themselves and beside four
# busy processes bound to the same cores.
set -eu
build=${1:?bench build folder}
seconds=${2:-20}
bench="$build/bench/clipturn_decode_bench"
echo "load: $(uptime)"
"$bench" cpu "$seconds"
echo "load: $(uptime)"
"$bench" capacity "$seconds"
echo "load: $(uptime)"
"$bench" overload 128 10
echo "load: $(uptime)"
"$bench" overload 128 10 4
echo "load: $(uptime)"
