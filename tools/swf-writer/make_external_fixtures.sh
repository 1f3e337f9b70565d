#!/bin/sh
# The reader's acceptance movies from independent producers, made once
# and committed: Debian's ffmpeg (its swf muxer: video stream tags with
# sound stream blocks, and JPEG frames) and Debian's haxe (ActionScript 3
# movies with DoABC and SymbolClass, compressed and plain). Rerun only to
# replace them; then regenerate the expected dumps.
#   tools/swf-writer/make_external_fixtures.sh tests/swf/reader/fixtures
case "${1:-}" in -h|--help) exec python3 "$(dirname "$0")/../fixtures/usage.py" "$0" ;; esac
set -eu
out=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../../tests/swf/reader/haxe" && pwd)
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=5 \
  -f lavfi -i sine=frequency=440:sample_rate=22050 -t 1 -c:v flv1 -c:a libmp3lame -ar 22050 \
  -f swf "$out/ffmpeg-flv-mp3.swf"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=32x24:rate=4 -t 1 -c:v mjpeg \
  -f swf "$out/ffmpeg-mjpeg.swf"
cd "$src"
haxe -main Main -swf "$out/haxe-trace.swf" -swf-version 10
haxe -main Main -swf "$out/haxe-plain.swf" -swf-version 9 -D no-swf-compress
haxe -main clip.Spinner -swf "$out/haxe-classes.swf" -swf-version 11 -swf-header 320:240:30:336699
