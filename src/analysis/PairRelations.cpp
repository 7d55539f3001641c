#include "analysis/PairRelations.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <span>
#include <thread>
#include <unordered_map>

#include "analysis/PerceptionClassKey.h"
#include "core/ThreadCount.h"
#include "rdkit/RdkitStructureKeys.h"
#include "sdf/SdfRecordReader.h"

namespace korvane {

namespace {

// Blocks are read in batches of this many, then shared out to the threads:
// large enough that starting threads costs nothing next to RDKit's work,
// small enough that the blocks of a batch take little memory.
constexpr std::size_t kBatch = 4096;

struct PendingBlock {
  std::int32_t compound = 0;
  std::int64_t line = 0;
  std::int32_t sort = 0;  // the class its keys go to
  std::vector<std::string> lines;
  StructureKeys keys;
};

// Runs work(block) for every block of the batch on up to `threads` threads.
template <class Work>
void ForEachBlock(std::vector<PendingBlock>& batch, int threads, const Work& each) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < batch.size(); i = next++)
      each(batch[i]);
  };
  std::vector<std::jthread> helpers;
  const int extra = std::min<int>(threads, static_cast<int>(batch.size())) - 1;
  for (int t = 0; t < extra; ++t)
    helpers.emplace_back(work);
  work();
}

// Computes the keys of every block of the batch on up to `threads` threads.
void ComputeKeys(const RdkitStructureKeys& rdkit, std::vector<PendingBlock>& batch, int threads) {
  ForEachBlock(batch, threads,
               [&](PendingBlock& block) { block.keys = rdkit.Compute(block.lines); });
}

// The classes of records that share a group with a record of another
// constitution: only their relations need the parent forms.
std::vector<bool> ClassesNeedingParents(const DuplicateGroups& groups,
                                        const std::vector<std::int32_t>& classOf,
                                        const std::vector<StructureKeys>& keys) {
  std::vector<bool> needs(keys.size(), false);
  // group -> the classes of its members, in the order met
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> members;
  for (std::int32_t n = 1; n <= groups.CompoundCount(); ++n) {
    const std::int32_t sort = classOf[static_cast<std::size_t>(n)];
    if (sort >= 0 && keys[static_cast<std::size_t>(sort)].readable)
      members[groups.GroupOf(n)].push_back(sort);
  }
  for (const auto& [group, sorts] : members) {
    const std::string& first = keys[static_cast<std::size_t>(sorts.front())].Constitution();
    const bool mixed = std::any_of(sorts.begin(), sorts.end(), [&](std::int32_t sort) {
      return keys[static_cast<std::size_t>(sort)].Constitution() != first;
    });
    if (mixed) {
      for (std::int32_t sort : sorts)
        needs[static_cast<std::size_t>(sort)] = true;
    }
  }
  return needs;
}

// RDKit reads one batch while the file is read on into the next: the
// reading and sorting of records then costs no time of its own.
class BatchPipeline {
 public:
  BatchPipeline(const RdkitStructureKeys& rdkit, int threads, std::vector<StructureKeys>& out)
      : rdkit_(rdkit), threads_(threads), out_(out) {}
  ~BatchPipeline() { Finish(); }

  // Starts on the batch (left empty), once the one before is done.
  void Start(std::vector<PendingBlock>& batch) {
    Finish();
    running_.swap(batch);
    worker_ = std::jthread([this] { ComputeKeys(rdkit_, running_, threads_); });
  }

  // Waits for the batch under way and files its keys.
  void Finish() {
    if (!worker_.joinable())
      return;
    worker_.join();
    for (PendingBlock& block : running_)
      out_[static_cast<std::size_t>(block.sort)] = std::move(block.keys);
    running_.clear();
  }

 private:
  const RdkitStructureKeys& rdkit_;
  const int threads_;
  std::vector<StructureKeys>& out_;
  std::vector<PendingBlock> running_;
  std::jthread worker_;
};

}  // namespace

PairRelations::PairRelations(const std::string& sdfPath, const DuplicateGroups& groups, int threads,
                             ProgressSink* progress) {
  const std::int32_t count = groups.CompoundCount();
  classOf_.assign(static_cast<std::size_t>(count) + 1, -1);
  if (groups.PairCount() == 0)
    return;
  threads = ThreadCount(threads);
  if (progress) {
    progress->SetStatus("Comparing the structures of the pairs");
    progress->ResetPercent();
  }
  const RdkitStructureKeys rdkit;
  std::vector<PendingBlock> batch;
  BatchPipeline pipeline(rdkit, threads, classKeys_);
  std::unordered_map<std::string, std::int32_t> sorts;
  std::vector<std::int32_t> firstOf;  // per class, the compound read for it
  // Where each record starts, to read again the members of a class whose
  // first block RDKit refused: each then gets its own reading and message.
  std::vector<std::uint64_t> offsets(static_cast<std::size_t>(count) + 1, 0);
  std::vector<std::int64_t> before(static_cast<std::size_t>(count) + 1, 0);
  std::map<std::int32_t, std::string> damaged;

  // A damaged record in a pair cannot be compared: it is reported as
  // unreadable, for the reason the reader gives.
  SdfRecordReader reader(sdfPath, SdfRecordReader::Mode::Skip);
  SdfRecord record;
  for (std::int32_t n = 1; n <= count; ++n) {
    const bool wanted = groups.GroupOf(n) != 0;
    reader.SetKeep(wanted ? SdfRecordReader::Keep::MolBlock : SdfRecordReader::Keep::None);
    if (!reader.Next(record) || record.Problem == SdfRecord::Damage::Unclosed)
      break;
    if (!wanted)
      continue;
    offsets[static_cast<std::size_t>(n)] = record.Offset;
    before[static_cast<std::size_t>(n)] = record.FirstLine - 1;
    if (record.Problem != SdfRecord::Damage::None) {
      damaged.emplace(n, reader.ErrorOf(record).what());
      continue;
    }
    const std::span<const std::string> block = record.Mol();
    const auto [it, added] =
        sorts.try_emplace(PerceptionClassKey(block), static_cast<std::int32_t>(classKeys_.size()));
    classOf_[static_cast<std::size_t>(n)] = it->second;
    if (!added)
      continue;
    classKeys_.emplace_back();
    firstOf.push_back(n);
    batch.push_back({n, record.FirstLine, it->second, {block.begin(), block.end()}, {}});
    if (batch.size() >= kBatch) {
      pipeline.Start(batch);
      if (progress)
        progress->Step(static_cast<int>(100LL * n / count));
    }
  }
  pipeline.Start(batch);
  pipeline.Finish();
  sorts.clear();

  for (std::int32_t n = 1; n <= count; ++n) {
    const std::int32_t sort = classOf_[static_cast<std::size_t>(n)];
    if (sort < 0 || classKeys_[static_cast<std::size_t>(sort)].readable)
      continue;
    if (firstOf[static_cast<std::size_t>(sort)] == n) {
      unreadable_.push_back({n, before[static_cast<std::size_t>(n)] + 1,
                             classKeys_[static_cast<std::size_t>(sort)].problem});
      continue;
    }
    reader.Seek(offsets[static_cast<std::size_t>(n)], before[static_cast<std::size_t>(n)], n);
    reader.SetKeep(SdfRecordReader::Keep::MolBlock);
    reader.Next(record);
    const std::int32_t own = static_cast<std::int32_t>(classKeys_.size());
    classKeys_.emplace_back();
    classOf_[static_cast<std::size_t>(n)] = own;
    batch.push_back({n, record.FirstLine, own, {record.Mol().begin(), record.Mol().end()}, {}});
  }
  ComputeKeys(rdkit, batch, threads);
  for (PendingBlock& block : batch) {
    if (!block.keys.readable)
      unreadable_.push_back({block.compound, block.line, block.keys.problem});
    classKeys_[static_cast<std::size_t>(block.sort)] = std::move(block.keys);
  }
  AddParents(groups, rdkit, offsets, before, threads, reader);
  for (auto& [n, problem] : damaged) {
    StructureKeys keys;
    keys.problem = problem;
    classOf_[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(classKeys_.size());
    classKeys_.push_back(keys);
    unreadable_.push_back({n, before[static_cast<std::size_t>(n)] + 1, std::move(keys.problem)});
  }
  std::sort(unreadable_.begin(), unreadable_.end(),
            [](const Unreadable& a, const Unreadable& b) { return a.compound < b.compound; });
}

void PairRelations::AddParents(const DuplicateGroups& groups, const RdkitStructureKeys& rdkit,
                               const std::vector<std::uint64_t>& offsets,
                               const std::vector<std::int64_t>& before, int threads,
                               SdfRecordReader& reader) {
  const std::vector<bool> needs = ClassesNeedingParents(groups, classOf_, classKeys_);
  std::vector<PendingBlock> batch;
  std::vector<bool> queued(classKeys_.size(), false);
  SdfRecord record;
  for (std::int32_t n = 1; n <= groups.CompoundCount(); ++n) {
    const std::int32_t sort = classOf_[static_cast<std::size_t>(n)];
    if (sort < 0 || !needs[static_cast<std::size_t>(sort)] ||
        queued[static_cast<std::size_t>(sort)])
      continue;
    queued[static_cast<std::size_t>(sort)] = true;
    reader.Seek(offsets[static_cast<std::size_t>(n)], before[static_cast<std::size_t>(n)], n);
    reader.SetKeep(SdfRecordReader::Keep::MolBlock);
    if (!reader.Next(record))
      continue;
    batch.push_back({n,
                     record.FirstLine,
                     sort,
                     {record.Mol().begin(), record.Mol().end()},
                     std::move(classKeys_[static_cast<std::size_t>(sort)])});
  }
  ForEachBlock(batch, threads,
               [&](PendingBlock& block) { rdkit.AddParents(block.lines, block.keys); });
  for (PendingBlock& block : batch)
    classKeys_[static_cast<std::size_t>(block.sort)] = std::move(block.keys);
}

const StructureKeys& PairRelations::KeysOf(std::int32_t n) const {
  if (n < 1 || static_cast<std::size_t>(n) >= classOf_.size())
    return none_;
  const std::int32_t sort = classOf_[static_cast<std::size_t>(n)];
  return sort < 0 ? none_ : classKeys_[static_cast<std::size_t>(sort)];
}

std::string RelationDetail(const PairRelation& relation, std::int32_t a, std::int32_t b) {
  return RelationDetail(relation, std::to_string(a), std::to_string(b));
}

std::string RelationDetail(const PairRelation& relation, const std::string& a,
                           const std::string& b) {
  std::string detail;
  if (relation.undefinedIn != 0)
    detail = "stereo undefined in " + (relation.undefinedIn == 1 ? a : b);
  if (relation.isotopesDiffer)
    detail += (detail.empty() ? "" : "; ") + std::string("isotopes differ too");
  if (relation.saltsDiffer)
    detail += (detail.empty() ? "" : "; ") + std::string("salts differ too");
  if (relation.chargesDiffer)
    detail += (detail.empty() ? "" : "; ") + std::string("charges differ too");
  return detail;
}

}  // namespace korvane
