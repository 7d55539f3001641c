// Figures for the fragment vocabulary (string hash) and the distance matrix.
//
//   korvane-bench --benchmark_filter='StringHash|SymMatrix'
//
// time_per_name / time_per_cell are the time per item; bytes_per_name and
// bytes_per_cell the heap the structure holds per item once filled.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "collections/tInteger.h"
#include "collections/tStringHash.h"
#include "pairs/TSymMatrix.h"

namespace korvane {
namespace {

// Distinct names shaped like the fragment lines of a run: sequences of 2 to
// 8 atoms with bonds between them, and atom-centred forms with typed atoms.
std::vector<std::string> FragmentLikeNames(std::size_t count) {
  static const char* const atoms[] = {"C", "C", "C", "C", "N", "O", "S", "Cl", "F", "Br", "P"};
  static const char* const typed[] = {"C1", "C2", "C3", "Car", "N1", "N2", "N3", "Nar", "O", "S"};
  static const char* const bonds[] = {"-", "-", "-", "=", "#", "~"};
  std::mt19937_64 rng(1234567);
  std::unordered_set<std::string> seen;
  std::vector<std::string> names;
  while (names.size() < count) {
    std::string s;
    if (rng() % 4 != 0) {
      const int n = 2 + static_cast<int>(rng() % 7);
      for (int i = 0; i < n; ++i) {
        if (i > 0)
          s += bonds[rng() % std::size(bonds)];
        s += atoms[rng() % std::size(atoms)];
      }
    } else {
      s = typed[rng() % std::size(typed)];
      s += '(';
      const int n = 1 + static_cast<int>(rng() % 4);
      for (int i = 0; i < n; ++i)
        (s += typed[rng() % std::size(typed)]) += '\'';
      s += ')';
    }
    if (seen.insert(s).second)
      names.push_back(std::move(s));
  }
  return names;
}

std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The collection step of the fragment run: Put every distinct name into a
// case-insensitive hash of 10 initial buckets, then list them in its order.
void BM_StringHashPutAndIterate(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> all = FragmentLikeNames(count);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    tStringHash hash(false, 10);
    for (std::size_t i = 0; i < count; ++i)
      hash.Put(all[i], nullptr);
    bytes = HeapInUse() - before;
    std::size_t letters = 0;
    auto it = hash.GetIterator();
    for (const tComparable* key = it->CurrentKey(); key != nullptr;) {
      letters += static_cast<const tString*>(key)->Text().size();
      if (!it->HasNext())
        break;
      it->Next();
      key = it->CurrentKey();
    }
    benchmark::DoNotOptimize(letters);
    state.counters["capacity"] = hash.Table().Capacity();
  }
  state.counters["time_per_name"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.counters["bytes_per_name"] = static_cast<double>(bytes) / static_cast<double>(count);
}
BENCHMARK(BM_StringHashPutAndIterate)
    ->Arg(125000)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// Lookup of present names, as the SMF writer numbers each fragment line.
void BM_StringHashGet(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> all = FragmentLikeNames(count);
  tStringHash hash(false, 10);
  for (std::size_t i = 0; i < count; ++i)
    hash.Put(all[i], std::make_shared<tInteger>(static_cast<std::int32_t>(i + 1)));
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i)
      sum += static_cast<const tInteger*>(hash.ValueOf(all[i]))->Value;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["time_per_name"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_StringHashGet)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Every pair i < j written once and read back, as the analysis run fills the
// matrix row by row and browsing reads it.
void BM_SymMatrixSetGet(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::size_t before = HeapInUse();
  TSymMatrix m;
  m.SetSize(n);
  const std::size_t bytes = HeapInUse() - before;
  const double pairs = static_cast<double>(n) * (n - 1) / 2.0;
  double sum = 0.0;
  for (auto _ : state) {
    for (std::int32_t i = 1; i <= n; ++i)
      for (std::int32_t j = i + 1; j <= n; ++j)
        m.SetValue(i, j, static_cast<double>(i ^ j));
    for (std::int32_t i = 1; i <= n; ++i)
      for (std::int32_t j = i + 1; j <= n; ++j)
        sum += m.GetValue(j, i);
    benchmark::DoNotOptimize(sum);
  }
  // One write and one read per pair.
  state.counters["time_per_cell"] = benchmark::Counter(
      pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_cell"] =
      static_cast<double>(bytes) / static_cast<double>(m.CellCount());
  state.counters["bytes_per_pair"] = static_cast<double>(bytes) / pairs;
  state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SymMatrixSetGet)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace korvane
