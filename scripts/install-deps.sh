#!/usr/bin/env bash
# Installs every package the build, the program and the tests need, from Debian only.
set -euo pipefail
pkgs=(
  build-essential cmake ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev libqt6opengl6-dev
  libgl-dev libsodium-dev
  fonts-noto-cjk fonts-arphic-uming fonts-urw-base35
  qt6-translations-l10n
  libfontconfig-dev
  xvfb xauth poppler-utils python3 python3-xlrd python3-xlwt libreoffice-calc-nogui clang libclang-rt-14-dev
  unicode-data libfreexl-dev libreoffice-writer-nogui
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
