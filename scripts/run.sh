#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the sample database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -x build/bin/propuestario ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No hay pantalla gráfica; ejecute el programa con: xvfb-run -a build/bin/propuestario"
    exit 1
  fi
  exec build/bin/propuestario "$@"
fi
out="${XDG_DATA_HOME:-$HOME/.local/share}/propuestario/resultados/todas.xlsx"
mkdir -p "$(dirname "$out")"
build/bin/propuestario-cli buscar --salida "$out"
echo "Libro escrito en: $out"
