#!/bin/sh
# Reading a 10-minute 4-channel ".grec" recording: every frame through the
# plug-in against `cat` of the same files (both from the page cache).
#   run.sh <build folder> [recording folder]
# The build folder needs CORVANE_BUILD_BENCH=ON (bench_reelfmt_read) and the
# recording writer (corvane-recwriter). The recording is made once and kept.
set -eu
build=${1:?build folder}
rec=${2:-/tmp/corvane-bench-grec-10min}
if [ ! -d "$rec" ] || [ -z "$(find "$rec" -name '*.grec' | head -n 1)" ]; then
  echo "writing the recording into $rec ..."
  "$build/tools/corvane-recwriter" --root "$rec" --format grec --seconds 600 --channels 4 \
    --audio ulaw --start 2026-03-07T10:00:00 >/dev/null
fi
files=$(find "$rec" -name '*.grec' | sort)
bytes=$(cat $files | wc -c)
# Warm the page cache, then time the plain copy (best of 5).
cat $files >/dev/null
best=""
for i in 1 2 3 4 5; do
  start=$(date +%s.%N)
  cat $files >/dev/null
  end=$(date +%s.%N)
  t=$(echo "$end - $start" | bc -l)
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done
echo "cat:         $(echo "$bytes / 1000000" | bc -l | xargs printf '%.1f') MB, best of 5 passes $(printf '%.3f' "$best") s, $(echo "$bytes / 1000000 / $best" | bc -l | xargs printf '%.1f') MB/s"
"$build/bin/bench_reelfmt_read" --passes 5 $files
