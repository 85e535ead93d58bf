#!/usr/bin/env bash
# Installs the Debian packages the build needs; as another user, names them and stops.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libvorbis-dev libogg-dev libopenal-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
    libpixman-1-dev zlib1g-dev libfreetype-dev fonts-ipafont-gothic clang-format
    libcurl4-openssl-dev libtinyxml2-dev libssl-dev openssl python3
    iproute2 nftables valgrind)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
