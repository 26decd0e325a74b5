#!/bin/sh
# Builds the fuzz targets of the text readers with clang-14 (libFuzzer, AddressSanitizer) in
# build-fuzz/ and runs one of them, seeded with a few typical texts. Needs Debian's clang-14.
#   tools/fuzz/run_text.sh dates_fuzz|like_fuzz|sql_dialect_fuzz|typed_number_fuzz|keyword_query_fuzz
#   [seconds]   (default 600)
# One process; inputs up to 40,000 bytes, so that the runs reach texts long enough to exhaust
# a stack.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
target=$1
seconds=${2:-600}
build=$root/build-fuzz
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_FLAGS="-fsanitize=address,undefined,fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link" \
  -DPROPUESTARIO_BUILD_FUZZ=ON -DPROPUESTARIO_BUILD_GUI=OFF -DPROPUESTARIO_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" -j2 "$target"
corpus=$build/fuzz/corpus-$target
mkdir -p "$corpus" "$build/fuzz/crashes"
seed=0
case $target in
  dates_fuzz) seeds='5/03/2010|31 / 12 / 9999|2010-03-05|5.03.2010 14:30:00|5-3-2010 9:05' ;;
  like_fuzz) seeds='P\100\%100%|`~%elecci%ELECCIÓN|h~stra__eSTRASSE|P~%LX443-LXI' ;;
  sql_dialect_fuzz) seeds="SELECT * FROM t WHERE (cdate(d&'/'&m&'/'& y)BETWEEN cdate('1 / 01 / 2009' ) AND cdate('31 / 12 / 2010' ))|SELECT Right ((Mid([codigo],InStr([codigo],'-'))) , 2) AS \"a\"\"b\" FROM [t]" ;;
  typed_number_fuzz) seeds='2010|-3|+7|2.5|1,234,567.25|000000000000000000001' ;;
  keyword_query_fuzz) seeds='voto extranjero|"voto de los" -reforma reelec*|("a" OR "b c") NOT "d" *|NEAR(a b) a:b ^x AND|precampaña Peña -"sin cerrar' ;;
  *) echo "objetivo desconocido: $target" >&2; exit 2 ;;
esac
printf '%s' "$seeds" | tr '|' '\n' | while IFS= read -r line; do
  seed=$((seed + 1)); printf '%s' "$line" > "$corpus/seed$seed"
done
"$build/fuzz/$target" "$corpus" -artifact_prefix="$build/fuzz/crashes/$target-" \
  -max_len=40000 -timeout=10 -max_total_time="$seconds" -print_final_stats=1
