#!/usr/bin/env bash
# Opening an Access file against opening the same data from SQLite: `listas` on a file grown to
# ROWS rows (default 100,000) from the test data's Access 2000 file, and on its SQLite
# conversion. First openings run in pairs (Access, SQLite, Access, SQLite ...), each with an
# empty cache folder; their ratio is the median of the ratios pair by pair, which holds when the
# machine's speed drifts. Then the second and third openings of the Access file (its lists
# cached). Lists and counts are read from the Access rows themselves (counts through SQLite, the
# rows read in place); the SQLite copy is written by the first search that needs every column.
# First searches (`contar`, without criteria and with a party) and later ones are paired the
# same way: a first search's target is twice SQLite's time. Prints medians of RUNS runs (default 5): wall seconds, processor seconds
# (user + system, steadier on a busy machine) and peak memory, with the targets checked.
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
# A user's database has not changed in the last seconds; lists are cached only for a settled file.
sleep 3

# "wall cpu kilobytes" of one run of `listas` (or COMMAND ARGUMENTS...) on FILE, with the cache
# folder as it is.
measure() {
  XDG_CACHE_HOME="$work/cache" /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$cli" "${2:-listas}" --base "$1" "${@:3}" >/dev/null 2>&1
  awk '{ print $1, $2 + $3, $4 }' "$work/time.txt"
}
first() { rm -rf "$work/cache"; measure "$@"; }
two=(--partido=PRI --legislatura=LX)
ratio() { awk -v a="$1" -v s="$2" 'BEGIN { split(a, x, " "); split(s, y, " "); print x[1] / y[1], x[2] / y[2], x[3] / y[3] }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { cut -d' ' -f"$1" "$2" | median; }

: >"$work/access.txt"; : >"$work/sqlite.txt"; : >"$work/ratios.txt"; : >"$work/second.txt"; : >"$work/third.txt"
: >"$work/first_search.txt"; : >"$work/later_search.txt"
: >"$work/access_search1.txt"; : >"$work/sqlite_search1.txt"; : >"$work/access_search2.txt"; : >"$work/sqlite_search2.txt"
: >"$work/first_party.txt"; : >"$work/access_party.txt"; : >"$work/sqlite_party.txt"
first "$work/grande.mdb" >/dev/null  # warm-up
for _ in $(seq "$runs"); do
  a=$(first "$work/grande.mdb"); s=$(first "$work/grande.sqlite")
  echo "$a" >>"$work/access.txt"; echo "$s" >>"$work/sqlite.txt"
  ratio "$a" "$s" >>"$work/ratios.txt"
  first "$work/grande.mdb" >/dev/null
  measure "$work/grande.mdb" >>"$work/second.txt"
  measure "$work/grande.mdb" >>"$work/third.txt"
  # Later searches with two criteria, which no kept number answers: each reads the table.
  fa=$(first "$work/grande.mdb" contar); la=$(measure "$work/grande.mdb" contar "${two[@]}")
  fs=$(first "$work/grande.sqlite" contar); ls=$(measure "$work/grande.sqlite" contar "${two[@]}")
  ratio "$fa" "$fs" >>"$work/first_search.txt"; ratio "$la" "$ls" >>"$work/later_search.txt"
  echo "$fa" >>"$work/access_search1.txt"; echo "$fs" >>"$work/sqlite_search1.txt"
  echo "$la" >>"$work/access_search2.txt"; echo "$ls" >>"$work/sqlite_search2.txt"
  fa=$(first "$work/grande.mdb" contar --partido=PRI); fs=$(first "$work/grande.sqlite" contar --partido=PRI)
  ratio "$fa" "$fs" >>"$work/first_party.txt"
  echo "$fa" >>"$work/access_party.txt"; echo "$fs" >>"$work/sqlite_party.txt"
done
# Later searches once a broad search has written the index beside each file's copy.
: >"$work/access_indexed.txt"; : >"$work/sqlite_indexed.txt"
for file in grande.mdb grande.sqlite; do
  XDG_CACHE_HOME="$work/cache" "$cli" contar --base "$work/$file" --amplia --palabra=constitucion >/dev/null
done
for _ in $(seq "$runs"); do
  measure "$work/grande.mdb" contar "${two[@]}" >>"$work/access_indexed.txt"
  measure "$work/grande.sqlite" contar "${two[@]}" >>"$work/sqlite_indexed.txt"
done

awk -v at="$(column 1 "$work/access.txt")" -v ac="$(column 2 "$work/access.txt")" -v am="$(column 3 "$work/access.txt")" \
    -v st="$(column 1 "$work/sqlite.txt")" -v sc="$(column 2 "$work/sqlite.txt")" -v sm="$(column 3 "$work/sqlite.txt")" \
    -v rt="$(column 1 "$work/ratios.txt")" -v rc="$(column 2 "$work/ratios.txt")" -v rm="$(column 3 "$work/ratios.txt")" \
    -v t2="$(column 1 "$work/second.txt")" -v c2="$(column 2 "$work/second.txt")" \
    -v t3="$(column 1 "$work/third.txt")" -v c3="$(column 2 "$work/third.txt")" -v rows="$rows" \
    -v fs="$(column 1 "$work/first_search.txt")" -v ls="$(column 1 "$work/later_search.txt")" \
    -v a1="$(column 1 "$work/access_search1.txt")" -v s1="$(column 1 "$work/sqlite_search1.txt")" \
    -v a2="$(column 1 "$work/access_search2.txt")" -v s2="$(column 1 "$work/sqlite_search2.txt")" \
    -v ai="$(column 1 "$work/access_indexed.txt")" -v si="$(column 1 "$work/sqlite_indexed.txt")" \
    -v fp="$(column 1 "$work/first_party.txt")" -v fpc="$(column 2 "$work/first_party.txt")" \
    -v ap="$(column 1 "$work/access_party.txt")" -v sp="$(column 1 "$work/sqlite_party.txt")" 'BEGIN {
  ok = "cumple"; no = "NO CUMPLE"
  printf "%d filas\n%-22s %10s %10s %12s\n", rows, "", "segundos", "procesador", "memoria MiB"
  printf "%-22s %10.2f %10.2f %12.1f\n", "Access, 1.a apertura", at, ac, am / 1024
  printf "%-22s %10.2f %10.2f %12.1f\n", "SQLite, 1.a apertura", st, sc, sm / 1024
  printf "%-22s %10.2f %10.2f\n", "Access, 2.a apertura", t2, c2
  printf "%-22s %10.2f %10.2f\n", "Access, 3.a apertura", t3, c3
  printf "Access/SQLite (mediana por pares): tiempo %.2f, procesador %.2f (meta <= 1.5: %s), memoria %.2f (meta <= 2: %s)\n",
    rt, rc, (rt <= 1.5 ? ok : no), rm, (rm <= 2 ? ok : no)
  printf "1.a busqueda sin criterios: Access %.2f s, SQLite %.2f s, razon %.2f (meta <= 2: %s)\n", a1, s1, fs,
    (fs <= 2 ? ok : no)
  printf "1.a busqueda por un partido: Access %.2f s, SQLite %.2f s, razon %.2f, procesador %.2f (meta <= 2: %s)\n",
    ap, sp, fp, fpc, (fp <= 2 ? ok : no)
  printf "busquedas siguientes (dos criterios): Access %.2f s, SQLite %.2f s, razon %.2f\n", a2, s2, ls
  printf "busquedas siguientes con la copia y el indice escritos: Access %.2f s, SQLite %.2f s\n", ai, si
  # Openings of a few hundredths of a second differ by one step of the clock: the same within 0.05 s.
  printf "2.a - 3.a apertura: %.2f s (meta: igual, a 0.05 s o 25 %% de la 3.a: %s)\n", t2 - t3,
    (t2 - t3 <= 0.05 || t2 <= 1.25 * t3 ? ok : no)
}'
