#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with, when any is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev sqlite3 libxlsxwriter-dev libicu-dev libcli11-dev libssl-dev
  mdbtools-dev libglib2.0-dev libstemmer-dev python3-snowballstemmer
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libreoffice-calc gnumeric poppler-utils
  googletest libgtest-dev libbenchmark-dev
  fonts-liberation xvfb xauth imagemagick python3-openpyxl xdg-utils
  dpkg-dev appstream lintian help2man man-db clang-format
  python3-pyatspi at-spi2-core dbus dbus-x11 openbox xdotool
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Instalando paquetes: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
