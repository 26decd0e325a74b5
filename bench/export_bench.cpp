// Times the full-database export (every record of the sample database into a workbook) and
// reports records per second. Run: build/bench/export_bench [--base FILE]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "export/export.h"
#include "files/program_folder.h"
#include "store/store.h"

namespace {

void FullDatabaseExport(benchmark::State& state) {
  const std::string folder = files::programFolder();
  const std::string db = store::databasePathIn(folder + "/../bin");
  const std::string out = "/tmp/propuestario_bench.xlsx";
  long long records = 0;
  for (auto _ : state) {
    const auto result = exporting::exportSearchResults(
        "SELECT * FROM iniciativas  ORDER BY folio, tema_general, tema_especifico",
        {db, folder, out});
    if (result.status != exporting::ExportResult::Status::Written) {
      state.SkipWithError(result.message.c_str());
      return;
    }
    records += result.records;
  }
  std::remove(out.c_str());
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(FullDatabaseExport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
