#!/bin/sh
# Listing of day folders of 1 and 1,000 recordings (and of a larger one when
# its size is given), rounds interleaved; prints the machine load before and
# after, as the figures depend on it.
#   run.sh <build folder with CORVANE_BUILD_BENCH=ON> [rounds, default 7] [large size, e.g. 10000]
# CORVANE_LISTING_OTHER=<another build's bin folder> times that build's program
# too, in the same rounds (before and after a change).
set -eu
build=${1:?build folder}
shift
echo "load: $(uptime)"
"$build/bench/corvane_listing_bench" "$@"
echo "load: $(uptime)"
