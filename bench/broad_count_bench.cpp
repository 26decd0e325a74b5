// Times, warm, a broad keyword count as the program runs it: the plan's count query on an open
// connection, and the whole count with its own connection (what `contar` and the count line
// pay); the exact count beside them. The index must be cached already (run a broad `contar`
// first).
// Run: build/bench/broad_count_bench --base FILE [--palabra TEXT]
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "store/question.h"
#include "store/search_count.h"
#include "store/search_plan.h"
#include "store/store.h"

namespace {

std::string databaseFile = "build/bin/Propuestario.mdb";
std::string keyword = "constitucion";

store::SearchCriteria criteria(bool amplia) {
  store::SearchCriteria criteria;
  criteria.palabra = keyword;
  criteria.amplia = amplia;
  return criteria;
}

const store::QuestionVocabulary& vocabulary() {
  static const store::QuestionVocabulary read = store::readQuestionVocabulary(databaseFile);
  return read;
}

// The count's query on a connection opened once.
void CountQuery(benchmark::State& state) {
  const store::SearchPlan plan(criteria(true), store::SearchOrder::Usual, &vocabulary());
  const std::string sql = store::countQuery(plan);
  store::StoreOperation operation(databaseFile);
  for (auto _ : state) benchmark::DoNotOptimize(operation.query(sql).field(0));
}

// The plan read and counted, each time on a connection of its own.
void WholeCount(benchmark::State& state, bool amplia) {
  for (auto _ : state) {
    const store::SearchPlan plan(criteria(amplia), store::SearchOrder::Usual, &vocabulary());
    benchmark::DoNotOptimize(store::countSearchResults(databaseFile, plan).records);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int k = 1; k + 1 < argc; ++k) {
    if (std::strcmp(argv[k], "--base") == 0) databaseFile = argv[k + 1];
    if (std::strcmp(argv[k], "--palabra") == 0) keyword = argv[k + 1];
  }
  benchmark::RegisterBenchmark("CountQuery", CountQuery)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BroadCount", WholeCount, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ExactCount", WholeCount, false)->Unit(benchmark::kMillisecond);
  int benchmarkArgc = 1;
  benchmark::Initialize(&benchmarkArgc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
