// Times, warm and in one process, the parts of a broad keyword count: the full-text index's
// part alone, and the whole broad condition (the index, or the text exactly as typed); the
// exact count beside them. The index must be cached already (run a broad `contar` first).
// Run: build/bench/broad_count_bench --base FILE [--palabra TEXT]
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "store/broad_search.h"
#include "store/search_plan.h"
#include "store/store.h"

namespace {

std::string databaseFile = "build/bin/Propuestario.mdb";
std::string keyword = "constitucion";

void count(benchmark::State& state, const std::string& sql) {
  store::StoreOperation operation(databaseFile);
  for (auto _ : state) benchmark::DoNotOptimize(operation.query(sql).field(0));
}

void IndexOnly(benchmark::State& state) {
  count(state,
        "SELECT count(*) FROM iniciativas_amplia WHERE amplia_fila IN (SELECT rowid FROM "
        "amplia_claves "
        "WHERE amplia_claves MATCH '" +
            store::sqlLiteralText(store::fullTextQuery(keyword).expression()) + "')");
}

void BroadCondition(benchmark::State& state) {
  count(state, "SELECT count(*) FROM iniciativas_amplia WHERE " +
                   store::broadKeywordCondition(store::readBroadQuestion(keyword)));
}

void ExactCondition(benchmark::State& state) {
  store::SearchCriteria criteria;
  criteria.palabra = keyword;
  count(state, "SELECT count(*) FROM (" + store::SearchPlan(criteria).sql() + ")");
}

}  // namespace

int main(int argc, char** argv) {
  for (int k = 1; k + 1 < argc; ++k) {
    if (std::strcmp(argv[k], "--base") == 0) databaseFile = argv[k + 1];
    if (std::strcmp(argv[k], "--palabra") == 0) keyword = argv[k + 1];
  }
  benchmark::RegisterBenchmark("IndexOnly", IndexOnly)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BroadCondition", BroadCondition)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ExactCondition", ExactCondition)->Unit(benchmark::kMillisecond);
  int benchmarkArgc = 1;
  benchmark::Initialize(&benchmarkArgc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
