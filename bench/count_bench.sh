#!/bin/bash
# Whole-process time of `contar` for each kind of criterion, on databases of 230,000 and
# 1,000,000 records generated once from the sample into the work folder, against the targets:
# at most 0.15 s at 230,000 records and 1 s at 1,000,000, for every criterion. Each figure is
# the median of RUNS runs (3 by default) after one warm-up, timed by /usr/bin/time: wall
# seconds, and processor seconds (user + system), which a busy machine disturbs less. The
# criteria take turns run by run, so a drift of the machine's speed touches them all alike.
# Each size is measured twice: before any broad search, and once a broad search has written the
# index beside the copy (column «índice»). Beside them, the sqlite3 shell's answer to the same
# questions where its WHERE is plain: no criterion, and the party.
# Run: bench/count_bench.sh BUILD_FOLDER [WORK_FOLDER] [SIZES]   (SIZES default "230000 1000000")
set -euo pipefail
build=$(cd "${1:?Uso: $0 CARPETA_DE_COMPILACION [CARPETA_DE_TRABAJO] [TAMAÑOS]}" && pwd)
work=${2:-/tmp/propuestario-bench}
sizes=${3:-230000 1000000}
runs=${RUNS:-3}
mkdir -p "$work"
cli=$build/bin/propuestario-cli
sample=$build/bin/Propuestario.mdb

names=(ninguno legislatura 'tema general' partido 'palabra hallada' 'palabra ausente' 'palabra tildada' nombre fechas)
criteria=(
  ''
  '--legislatura=LX'
  '--tema-general=Reelección'
  '--partido=PRD'
  '--palabra=financiamiento'
  '--palabra=zzz'
  '--palabra=reelección'
  '--nombre=Ejecutivo'
  '--desde=1/01/2009 --hasta=31/12/2010'
)

seconds() {  # ARGS...: "wall processor" seconds of one run
  /usr/bin/time -f '%e %U %S' -o "$work/time.txt" "$@" >/dev/null 2>&1
  awk '{ print $1, $2 + $3 }' "$work/time.txt"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

status=0
printf '%-10s %-7s %-16s %9s %11s %8s %-10s %s\n' registros indice criterio segundos procesador meta reloj \
  procesador
for rows in $sizes; do
  db=$work/r$rows.mdb
  [ -f "$db" ] || "$build/tools/scale_database" "$sample" "$rows" "$db" >/dev/null
  target=$([ "$rows" -le 230000 ] && echo 0.15 || echo 1)
  export XDG_CACHE_HOME=$work/cache-$rows
  rm -rf "$XDG_CACHE_HOME"
  for index in no si; do
    if [ "$index" = si ]; then "$cli" contar --base "$db" --amplia --palabra=constitucion >/dev/null; fi
    for i in "${!criteria[@]}"; do
      : >"$work/count-$i.txt"
      # shellcheck disable=SC2086  # the criteria are split into their options on purpose
      seconds "$cli" contar --base "$db" ${criteria[$i]} >/dev/null
    done
    for _ in $(seq "$runs"); do
      for i in "${!criteria[@]}"; do
        # shellcheck disable=SC2086
        seconds "$cli" contar --base "$db" ${criteria[$i]} >>"$work/count-$i.txt"
      done
    done
    for i in "${!criteria[@]}"; do
      wall=$(cut -d' ' -f1 "$work/count-$i.txt" | median)
      cpu=$(cut -d' ' -f2 "$work/count-$i.txt" | median)
      verdicts=()
      for figure in "$wall" "$cpu"; do
        if awk "BEGIN { exit !($figure <= $target) }"; then verdicts+=(cumple); else verdicts+=('NO CUMPLE'); status=1; fi
      done
      printf '%-10s %-7s %-16s %9.2f %11.2f %8s %-10s %s\n' "$rows" "$index" "${names[$i]}" "$wall" "$cpu" \
        "<= $target" "${verdicts[0]}" "${verdicts[1]}"
    done
  done
  for where in '' "WHERE 'PRD' IN (partido_1, partido_2, partido_3, partido_4, partido_5)"; do
    : >"$work/shell.txt"
    for _ in $(seq "$runs"); do
      seconds sqlite3 "$db" "SELECT count(DISTINCT trim(codigo)), count(*) FROM iniciativas $where" >>"$work/shell.txt"
    done
    printf '%-10s %-7s %-16s %9.2f %11.2f\n' "$rows" sqlite3 "$([ -z "$where" ] && echo ninguno || echo partido)" \
      "$(cut -d' ' -f1 "$work/shell.txt" | median)" "$(cut -d' ' -f2 "$work/shell.txt" | median)"
  done
done
exit $status
