#!/bin/sh
# Writes a small seed corpus of ".grec" files with the recording writer.
#   make_seeds.sh <corvane-recwriter> <corpus folder>
set -eu
writer=$1
corpus=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$corpus"
n=0
for status in flag offset typed packed opaque; do
  for index in "" --no-index; do
    for audio in none ulaw aac; do
      n=$((n + 1))
      "$writer" --root "$work/$n" --seconds 1 --channels 1 --fps 5 --size 64x64 \
        --key-interval 2 --status "$status" --status-interval 400 --audio "$audio" \
        $index >/dev/null
      find "$work/$n" -name '*.grec' -exec cp {} "$corpus/seed_$n.grec" \;
    done
  done
done
echo "$n seeds in $corpus"
