// Fragment descriptors on a drug-like SD file of 6000 records.
//
// The file comes from bench/make_druglike_sdf.py (python3, no packages); it is
// made once under the temporary folder, or taken from KORVANE_BENCH_SDF.
//
//   korvane-bench --benchmark_filter=Fragment
//
// BM_FragmentGeneration: ReadMolecule + type 3 + type 7 per record, in memory
// (items/s = compounds per second on one core).
// BM_FragmentListFile: the fragment-list file alone (1 and 2 threads).
// BM_FragmentRunSmf: the whole run from the SD file to the SMF file
// (fragment-list file, names, SMF), with 1 and 2 generating threads.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "core/ProgressSink.h"
#include "core/TextFileReader.h"
#include "fragments/FragmentDescriptorRun.h"
#include "fragments/FragmentList.h"
#include "fragments/TFragment.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRecords = 6000;

const std::string& BenchSdf() {
  static const std::string path = [] {
    if (const char* given = std::getenv("KORVANE_BENCH_SDF"))
      return std::string(given);
    fs::path out = fs::temp_directory_path() / "korvane-bench-druglike-6000.sdf";
    if (!fs::exists(out)) {
      fs::path script = fs::path(__FILE__).parent_path() / "make_druglike_sdf.py";
      std::string command = "python3 '" + script.string() + "' '" + out.string() + "' " +
                            std::to_string(kRecords) + " 2024";
      if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot run " + command);
    }
    return out.string();
  }();
  return path;
}

// Every record's lines up to "M  END", as the run cuts them.
const std::vector<std::vector<std::string>>& BenchRecords() {
  static const std::vector<std::vector<std::string>> records = [] {
    std::vector<std::vector<std::string>> out(1);
    korvane::TextFileReader file(BenchSdf());
    std::string line;
    bool inMol = true;
    while (file.ReadLine(line)) {
      if (line == "$$$$") {
        out.emplace_back();
        inMol = true;
      } else if (inMol) {
        out.back().push_back(line);
        if (line == "M  END")
          inMol = false;
      }
    }
    out.pop_back();
    return out;
  }();
  return records;
}

void BM_FragmentGeneration(benchmark::State& state) {
  const auto& records = BenchRecords();
  korvane::NullMessageSink messages;
  korvane::TFragment fragment(messages);
  korvane::FragmentList out;
  std::size_t fragments = 0;
  for (auto _ : state) {
    for (const auto& record : records) {
      fragment.Reset();
      fragment.GenerateFragments(record, out, 3, 2, 8, false);
      fragments += out.Count();
      fragment.GenerateFragments(record, out, 7, 2, 8, false);
      fragments += out.Count();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
  state.counters["fragments/compound"] = benchmark::Counter(
      static_cast<double>(fragments) / static_cast<double>(state.iterations() * records.size()));
}
BENCHMARK(BM_FragmentGeneration)->Unit(benchmark::kMillisecond);

// F1-F3 alone: the SD file to the fragment-list file (names collected on the
// way), with 1 and 2 generating threads.
void BM_FragmentListFile(benchmark::State& state) {
  const std::string& sdf = BenchSdf();
  fs::path dir = fs::temp_directory_path() / "korvane-bench-list";
  fs::create_directories(dir);
  korvane::NullProgress progress;
  korvane::NullMessageSink messages;
  for (auto _ : state) {
    korvane::FragmentDescriptorRun run(sdf, kRecords);
    run.FragmentListPath = (dir / "Mols_Frags.tmp").string();
    run.Threads = static_cast<int>(state.range(0));
    run.WriteFragmentList(progress, messages);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  fs::remove_all(dir);
}
BENCHMARK(BM_FragmentListFile)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FragmentRunSmf(benchmark::State& state) {
  const std::string& sdf = BenchSdf();
  fs::path dir = fs::temp_directory_path() / "korvane-bench-smf";
  fs::create_directories(dir);
  korvane::NullProgress progress;
  korvane::NullMessageSink messages;
  std::int32_t columns = 0;
  for (auto _ : state) {
    korvane::FragmentDescriptorRun run(sdf, kRecords);
    run.FragmentListPath = (dir / "Mols_Frags.tmp").string();
    run.SmfPath = (dir / "bench.SMF").string();
    run.Threads = static_cast<int>(state.range(0));
    columns = run.Run(progress, messages);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["columns"] = columns;
  fs::remove_all(dir);
}
BENCHMARK(BM_FragmentRunSmf)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
