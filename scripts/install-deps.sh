#!/usr/bin/env bash
# Installs the Debian 12 packages Vintrelo builds and runs with, only those that are missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev qt6-svg-dev libgl-dev
    qt6-translations-l10n
    qtkeychain-qt6-dev
    libfbclient2 firebird3.0-server-core firebird-dev firebird3.0-utils
    libzip-dev libxlsxwriter-dev pxlib-dev libsodium-dev
    poppler-utils xlsx2csv xvfb xauth xdotool fonts-dejavu-core zip unzip
    dpkg-dev desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "Packages are missing and this user cannot install them (run as root or install sudo)." >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
