#!/bin/sh
# Writes seed corpora for the fuzz targets with the recording writer: small one-channel
# recordings in real layouts, sound, GPS and every ".grec" status layout, and the damage of
# worn and reused cards (clock jumps, older and later-stamped tails, a flipped picture length,
# an unfinished header or none written), each also cut, partly zeroed and with flipped header
# fields; folder listings of several recordings for the grouping target. Every input is
# shaped the way its target reads it (see the targets' sources).
#   make_seeds.sh <corvane-recwriter> <corpus root>
# Result: <corpus root>/fuzz_reelfmt_{kzw,vrel,zosk,readerr,group} and fuzz_clipturn_engine.
# The checked-in corpus is
# fuzz/corpus; the writer's output is repeatable, so a new run changes only what the writer
# changed.
set -eu
writer=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kzw=$root/fuzz_reelfmt_kzw
vrel=$root/fuzz_reelfmt_vrel
zosk=$root/fuzz_reelfmt_zosk
readerr=$root/fuzz_reelfmt_readerr
group=$root/fuzz_reelfmt_group
engine=$root/fuzz_clipturn_engine
rm -rf "$kzw" "$vrel" "$zosk" "$readerr" "$group" "$engine"
mkdir -p "$kzw" "$vrel" "$zosk" "$readerr" "$group" "$engine"

# The data of ".h264" and ".svr" files starts at 64 KiB.
data_start=65536
vrel_header=592
svr_header=56

# write <format> <out folder> [writer options]: one recording, prints the file's path.
write() {
  format=$1
  out=$2
  shift 2
  "$writer" --root "$out" --format "$format" --seconds 3 --channels 1 --fps 5 --size 64x64 \
    --key-interval 5 --status-interval 400 "$@" >/dev/null
  find "$out" -type f -name "*.$format"
}

# byte <value>: one raw byte.
byte() {
  printf "\\$(printf %03o "$1")"
}

# le16 <value>: an unsigned little-endian 16-bit word.
le16() {
  byte $(($1 & 255))
  byte $(($1 >> 8 & 255))
}

# le32 <value>: an unsigned little-endian 32-bit word.
le32() {
  le16 $(($1 & 65535))
  le16 $(($1 >> 16 & 65535))
}

# word <file> <offset>: an unsigned little-endian 32-bit word of a file.
word() {
  od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '
}

# poke <file> <offset> <bytes...>: overwrites bytes of a file in place.
poke() {
  file=$1
  at=$2
  shift 2
  for value in "$@"; do
    byte "$value" | dd of="$file" bs=1 seek="$at" conv=notrunc 2>/dev/null
    at=$((at + 1))
  done
}

# flip <file> <offset> <mask>: one byte of a file, some of its bits flipped.
flip() {
  value=$(od -An -tu1 -j"$2" -N1 "$1" | tr -d ' ')
  poke "$1" "$2" $((value ^ $3))
}

# Damaged copies of a recording: <file> <first data byte>. Prints the copies' paths.
damage() {
  file=$1
  first=$2
  size=$(wc -c <"$file")
  # Cut two thirds into its data, as a recorder that lost power leaves it.
  head -c $((first + (size - first) * 2 / 3)) "$file" >"$file.cut"
  # One 512-byte stretch zeroed in the middle of its data (a bad sector).
  cp "$file" "$file.zeroed"
  dd if=/dev/zero of="$file.zeroed" bs=1 count=512 seek=$((first + (size - first) / 2)) \
    conv=notrunc 2>/dev/null
  echo "$file.cut"
  echo "$file.zeroed"
}

# The variants of one format: <format> <sound> <its own damage...>. Writes one recording
# per variant into $work/<format>/<n>/ and prints their paths.
recordings() {
  format=$1
  sound=$2
  shift 2
  n=0
  for variant in "" "--audio $sound" "--fix-after 600" "--clock-jump 1200,3600" \
    "--clock-jump 1200,-3600" "--behind 2025-12-25T08:00:00 --behind-seconds 2" \
    "--behind 2026-01-01T13:00:00 --behind-seconds 2" \
    "--behind 2025-12-25T08:00:00 --behind-seconds 2 --behind-at-chunk" \
    "--flip-length 7" "$@"; do
    n=$((n + 1))
    # shellcheck disable=SC2086 # the variant's options are words
    write "$format" "$work/$format/$n" $variant
  done
}

# ".grec": the file as it is.
grec_files() {
  recordings grec ulaw --no-index "--no-index --behind 2026-01-01T13:00:00 --behind-seconds 2" \
    "--status offset" "--status typed" "--status packed" "--status opaque" "--audio aac"
}
n=0
for file in $(grec_files); do
  n=$((n + 1))
  cp "$file" "$kzw/seed_$n.grec"
done
plain=$(find "$work/grec/1" -type f -name '*.grec')
cp "$plain" "$work/plain.grec"
for file in $(damage "$work/plain.grec" 512); do cp "$file" "$kzw/"; done
# Header fields: the index offset, the data start, the start's hour.
cp "$plain" "$kzw/index-offset.grec" && flip "$kzw/index-offset.grec" 69 16
cp "$plain" "$kzw/data-start.grec" && flip "$kzw/data-start.grec" 72 64
cp "$plain" "$kzw/start.grec" && flip "$kzw/start.grec" 40 32

# ".h264": the 592-byte header, then the file from its data on.
vrel_input() {
  { head -c $vrel_header "$1"; tail -c +$((data_start + 1)) "$1"; } >"$2"
}
n=0
for file in $(recordings h264 voice --h264-data-end \
  "--h264-data-end --behind 2026-01-01T13:00:00 --behind-seconds 2"); do
  n=$((n + 1))
  vrel_input "$file" "$vrel/seed_$n.bin"
done
plain=$(find "$work/h264/1" -type f -name '*.h264')
ended=$(find "$work/h264/10" -type f -name '*.h264')
for file in $(damage "$ended" $data_start); do vrel_input "$file" "$vrel/$(basename "$file").bin"; done
# Header fields: the data end, the start's minute, the device tag.
vrel_input "$ended" "$vrel/data-end.bin" && flip "$vrel/data-end.bin" 69 2
vrel_input "$plain" "$vrel/start.bin" && flip "$vrel/start.bin" 41 64
vrel_input "$plain" "$vrel/family.bin" && flip "$vrel/family.bin" 81 1

# ".svr": the 56-byte header, a word with the number of index entries that follow, the
# entries, then the file from its data on.
zosk_input() {
  count=$(word "$1" 28)
  [ "$count" -le 4092 ] || count=4092
  { head -c $svr_header "$1"; le16 "$count"; tail -c +$((svr_header + 1)) "$1" |
    head -c $((16 * count)); tail -c +$((data_start + 1)) "$1"; } >"$2"
}
n=0
for file in $(recordings svr voice --svr-unfinished \
  "--svr-unfinished --behind 2025-12-25T08:00:00 --behind-seconds 2"); do
  n=$((n + 1))
  zosk_input "$file" "$zosk/seed_$n.bin"
done
plain=$(find "$work/svr/1" -type f -name '*.svr')
for file in $(damage "$plain" $data_start); do zosk_input "$file" "$zosk/$(basename "$file").bin"; done
# Header fields: the entry count (more than the file holds), the last stamp, the index state.
zosk_input "$plain" "$zosk/count.bin" && flip "$zosk/count.bin" 29 1
zosk_input "$plain" "$zosk/last-stamp.bin" && flip "$zosk/last-stamp.bin" 45 8
zosk_input "$plain" "$zosk/state.bin" && flip "$zosk/state.bin" 52 255

# Read errors: the reader (0 .grec, 1 .h264, 2 .svr), one 4 KB stretch or all from the offset
# on (bit 0), the failing offset, the length of the file's head (what stands before the data
# at 64 KiB; 0 for ".grec", whose file is given whole), then the file's head and its data.
readerr_input() {
  kind=$1
  file=$2
  out=$3
  head_bytes=0
  skip=0
  if [ "$kind" != 0 ]; then
    head_bytes=$data_start
    [ "$kind" = 1 ] && head_bytes=$vrel_header
    [ "$kind" = 2 ] && head_bytes=$((svr_header + 16 * $(word "$file" 28)))
    skip=$data_start
  fi
  size=$(wc -c <"$file")
  for fault in "0 $((size / 2))" "1 $((size * 3 / 4))" "1 $((skip + 200))" "0 $((size - 100))"; do
    set -- $fault
    { byte "$kind"; byte "$1"; le32 "$2"; le16 "$head_bytes"; head -c "$head_bytes" "$file"
      tail -c +$((skip + 1)) "$file"; } >"$out-$1-$2.bin"
  done
}
kind=0
for format in grec h264 svr; do
  for n in 1 4 6 9 10; do
    file=$(find "$work/$format/$n" -type f -name "*.$format")
    readerr_input $kind "$file" "$readerr/$format-$n"
  done
  kind=$((kind + 1))
done

# The engine: the format (0 .grec, 1 .h264, 2 .svr), what to run (bit 0 a conversion, bit 1
# re-encoded, bit 2 a GPS-data separation, bit 3 the real threads), six bytes of seek places
# and rates, the length of the file's head, then the file's head and its data (as above).
engine_input() {
  kind=$1
  what=$2
  file=$3
  out=$4
  head_bytes=0
  skip=0
  if [ "$kind" != 0 ]; then
    head_bytes=$vrel_header
    [ "$kind" = 2 ] && head_bytes=$((svr_header + 16 * $(word "$file" 28)))
    skip=$data_start
  fi
  { byte "$kind"; byte "$what"; for value in 64 128 250 6 3 100; do byte $value; done
    le16 "$head_bytes"; head -c "$head_bytes" "$file"; tail -c +$((skip + 1)) "$file"; } >"$out"
}
kind=0
for format in grec h264 svr; do
  # Plain, with sound, a clock jump each way, a later-stamped tail, a flipped picture length.
  for variant in "1 7" "2 5" "4 8" "5 1" "7 4" "9 13"; do
    set -- $variant
    file=$(find "$work/$format/$1" -type f -name "*.$format")
    engine_input $kind "$2" "$file" "$engine/$format-$1.bin"
  done
  kind=$((kind + 1))
done
# Cut two thirds in and a zeroed sector, as for the readers.
for file in "$work/plain.grec.cut" "$work/plain.grec.zeroed"; do
  engine_input 0 5 "$file" "$engine/$(basename "$file").bin"
done
for file in "$ended.cut" "$ended.zeroed"; do
  engine_input 1 5 "$file" "$engine/$(basename "$file").bin"
done
for file in "$(find "$work/svr/1" -type f -name '*.svr.cut')" \
  "$(find "$work/svr/1" -type f -name '*.svr.zeroed')"; do
  engine_input 2 5 "$file" "$engine/$(basename "$file").bin"
done

# Grouping: the plug-in (0 .grec, 1 .h264, 2 .svr), then the names of a day folder's files,
# one a line: two recordings of four channels (the second an alarm recording), channels that
# started a few seconds apart, one channel twice, two-digit channel numbers.
kind=0
for format in grec h264 svr; do
  out=$work/names/$format
  "$writer" --root "$out" --format "$format" --seconds 1 --channels 4 --fps 2 --size 64x64 \
    --start 2026-01-01T08:00:00 >/dev/null
  "$writer" --root "$out" --format "$format" --seconds 1 --channels 4 --fps 2 --size 64x64 \
    --start 2026-01-01T08:10:00 --alarm >/dev/null
  for channel in 0 1 2 3; do
    "$writer" --root "$out" --format "$format" --seconds 1 --channels 1 --fps 2 --size 64x64 \
      --first-channel "$channel" --start "2026-01-01T09:00:0$((channel * 3))" >/dev/null
  done
  "$writer" --root "$out" --format "$format" --seconds 1 --channels 1 --fps 2 --size 64x64 \
    --first-channel 0 --start 2026-01-01T09:00:01 --serial 2 >/dev/null
  "$writer" --root "$out" --format "$format" --seconds 1 --channels 3 --fps 2 --size 64x64 \
    --first-channel 9 --start 2026-01-01T10:00:00 >/dev/null
  { byte $kind; find "$out" -type f -exec basename {} \; | sort; } >"$group/$format-day.txt"
  { byte $kind; find "$out" -type f -name '*08000*' -exec basename {} \; | sort; } \
    >"$group/$format-one.txt"
  kind=$((kind + 1))
done

for target in "$kzw" "$vrel" "$zosk" "$readerr" "$group" "$engine"; do
  echo "$(basename "$target"): $(ls "$target" | wc -l) inputs, $(du -sk "$target" | cut -f1) KiB"
done
