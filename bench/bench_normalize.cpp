// Cost of the order-independent mode per record: the MOL block normalization
// alone, the fragment generation (types 3 and 7) alone, and both.
//
//   korvane-bench --benchmark_filter=Normalize
//
// time_per_record is the time per record. The records come from the SD file
// named by KORVANE_BENCH_SDF (bench/twins/run_twins.sh sets it to its twin
// set of drug-like ring compounds), else from the small ring fixture of the
// tests.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "core/TextFileReader.h"
#include "fragments/FragmentList.h"
#include "fragments/TFragment.h"
#include "rdkit/RdkitNormalizer.h"

namespace korvane {
namespace {

using Lines = std::vector<std::string>;

std::string SdfPath() {
  if (const char* path = std::getenv("KORVANE_BENCH_SDF"); path && *path)
    return path;
  return (std::filesystem::path(__FILE__).parent_path() / ".." / "tests" / "data" /
          "norm_rings.sdf")
      .string();
}

// The MOL lines of every record, as the fragment run cuts them.
const std::vector<Lines>& Records() {
  static const std::vector<Lines> records = [] {
    std::vector<Lines> out;
    TextFileReader reader(SdfPath());
    Lines current;
    bool inMol = true;
    std::string line;
    while (reader.ReadLine(line)) {
      if (line == "$$$$") {
        out.push_back(current);
        current.clear();
        inMol = true;
      } else if (inMol) {
        current.push_back(line);
        inMol = line != "M  END";
      }
    }
    return out;
  }();
  return records;
}

void Report(benchmark::State& state, std::size_t records) {
  state.SetItemsProcessed(static_cast<std::int64_t>(records));
  state.counters["time_per_record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["records"] = static_cast<double>(Records().size());
}

void BM_NormalizeOnly(benchmark::State& state) {
  const auto& records = Records();
  RdkitNormalizer normalizer;
  Lines out;
  std::string problem;
  std::size_t done = 0;
  for (auto _ : state) {
    for (const Lines& r : records) {
      benchmark::DoNotOptimize(normalizer.Normalize(r, out, problem));
      ++done;
    }
  }
  Report(state, done);
}
BENCHMARK(BM_NormalizeOnly)->Unit(benchmark::kMillisecond);

void Fragment(TFragment& fragment, FragmentList& out, const Lines& mol, std::size_t& fragments) {
  fragment.Reset();
  for (int type : {3, 7}) {
    fragment.GenerateFragments(mol, out, type, 2, 8, false);
    fragments += out.Count();
  }
}

void BM_NormalizeFragmentsAsWritten(benchmark::State& state) {
  const auto& records = Records();
  NullMessageSink sink;
  TFragment fragment(sink);
  FragmentList out;
  std::size_t done = 0, fragments = 0;
  for (auto _ : state) {
    for (const Lines& r : records) {
      Fragment(fragment, out, r, fragments);
      ++done;
    }
  }
  benchmark::DoNotOptimize(fragments);
  Report(state, done);
}
BENCHMARK(BM_NormalizeFragmentsAsWritten)->Unit(benchmark::kMillisecond);

void BM_NormalizeThenFragments(benchmark::State& state) {
  const auto& records = Records();
  RdkitNormalizer normalizer;
  NullMessageSink sink;
  TFragment fragment(sink);
  FragmentList out;
  Lines normalized;
  std::string problem;
  std::size_t done = 0, fragments = 0;
  for (auto _ : state) {
    for (const Lines& r : records) {
      const bool ok = normalizer.Normalize(r, normalized, problem);
      Fragment(fragment, out, ok ? normalized : r, fragments);
      ++done;
    }
  }
  benchmark::DoNotOptimize(fragments);
  Report(state, done);
}
BENCHMARK(BM_NormalizeThenFragments)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
