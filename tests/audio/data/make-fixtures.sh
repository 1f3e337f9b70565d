#!/usr/bin/env bash
# Makes the audio tests' fixtures into this folder: WAV files with
# python3's wave module (make_wavs.py) and the other formats with the
# project's libsndfile writer (tools/sound-writer), built first with
# tools/build. The files are committed; run this again after a change.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
writer=${SOUND_WRITER:-$top/build/release/tools/sound-writer/sound-writer}
/usr/bin/python3 "$here/make_wavs.py" "$here"
"$writer" "$here/tone1k.caf" caf16 44100 2 1000 0.5
"$writer" "$here/tone1k.aiff" aiff16 44100 1 1000 0.5
"$writer" "$here/tone1k.flac" flac 44100 1 1000 0.5
"$writer" "$here/tone1k.ogg" ogg 44100 2 1000 0.5
"$writer" "$here/tone1k.opus" opus 48000 1 1000 0.5
"$writer" "$here/tone1k.mp3" mp3 44100 2 1000 0.5
# Packages disguise extensions: an Ogg file named like a picture and an
# MP3 named like a script.
"$writer" "$here/disguised_ogg.png" ogg 44100 1 1000 0.5
"$writer" "$here/disguised_mp3.qjm" mp3 44100 1 1000 0.5
