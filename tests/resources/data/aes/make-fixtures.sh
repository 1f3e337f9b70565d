#!/usr/bin/env bash
# Makes the encrypted configuration fixtures with openssl:
#   enc_<n>.bin = "08310109" + AES-128-CBC(plain_<n>.bin) + IV
# The key is the MD5 digest of the test key text below.
set -euo pipefail
cd "$(dirname "$0")"
keytext='talvo test key 7'
key=$(printf '%s' "$keytext" | openssl dgst -md5 -r | cut -c1-32)
iv=00112233445566778899aabbccddeeff
for n in 0 15 16 4080 4096 8192; do
  # Deterministic plain text: a counter, so cmp failures are easy to read.
  python3 -c "import sys; sys.stdout.buffer.write(bytes((i * 7 + 1) % 251 for i in range($n)))" > plain_$n.bin
  { printf '08310109'
    openssl enc -aes-128-cbc -K "$key" -iv "$iv" -in plain_$n.bin
    printf '%s' "$iv" | xxd -r -p
  } > enc_$n.bin
done
