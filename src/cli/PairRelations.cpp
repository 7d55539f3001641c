#include "cli/PairRelations.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/TextFileReader.h"
#include "fragments/rdkit/RdkitStructureKeys.h"

namespace korvane::cli {

namespace {

// Blocks are read in batches of this many, then shared out to the threads:
// large enough that starting threads costs nothing next to RDKit's work,
// small enough that the blocks of a batch take little memory.
constexpr std::size_t kBatch = 4096;

struct PendingBlock {
  std::int32_t compound = 0;
  std::int64_t line = 0;
  std::vector<std::string> lines;
};

}  // namespace

PairRelations::PairRelations(const std::string& sdfPath, const DuplicateGroups& groups, int threads,
                             ProgressSink* progress) {
  const std::int32_t count = groups.CompoundCount();
  keys_.resize(static_cast<std::size_t>(count) + 1);
  if (groups.PairCount() == 0)
    return;
  if (threads <= 0)
    threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (progress) {
    progress->SetStatus("Comparing the structures of the pairs");
    progress->ResetPercent();
  }
  const RdkitStructureKeys rdkit;
  std::vector<PendingBlock> batch;
  auto compute = [&] {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      for (std::size_t i = next++; i < batch.size(); i = next++)
        keys_[static_cast<std::size_t>(batch[i].compound)] = rdkit.Compute(batch[i].lines);
    };
    std::vector<std::jthread> helpers;
    const int extra = std::min<int>(threads, static_cast<int>(batch.size())) - 1;
    for (int t = 0; t < extra; ++t)
      helpers.emplace_back(work);
    work();
    helpers.clear();
    for (const PendingBlock& block : batch) {
      const StructureKeys& keys = keys_[static_cast<std::size_t>(block.compound)];
      if (!keys.readable)
        unreadable_.push_back({block.compound, block.line, keys.problem});
    }
    batch.clear();
  };

  // A MOL block runs from the record's first line through its first
  // "M  END"; a record without one hands RDKit all it has, which it refuses.
  TextFileReader reader(sdfPath);
  std::string line;
  std::int32_t n = 1;
  PendingBlock current;
  bool wanted = groups.GroupOf(1) != 0;
  bool inBlock = true;
  current.compound = 1;
  current.line = 1;
  while (n <= count && reader.ReadLine(line)) {
    if (line == "$$$$") {
      if (wanted) {
        batch.push_back(std::move(current));
        if (batch.size() >= kBatch) {
          compute();
          if (progress)
            progress->Step(static_cast<int>(100LL * n / count));
        }
      }
      ++n;
      current = PendingBlock();
      current.compound = n;
      current.line = reader.LineNumber() + 1;
      wanted = groups.GroupOf(n) != 0;
      inBlock = true;
      continue;
    }
    if (wanted && inBlock)
      current.lines.push_back(line);
    if (line == "M  END")
      inBlock = false;
  }
  compute();
}

const StructureKeys& PairRelations::KeysOf(std::int32_t n) const {
  if (n < 1 || static_cast<std::size_t>(n) >= keys_.size())
    return none_;
  return keys_[static_cast<std::size_t>(n)];
}

std::string RelationDetail(const PairRelation& relation, std::int32_t a, std::int32_t b) {
  std::string detail;
  if (relation.undefinedIn != 0)
    detail = "stereo undefined in " + std::to_string(relation.undefinedIn == 1 ? a : b);
  if (relation.isotopesDiffer)
    detail += (detail.empty() ? "" : "; ") + std::string("isotopes differ too");
  return detail;
}

}  // namespace korvane::cli
