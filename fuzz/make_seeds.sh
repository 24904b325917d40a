#!/bin/sh
# Writes seed corpora for the three reader fuzz targets with the recording writer: small
# one-channel recordings of a few pictures, every ".grec" status layout, with and without an
# index, with and without sound, shaped the way each fuzz target reads its input.
#   make_seeds.sh <corvane-recwriter> <corpus root>
# Result: <corpus root>/fuzz_reelfmt_kzw, fuzz_reelfmt_vrel, fuzz_reelfmt_zosk.
set -eu
writer=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kzw=$root/fuzz_reelfmt_kzw
vrel=$root/fuzz_reelfmt_vrel
zosk=$root/fuzz_reelfmt_zosk
mkdir -p "$kzw" "$vrel" "$zosk"

# The data of ".h264" and ".svr" files starts at 64 KiB.
data_start=65536

# write <format> <out folder> [writer options]: one recording, prints the file's path.
write() {
  format=$1
  out=$2
  shift 2
  "$writer" --root "$out" --format "$format" --seconds 1 --channels 1 --fps 5 --size 64x64 \
    --key-interval 2 --status-interval 400 "$@" >/dev/null
  find "$out" -type f -name "*.$format"
}

# byte <value>: one raw byte.
byte() {
  printf "\\$(printf %03o "$1")"
}

# le32 <file> <offset>: an unsigned little-endian word of a file.
le32() {
  od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '
}

n=0

# ".grec": the file as it is.
for status in flag offset typed packed opaque; do
  for index in "" --no-index; do
    for audio in none ulaw aac; do
      n=$((n + 1))
      cp "$(write grec "$work/$n" --status "$status" --audio "$audio" $index)" \
        "$kzw/seed_$n.grec"
    done
  done
done

# ".h264": four control bytes (bit 0 of the first: the header's data end is set, from the next
# two bytes in 4-byte units; bit 1: the other device tag), then the file from its data on.
for audio in none voice; do
  for drive in "" "--fix-after 600"; do
    n=$((n + 1))
    file=$(write h264 "$work/$n" --audio "$audio" $drive)
    tail -c +$((data_start + 1)) "$file" >"$work/data"
    size=$(wc -c <"$work/data")
    words=$(((size + 3) / 4))
    { printf '\000\000\000\000'; cat "$work/data"; } >"$vrel/seed_$n.bin"
    { byte 3; byte $((words & 255)); byte $((words >> 8 & 255)); byte 0; cat "$work/data"; } \
      >"$vrel/seed_${n}_end.bin"
  done
done

# ".svr": the 56-byte header, its index entries (offsets taken modulo 64 KiB from the data
# start), then the file from its data on. Without an index: no entries, count and state 0.
for audio in none voice; do
  for drive in "" "--fix-after 600"; do
    n=$((n + 1))
    file=$(write svr "$work/$n" --audio "$audio" $drive)
    count=$(le32 "$file" 28)
    [ "$count" -le 64 ] || count=64
    { head -c $((56 + 16 * count)) "$file"; tail -c +$((data_start + 1)) "$file"; } \
      >"$zosk/seed_$n.bin"
    { head -c 56 "$file"; tail -c +$((data_start + 1)) "$file"; } >"$zosk/seed_${n}_noindex.bin"
    printf '\000\000\000\000' | dd of="$zosk/seed_${n}_noindex.bin" bs=1 seek=28 conv=notrunc \
      2>/dev/null
    printf '\000\000\000\000' | dd of="$zosk/seed_${n}_noindex.bin" bs=1 seek=52 conv=notrunc \
      2>/dev/null
  done
done

echo "seeds: $(ls "$kzw" | wc -l) .grec, $(ls "$vrel" | wc -l) .h264, $(ls "$zosk" | wc -l) .svr in $root"
