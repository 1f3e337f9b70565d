#!/usr/bin/env bash
# PVR fixtures from tools/pvr-writer.
set -euo pipefail
cd "$(dirname "$0")"
w=../../../../tools/pvr-writer/pvr-writer
$w v2 rgba8888 64 64 7 v2-rgba8888-chain.pvr
$w v2 rgba8888 16 16 1 v2-flipped.pvr --flipped
$w v2 rgb565 300 200 1 v2-npot.pvr
$w v2 pvrtc4 256 256 9 v2-pvrtc4.pvr
$w v2 pvrtc2 64 64 1 v2-pvrtc2.pvr
$w v2 rgba8888 16 16 1 v2-overlong.pvr --datalen 100000
$w v3 rgb565 32 32 1 v3-rgb565-meta4.pvr --meta 4
$w v3 rgba8888 32 32 6 v3-rgba8888-chain.pvr --premultiplied
$w v3 pvrtc4 64 64 1 v3-pvrtc4.pvr
$w v3 a8 8 8 16 v3-too-many-levels.pvr
$w gz v3-rgba8888-chain.pvr v3-chain.pvr.gz
$w ccz v2-rgba8888-chain.pvr v2-chain.PVR.CCZ
