// Descriptor data: SMF loading, one SMF distance, and the all-pairs SMF loop
// of an analysis run, on generated fragment counts shaped like real ones
// (about 60 distinct fragments per compound, common fragments frequent).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/ProgressSink.h"
#include "pairs/DistanceLoops.h"
#include "descriptors/TSMFv2_object.h"
#include "pairs/TSymMatrix.h"

namespace korvane {
namespace {

constexpr int kDescriptors = 20000;
constexpr int kCellsPerCompound = 60;

// The matrix line of one compound: ~60 distinct columns, ascending, drawn
// with a skew towards low column numbers, counts mostly 1 to 3.
std::string MatrixLine(std::mt19937& rng, std::vector<int>& columns) {
  std::uniform_int_distribution<int> spread(-3, 3);
  std::geometric_distribution<int> skew(0.002);
  std::uniform_int_distribution<int> count(1, 10);
  const int cells = kCellsPerCompound + spread(rng);
  columns.clear();
  while (static_cast<int>(columns.size()) < cells) {
    int c = 1 + skew(rng) % kDescriptors;
    if (std::find(columns.begin(), columns.end(), c) == columns.end())
      columns.push_back(c);
  }
  std::sort(columns.begin(), columns.end());
  std::string line;
  for (int c : columns) {
    int n = count(rng);
    line += std::to_string(c) + " " + std::to_string(n <= 6 ? 1 : n - 5) + " ";
  }
  return line;
}

// The 200,000-compound file, written once per run into the temp folder.
const std::string& GeneratedSmf() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "korvane-bench-200k.smf").string();
    std::mt19937 rng(2024);
    std::vector<int> columns;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::string text =
        "All fragments\r\n200000 " + std::to_string(kDescriptors) + "\r\nSet of Fragments.\r\n";
    char buf[64];
    for (int k = 1; k <= kDescriptors; ++k) {
      std::snprintf(buf, sizeof buf, "%6d.%30s\r\n", k, ("frag" + std::to_string(k)).c_str());
      text += buf;
    }
    text += "\r\nMATRIX: Compound(Line) x Number_of_Fragment(Column).\r\n";
    std::fwrite(text.data(), 1, text.size(), f);
    for (int r = 1; r <= 200000; ++r) {
      text = MatrixLine(rng, columns) + "\r\n";
      std::fwrite(text.data(), 1, text.size(), f);
    }
    std::fclose(f);
    return p;
  }();
  return path;
}

// An in-memory matrix of n compounds, statistics and scaling as a run has them.
TSMFv2_object SmallMatrix(int n) {
  std::mt19937 rng(77);
  std::vector<int> columns;
  TSMFv2_object m;
  m.ParseCounts(std::to_string(n) + " " + std::to_string(kDescriptors));
  for (int r = 1; r <= n; ++r)
    m.ParseRow(r, MatrixLine(rng, columns));
  m.ComputeColumnStatistics();
  m.SetScaling(1);
  return m;
}

void BM_SmfLoad200k(benchmark::State& state) {
  const std::string& path = GeneratedSmf();
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  for (auto _ : state) {
    TSMFv2_object m;
    m.LoadFromFile(path);
    benchmark::DoNotOptimize(m.CellCount());
    state.counters["cells"] = static_cast<double>(m.CellCount());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SmfLoad200k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SmfDistance(benchmark::State& state) {
  static const TSMFv2_object m = SmallMatrix(5000);
  std::int32_t i = 1, j = 2500;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.Distance(i, j, 1, 0, 0.05));
    i = i % 5000 + 1;
    j = j % 4999 + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmfDistance);

void BM_SmfDistanceLoop5000(benchmark::State& state) {
  static const TSMFv2_object m = SmallMatrix(5000);
  const std::int64_t pairs = 5000LL * 4999 / 2;
  NullProgress progress;
  for (auto _ : state) {
    TSymMatrix matrix;
    SmfDistanceLoop(m, 5000, matrix, progress);
    benchmark::DoNotOptimize(matrix.GetValue(1, 2));
  }
  state.SetItemsProcessed(state.iterations() * pairs);
  state.counters["pairs_per_s"] =
      benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SmfDistanceLoop5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace korvane
