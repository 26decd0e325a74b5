#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the sample database. Without a
# display (or without the program's windows), runs the full search from the command line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -x build/bin/propuestario ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/bin/propuestario "$@"
fi
if [ -x build/bin/propuestario ]; then
  echo "No hay pantalla gráfica: se hace la búsqueda completa con propuestario-cli."
  echo "(Para ver las ventanas sin pantalla: xvfb-run -a build/bin/propuestario)"
fi
out="${XDG_DATA_HOME:-$HOME/.local/share}/propuestario/resultados/todas.xlsx"
mkdir -p "$(dirname "$out")"
build/bin/propuestario-cli buscar --salida "$out"
echo "Libro escrito en: $out"
