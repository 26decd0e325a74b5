#!/usr/bin/env bash
# First load of an Access file against opening the same data from SQLite: `listas` on a file
# grown to ROWS rows (default 100,000) from the test data's Access 2000 file, and on its SQLite
# conversion. Each Access run starts with an empty cache folder, so every run is a first load.
# Prints the median wall time and peak memory of RUNS runs (default 5) of each.
#   bench/access_load.sh [ROWS] [RUNS]      (after scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-100000}
runs=${2:-5}
source_file=${PROPUESTARIO_TESTDATA:-../shared/testdata}/access/iniciativas_V2000.mdb
cli=build/bin/propuestario-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build/tools/grow_access_file "$source_file" iniciativas "$rows" "$work/grande.mdb"
XDG_CACHE_HOME="$work/cache" "$cli" convertir --base "$work/grande.mdb" --salida "$work/grande.sqlite" >/dev/null

# Prints "seconds kilobytes" for each run of the command.
measure() {
  for _ in $(seq "$runs"); do
    rm -rf "$work/cache"
    XDG_CACHE_HOME="$work/cache" /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1
  done
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

access=$(measure "$cli" listas --base "$work/grande.mdb")
sqlite=$(measure "$cli" listas --base "$work/grande.sqlite")
a_time=$(cut -d' ' -f1 <<<"$access" | median); a_mem=$(cut -d' ' -f2 <<<"$access" | median)
s_time=$(cut -d' ' -f1 <<<"$sqlite" | median); s_mem=$(cut -d' ' -f2 <<<"$sqlite" | median)
awk -v at="$a_time" -v am="$a_mem" -v st="$s_time" -v sm="$s_mem" 'BEGIN {
  printf "%-8s %10s %12s\n", "", "segundos", "memoria MiB"
  printf "%-8s %10.2f %12.1f\n", "Access", at, am / 1024
  printf "%-8s %10.2f %12.1f\n", "SQLite", st, sm / 1024
  printf "Access/SQLite: tiempo %.2f (meta <= 1.5), memoria %.2f (meta <= 2)\n", at / st, am / sm
}'
