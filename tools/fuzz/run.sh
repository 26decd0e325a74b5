#!/bin/sh
# Builds the Access reader fuzz target with clang-14 (libFuzzer, AddressSanitizer) in
# build-fuzz/ and runs it, seeded with the Access test files. Needs Debian's clang-14.
#   tools/fuzz/run.sh [seconds]   (default 600)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
build=$root/build-fuzz
testdata=${PROPUESTARIO_TESTDATA:-$root/../shared/testdata}/access
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_FLAGS="-fsanitize=address,fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,fuzzer-no-link" \
  -DPROPUESTARIO_BUILD_FUZZ=ON -DPROPUESTARIO_BUILD_GUI=OFF -DPROPUESTARIO_BUILD_TESTS=OFF
ninja -C "$build" -j2 access_reader_fuzz
corpus=$build/fuzz/corpus
mkdir -p "$corpus" "$build/fuzz/crashes"
cp "$testdata"/*.mdb "$corpus"/ 2>/dev/null || true
# libmdb leaks on some error paths of its own; leaks are not what this run looks for. Its
# warnings on damaged input are silenced (close_fd_mask); libFuzzer still reports findings.
ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 \
  "$build/fuzz/access_reader_fuzz" "$corpus" -artifact_prefix="$build/fuzz/crashes/" \
  -close_fd_mask=3 -max_len=3200000 -timeout=20 -rss_limit_mb=4096 -max_total_time="$seconds" -print_final_stats=1
