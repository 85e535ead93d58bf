#!/usr/bin/env bash
# The SIGNATURE line of an update program served by the reference service (--files): its Ed25519
# signature under the reference service's release key, whose public half is the game's default
# "ReleaseKey". A service of one's own signs with its own key and sets that setting.
# Usage: sign_update.sh FILE [KEY.pem]
set -euo pipefail
file=$1
key=${2:-"$(dirname "$0")/release_key.pem"}
sig=$(openssl pkeyutl -sign -rawin -inkey "$key" -in "$file" | od -An -v -tx1 | tr -d ' \n')
echo "SIGNATURE \"$(basename "$file")\" $sig"
