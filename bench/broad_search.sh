#!/usr/bin/env bash
# The broad search's costs on the sample database grown to ROWS rows (default: the sample as it
# is, 230,000 and 1,000,000): the index written on first use against the same file's first
# `listas` and a whole export, the index's size against the data's, and a broad `contar` with
# the index cached (warm) against the exact one and against one where the cache cannot hold the
# index (each writes a private one). Medians of RUNS runs (default 5).
#   bench/broad_search.sh [RUNS] [ROWS...]      (after scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(0 230000 1000000)
cli=build/bin/propuestario-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() { /usr/bin/time -f "%e" "$@" 2>&1 >/dev/null | tail -1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Median seconds of RUNS runs of a command, the cache as the caller left it.
warm() { for _ in $(seq "$runs"); do seconds "$@"; done | median; }
# Median seconds of RUNS runs, each with an empty cache.
cold() { for _ in $(seq "$runs"); do rm -rf "$work/cache"; seconds "$@"; done | median; }

export XDG_CACHE_HOME="$work/cache"
printf '%9s %8s %8s %8s %8s %7s %9s %9s %9s\n' filas listas indice ind/lis exportar tam/dat \
  exacta amplia sin-cache
for rows in "${sizes[@]}"; do
  if [ "$rows" = 0 ]; then
    db=build/bin/Propuestario.mdb
    rows=$(sqlite3 "$db" "SELECT count(*) FROM iniciativas")
  else
    db=$work/grande-$rows.sqlite
    build/tools/scale_database build/bin/Propuestario.mdb "$rows" "$db" >/dev/null
  fi
  lists=$(cold "$cli" listas --base "$db")
  # The first broad count writes the index; the same count again runs with it.
  first=$(cold "$cli" contar --base "$db" --amplia --palabra=constitucion)
  with_index=$(warm "$cli" contar --base "$db" --amplia --palabra=constitucion)
  index=$(awk -v f="$first" -v w="$with_index" 'BEGIN { printf "%.2f", f - w }')
  exact=$(warm "$cli" contar --base "$db" --palabra=constitucion)
  index_bytes=$(du -b "$work"/cache/propuestario/amplia-* | awk '{ s += $1 } END { print s }')
  data_bytes=$(stat -c %s "$db")
  export_time=$(seconds "$cli" buscar --base "$db" --salida "$work/todo.xlsx")
  rm -f "$work/todo.xlsx"
  without=$(XDG_CACHE_HOME=/dev/null/sin-cache warm "$cli" contar --base "$db" --amplia --palabra=constitucion)
  awk -v r="$rows" -v l="$lists" -v i="$index" -v e="$export_time" -v ib="$index_bytes" -v db="$data_bytes" \
      -v x="$exact" -v a="$with_index" -v n="$without" 'BEGIN {
    printf "%9d %8.2f %8.2f %8.2f %8.2f %7.2f %9.3f %9.3f %9.3f\n", r, l, i, i / l, e, ib / db, x, a, n }'
done
echo "segundos (medianas); tam/dat: tamaño del índice / tamaño de la base."
echo "metas: índice <= 0.2 s con la muestra; <= 1.5 x exportar a 230 000; tam/dat <= 0.6; amplia <= 0.05 s a 1 000 000"
