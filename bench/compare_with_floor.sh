#!/bin/bash
# Whole-process cost of the full export and of the lists, against the least the workbook
# library needs for the same sheet (sheet_floor). Databases of 2,278 (the sample), 230,000 and
# 1,000,000 records are generated once into the work folder. Each figure is the median of its
# runs (RUNS, 3 by default; SAMPLE_RUNS, 21 by default, on the sample, whose runs are short and
# noisy), timed by /usr/bin/time after one warm-up. The lists are timed twice: the first time a
# database is opened (an empty cache folder at every run) and again (the lists cached from the
# last opening, as at every later opening of the search window). Then the two exports run in
# turn (ours, floor, ours, floor ...) and their ratio is the median of the ratios pair by pair,
# which holds when the machine's speed drifts between runs.
# Run: bench/compare_with_floor.sh BUILD_FOLDER [WORK_FOLDER]    (ROWS="230000 1000000" for some sizes only)
set -euo pipefail
build=$(cd "${1:?Uso: $0 CARPETA_DE_COMPILACION [CARPETA_DE_TRABAJO]}" && pwd)
work=${2:-/tmp/propuestario-bench}
mkdir -p "$work"
cli=$build/bin/propuestario-cli
floor=$build/bench/sheet_floor
sample=$build/bin/Propuestario.mdb

# Seconds, peak resident MiB and processor seconds (user + system) of one run:
# "SECONDS MIB PROCESSOR".
measure() {
  /usr/bin/time -f '%e %M %U %S' -o "$work/time.txt" "$@" >/dev/null 2>&1
  awk '{ printf "%s %.0f %.2f\n", $1, $2 / 1024, $3 + $4 }' "$work/time.txt"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

status=0
check() {  # DESCRIPTION CONDITION(awk expression)
  if awk "BEGIN { exit !($2) }"; then echo "  cumple: $1"; else echo "  NO CUMPLE: $1"; status=1; fi
}

printf '%-10s %12s %10s %10s %11s %11s %12s %12s\n' filas nuestro piso 'nuestro/piso' 'pico nuestro' 'pico piso' \
  'listas 1.a' 'listas otra'
for rows in ${ROWS:-2278 230000 1000000}; do
  db=$sample
  runs=${SAMPLE_RUNS:-21}
  if [ "$rows" != 2278 ]; then
    db=$work/r$rows.mdb
    runs=${RUNS:-3}
    if [ ! -f "$db" ]; then
      "$build/tools/scale_database" "$sample" "$rows" "$db" >/dev/null
      sleep 3  # lists are cached only for a file that has settled
    fi
  fi
  # The lists the first time the database is opened, then again.
  : >"$work/first.txt"
  for _ in $(seq "$runs"); do
    rm -rf "$work/cache"
    XDG_CACHE_HOME=$work/cache measure "$cli" listas --base "$db" >>"$work/first.txt"
  done
  XDG_CACHE_HOME=$work/cache measure "$cli" listas --base "$db" >/dev/null
  : >"$work/lists.txt"
  for _ in $(seq "$runs"); do XDG_CACHE_HOME=$work/cache measure "$cli" listas --base "$db" >>"$work/lists.txt"; done
  measure "$cli" buscar --base "$db" --salida "$work/nuestro.xlsx" >/dev/null
  measure "$floor" "$db" "$work" "$work/piso.xlsx" >/dev/null
  : >"$work/ours.txt"; : >"$work/floor.txt"
  for _ in $(seq "$runs"); do
    measure "$cli" buscar --base "$db" --salida "$work/nuestro.xlsx" >>"$work/ours.txt"
    measure "$floor" "$db" "$work" "$work/piso.xlsx" >>"$work/floor.txt"
  done
  ours=$(cut -d' ' -f1 "$work/ours.txt" | median); oursPeak=$(cut -d' ' -f2 "$work/ours.txt" | median)
  base=$(cut -d' ' -f1 "$work/floor.txt" | median); basePeak=$(cut -d' ' -f2 "$work/floor.txt" | median)
  lists=$(cut -d' ' -f1 "$work/lists.txt" | median)
  firstLists=$(cut -d' ' -f1 "$work/first.txt" | median)
  ratio=$(paste -d' ' "$work/ours.txt" "$work/floor.txt" | awk '{ print $1 / $3 }' | median)
  ratio=$(awk "BEGIN { printf \"%.2f\", $ratio }")
  cpuRatio=$(paste -d' ' "$work/ours.txt" "$work/floor.txt" | awk '{ print $3 / $6 }' | median)
  cpuRatio=$(awk "BEGIN { printf \"%.2f\", $cpuRatio }")
  printf '%-10s %10s s %8s s %10s %8s MiB %7s MiB %10s s %10s s\n' "$rows" "$ours" "$base" "$ratio" "$oursPeak" \
    "$basePeak" "$firstLists" "$lists"
  echo "  procesador nuestro/piso (mediana por pares): $cpuRatio"
  case $rows in
    2278) check "exportación nuestro/piso <= 1.15 ($ratio)" "$ratio <= 1.15" ;;
    *)
      check "exportación nuestro/piso <= 1.05 ($ratio)" "$ratio <= 1.05"
      check "procesador nuestro/piso <= 1.05 ($cpuRatio)" "$cpuRatio <= 1.05"
      check "pico de memoria <= piso + 16 MiB ($oursPeak MiB, piso $basePeak MiB)" "$oursPeak <= $basePeak + 16" ;;
  esac
  case $rows in
    230000) check "listas <= 0.4 s ($lists s)" "$lists <= 0.4" ;;
    1000000) check "listas <= 1.5 s ($lists s)" "$lists <= 1.5" ;;
  esac
done
rm -rf "$work/nuestro.xlsx" "$work/piso.xlsx" "$work/time.txt" "$work"/{ours,floor,lists,first}.txt "$work/cache"
exit $status
