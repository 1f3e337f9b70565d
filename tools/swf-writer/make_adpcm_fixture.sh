#!/bin/sh
# The ADPCM agreement fixture: a tone encoded by Debian's ffmpeg with its
# adpcm_swf encoder into FLV, and ffmpeg's own adpcm_swf decoding of it
# as 16-bit little-endian samples. adpcm_flv_to_swf.py then wraps each
# FLV audio packet (one ADPCM packet of 4096 samples a channel) into a
# DefineSound tag. Run once; the outputs are committed.
#
#   make_adpcm_fixture.sh OUTDIR
case "${1:-}" in -h|--help) exec python3 "$(dirname "$0")/../fixtures/usage.py" "$0" ;; esac
set -e
out=$1
mkdir -p "$out"
here=$(dirname "$0")
for ch in 1 2; do
    name=adpcm-ffmpeg-$ch
    ffmpeg -hide_banner -loglevel error -y -f lavfi \
        -i "sine=frequency=440:sample_rate=11025:duration=0.8,volume=0.8" \
        -af "aeval=val(0)+0.3*sin(2*PI*1375*t)" -ac $ch -ar 11025 -c:a adpcm_swf -f flv "$out/$name.flv"
    ffmpeg -hide_banner -loglevel error -y -i "$out/$name.flv" -f s16le -c:a pcm_s16le "$out/$name.raw"
    python3 "$here/adpcm_flv_to_swf.py" "$out/$name.flv" "$out/$name.swf"
    rm "$out/$name.flv"
done
