// Opening an Access file through the database layer: the first opening loads its tables
// (cold), later openings of the unchanged file reuse the loaded copy (cached).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/access_copy.h"
#include "platform/database.h"

namespace {

// The test-data root comes from the PROPUESTARIO_TESTDATA macro, so this file builds only where
// that macro is defined as a string; each benchmark appends a file name under its access folder.
const std::string kFolder = std::string(PROPUESTARIO_TESTDATA) + "/access/";

void openOnce(benchmark::State& state, const std::string& path, bool cold) {
  if (!std::filesystem::exists(path)) {
    state.SkipWithError(("No está el archivo de prueba " + path).c_str());
    return;
  }
  // This connection stays open through the whole timed loop and loads the file once before timing,
  // so even the first timed opening of a cached run finds the loaded copy.
  platform::Connection warm;
  warm.open(path);
  for (auto _ : state) {
    // Cold runs drop the loaded copies before every opening, so each iteration pays the full table
    // load; cached runs skip this and time only the reuse.
    if (cold) platform::forgetAccessCopies();
    platform::Connection connection;
    connection.open(path);
    // Keeps the opening's result in use so the open call is not optimised away.
    benchmark::DoNotOptimize(connection.isOpen());
  }
}

void BM_ColdLoad_Jet3_nwind(benchmark::State& state) { openOnce(state, kFolder + "nwind.mdb", true); }
void BM_CachedOpen_Jet3_nwind(benchmark::State& state) { openOnce(state, kFolder + "nwind.mdb", false); }
void BM_ColdLoad_Jet4_DateTest(benchmark::State& state) {
  openOnce(state, kFolder + "DateTestDatabase.mdb", true);
}
void BM_CachedOpen_Jet4_DateTest(benchmark::State& state) {
  openOnce(state, kFolder + "DateTestDatabase.mdb", false);
}

BENCHMARK(BM_ColdLoad_Jet3_nwind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedOpen_Jet3_nwind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdLoad_Jet4_DateTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedOpen_Jet4_DateTest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
