#!/usr/bin/env bash
# Makes the encrypted configuration of package 4525 with openssl:
#   "08310109" + AES-128-CBC(plain) + IV, the key being the MD5 digest of
# the configuration key from the settings file.
set -euo pipefail
cd "$(dirname "$0")"
settings=${1:-../hosts/springboard/TalvoSettings.conf}
keytext=$(sed -n 's/^AESDecryptKey *= *//p' "$settings")
key=$(printf '%s' "$keytext" | openssl dgst -md5 -r | cut -c1-32)
iv=4b1d0c0ffee0000000000000000a1b2c
{ printf '08310109'
  openssl enc -aes-128-cbc -K "$key" -iv "$iv" -in sources/wallpaper_item_4525_zh_CN.xml
  printf '%s' "$iv" | xxd -r -p
} > software/wallpaper/wallpaper_item_4525_zh_CN.xml
