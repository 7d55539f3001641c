#include "fragments/FragmentDescriptorRun.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>

#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/Rounding.h"
#include "core/SameFile.h"
#include "core/TextFileReader.h"
#include "core/TextFileWriter.h"
#include "core/ThreadCount.h"
#include "fragments/FragmentBlockCache.h"
#include "fragments/FragmentList.h"
#include "fragments/FragmentNameCollector.h"
#include "fragments/IoSMFReader.h"
#include "fragments/NameIndex.h"
#include "fragments/NormalizationStep.h"
#include "fragments/RunFragments.h"
#include "fragments/TFragment.h"
#include "fragments/TFragmentException.h"
#include "sdf/SdfRecordReader.h"
#include "sdf/SdfShapeScan.h"

namespace korvane {

namespace {

// The end of a compound's block in the fragment-list file.
constexpr std::string_view kEndOfRecord = "$$$$";

// The records of a run in file order, cut by the one SD record reader. A
// damaged record stops the run at its line; when the count was given, a file
// that ends before record `compounds` says so with the run's own message.
class RunRecords {
 public:
  // skipping: a record without the end of its MOL block comes back marked,
  // for the maker to refuse as one bad record.
  RunRecords(const std::string& path, std::int32_t compounds, bool counting, bool skipping)
      : Reader_(path, SdfRecordReader::Mode::Skip),
        Compounds_(compounds),
        Counting_(counting),
        Skipping_(skipping) {
    Reader_.SetKeep(SdfRecordReader::Keep::MolBlock);
  }

  // The next record; false after the last one (counting: at the end of the
  // file, otherwise after record `compounds`).
  bool Next(SdfRecord& record) {
    if (!Counting_ && Read_ >= Compounds_)
      return false;
    const bool got = Reader_.Next(record);
    if (!Counting_ && (!got || record.Problem == SdfRecord::Damage::Unclosed)) {
      throw EInputError(Reader_.Path(), Reader_.LineNumber(),
                        "Unexpected end of file: compound " + std::to_string(Read_ + 1) +
                            " has no \"$$$$\" line");
    }
    if (!got)
      return false;
    if (record.Problem != SdfRecord::Damage::None &&
        !(Skipping_ && record.Problem == SdfRecord::Damage::NoMolBlockEnd))
      throw Reader_.ErrorOf(record);
    ++Read_;
    return true;
  }

  // Bytes read so far, and the file's size.
  std::uint64_t Offset() const { return Reader_.Offset(); }
  std::uint64_t Size() const { return Reader_.Size(); }

 private:
  SdfRecordReader Reader_;
  std::int32_t Compounds_;
  bool Counting_;
  bool Skipping_;
  std::int32_t Read_ = 0;
};

// Whether n characters at a and at b are the same. Fragment texts are short,
// so up to 16 characters go without a library call.
inline bool SameText(const char* a, const char* b, std::size_t n) {
  if (n <= 16)
    return NameIndex::SameShortText(a, b, n);
  return std::memcmp(a, b, n) == 0;
}

// Lists a record's type 3 and type 7 fragments as its block of the
// fragment-list file (each fragment a line, then "$$$$"). Reading errors come
// out as EInputError at the failing line of the SD file.
class BlockMaker {
 public:
  // cache, when given, is shared with the other makers of the run.
  BlockMaker(MessageSink& messages, NormalizationStep* normalization, FragmentBlockCache* cache)
      : Messages_(messages), Normalization_(normalization), Cache_(cache), Fragment_(messages) {}

  using Distinct = FragmentBlockCache::Line;
  using Shared = std::shared_ptr<const FragmentBlockCache::Block>;

  // The record's block and its distinct lines into block and distinct; or,
  // when the cache has the block of a molecule read the same, that block,
  // and block and distinct are left alone.
  Shared Make(const std::string& sdf, const SdfRecord& record, std::string& block,
              std::vector<Distinct>& distinct) {
    if (Shared shared = Generate(sdf, record))
      return shared;
    // Counting here, on the thread that made the block, leaves the writing
    // thread one lookup per distinct line instead of one per line. The table
    // only ever holds one block's lines, so it stays in the cache; slots of
    // earlier blocks are told apart by their stamp, which spares clearing.
    distinct.clear();
    const std::size_t lines = Lists_[0].Count() + Lists_[1].Count();
    std::size_t slots = 256;
    while (slots < lines * 2)
      slots *= 2;
    if (Local_.size() < slots) {
      Local_.assign(slots, LocalSlot{});
      Stamp_ = 0;
    }
    if (++Stamp_ == 0) {
      std::fill(Local_.begin(), Local_.end(), LocalSlot{});
      Stamp_ = 1;
    }
    const std::size_t mask = slots - 1;
    // The block's size is known: its lines go in through a plain pointer.
    std::size_t size = kEndOfRecord.size() + 2;
    for (const FragmentList& list : Lists_)
      size += list.CharCount() + 2 * list.Count();
    block.resize(size);
    char* out = block.data();
    for (const FragmentList& list : Lists_) {
      for (std::size_t i = 0; i < list.Count(); ++i) {
        const std::string_view line = list[i];
        const auto at = static_cast<std::uint32_t>(out - block.data());
        std::memcpy(out, line.data(), line.size());
        out += line.size();
        *out++ = '\r';
        *out++ = '\n';
        const std::uint64_t hash = NameIndex::Hash(line);
        for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
          LocalSlot& slot = Local_[s];
          if (slot.Stamp != Stamp_) {
            slot = {hash, Stamp_, static_cast<std::uint32_t>(distinct.size())};
            distinct.push_back({hash, at, static_cast<std::uint32_t>(line.size()), 1});
            break;
          }
          if (slot.Hash == hash) {
            Distinct& d = distinct[slot.Index];
            if (d.Length == line.size() &&
                SameText(block.data() + d.Offset, line.data(), d.Length)) {
              ++d.Count;
              break;
            }
          }
        }
      }
    }
    std::memcpy(out, kEndOfRecord.data(), kEndOfRecord.size());
    out += kEndOfRecord.size();
    *out++ = '\r';
    *out++ = '\n';
    // A molecule that had something to say (too many atoms or pairs for
    // sequences) says it again at each copy: it is made each time.
    if (Cache_ && !Cache_->Stopped() && !Fragment_.GraphKey().empty() && Fragment_.ErrorFlag() == 0)
      Cache_->Keep(KeyHash_, Fragment_.GraphKey(), block, distinct);
    return nullptr;
  }

 private:
  // The record's type 3 and type 7 fragments into Lists_, or the cache's
  // block for its molecule.
  Shared Generate(const std::string& sdf, const SdfRecord& record) {
    Fragment_.Reset();
    for (FragmentList& list : Lists_)
      list.Clear();
    if (record.Problem == SdfRecord::Damage::NoMolBlockEnd) {
      EInputError error = NoMolBlockEndError(sdf, record.Number, record.FirstLine);
      error.SetRecord(record.Number, std::string(record.Title()));
      throw error;
    }
    std::span<const std::string> mol = record.Mol();
    if (Normalization_)
      mol = Normalization_->Apply(mol, record.Number, Normalized_, Messages_);
    // A block a matching level wrote may hold query atoms the level read.
    Fragment_.SetQueryAtoms(mol.data() != record.Mol().data());
    try {
      Fragment_.ReadMolecule(mol);
      if (Cache_ && !Cache_->Stopped() && !Fragment_.GraphKey().empty()) {
        KeyHash_ = FragmentBlockCache::HashOf(Fragment_.GraphKey());
        if (Shared shared = Cache_->Find(KeyHash_, Fragment_.GraphKey()))
          return shared;
      }
      ListReadFragments(Fragment_, Lists_[0], Lists_[1], Unused_);
      return nullptr;
    } catch (const TFragmentException& e) {
      // A normalized block has its lines in another order: point at the record.
      const bool asWritten = mol.data() == record.Mol().data();
      if (Normalization_ && asWritten)
        Normalization_->Unkeep();
      const std::int64_t line =
          e.LineIndex() >= 0 && asWritten ? record.FirstLine + e.LineIndex() : record.FirstLine;
      EInputError error(sdf, line, e.what(), e.Reason());
      error.SetRecord(record.Number, std::string(record.Title()));
      throw error;
    }
  }

  MessageSink& Messages_;
  NormalizationStep* Normalization_;
  FragmentBlockCache* Cache_;
  std::uint64_t KeyHash_ = 0;
  std::vector<std::string> Normalized_;
  TFragment Fragment_;
  std::array<FragmentList, 2> Lists_;
  FragmentList Unused_;  // the forms the run does not list
  // The current block's distinct lines by hash: where each is in the list.
  struct LocalSlot {
    std::uint64_t Hash = 0;
    std::uint32_t Stamp = 0;  // the block it belongs to; others count as empty
    std::uint32_t Index = 0;
  };
  std::vector<LocalSlot> Local_;
  std::uint32_t Stamp_ = 0;
};

using Distinct = BlockMaker::Distinct;

// The rows that blocks shared by several records gave: such a block's texts
// come back with the numbers they had, so its row is the row it gave before
// and need not be sorted again. Taken only when the texts collected are the
// very numbers collected then, and the block is still the one it was.
struct SharedRow {
  std::weak_ptr<const FragmentBlockCache::Block> Block;
  std::vector<std::uint64_t> Pairs;  // as collected, before sorting
  std::vector<SparseCell> Row;
};
using SharedRows = std::unordered_map<const FragmentBlockCache::Block*, SharedRow>;
// Beyond this many the rows start afresh (a few kilobytes each).
constexpr std::size_t kMaxSharedRows = 8192;

}  // namespace

struct FragmentDescriptorRun::Counts {
  // Row k: compound k + 1's texts (IoSMFReader::kTextColumnOffset).
  PackedCellRows Rows;
  // The block being collected: TextKey()s, then its row.
  std::vector<std::uint64_t> Pairs;
  std::vector<SparseCell> Row;
  SharedRows Shared;
};

FragmentDescriptorRun::FragmentDescriptorRun(std::string SdfPath, std::int32_t Compounds)
    : SmfPath(ChangeFileExt(SdfPath, ".SMF")),
      SdfPath_(std::move(SdfPath)),
      Compounds_(Compounds) {}

FragmentDescriptorRun::~FragmentDescriptorRun() = default;

std::int32_t FragmentDescriptorRun::Run(ProgressSink& progress, MessageSink& messages) {
  WriteFragmentList(progress, messages);
  return WriteSmf(progress);
}

namespace {

// Keeps messages, with the compound being fragmented when each came, to be
// shown later.
class DeferredMessages : public MessageSink {
 public:
  explicit DeferredMessages(const std::atomic<std::int32_t>& compound) : Compound_(compound) {}
  void Show(Kind kind, const std::string& caption, const std::string& text) override {
    Kept_.push_back({kind, caption, text, Compound_.load()});
  }
  // Shows them on target in the order they came, with the compound as it was.
  void ShowOn(MessageSink& target, std::atomic<std::int32_t>& compound) {
    const std::int32_t now = compound.load();
    for (const Kept& m : Kept_) {
      compound = m.compound;
      target.Show(m.kind, m.caption, m.text);
    }
    compound = now;
    Kept_.clear();
  }

 private:
  struct Kept {
    Kind kind;
    std::string caption, text;
    std::int32_t compound;
  };
  const std::atomic<std::int32_t>& Compound_;
  std::vector<Kept> Kept_;
};

}  // namespace

void FragmentDescriptorRun::WriteFragmentList(ProgressSink& progress, MessageSink& messages) {
  if (!CountWhileReading) {
    WriteRecords(progress, messages);
    return;
  }
  DeferredMessages deferred(CurrentCompound_);
  try {
    WriteRecords(progress, deferred);
  } catch (const ECancelled&) {
    throw;
  } catch (...) {
    // The run stopped before the end of the file, or found it damaged: the
    // whole file decides which refusal comes first.
    const SdfShape shape = ScanSdf(SdfPath_);
    CheckSdfShape(SdfPath_, shape, true, SkipBadRecords);
    if (shape.records == 0)
      throw EInputError(SdfPath_, 0, "no structures");
    deferred.ShowOn(messages, CurrentCompound_);
    throw;
  }
  deferred.ShowOn(messages, CurrentCompound_);
}

void FragmentDescriptorRun::WriteRecords(ProgressSink& progress, MessageSink& messages) {
  if (Compounds_ <= 0 && !CountWhileReading)
    throw EInputError(SdfPath_, 0, "no structures");
  // An SD file named *.SMF is its own default SMF path: both files are
  // checked before the first is written.
  if (!FragmentListPath.empty())
    RefuseOverwritingInput(FragmentListPath, {SdfPath_});
  RefuseOverwritingInput(SmfPath, {SdfPath_});
  progress.ResetPercent();
  CollectedFrom_.clear();
  Skipped_.clear();
  // Read as chemists read them, "CO" and "Co" are different fragments.
  CaseSensitiveNames_ = Normalizer != nullptr;
  Names_ = std::make_unique<FragmentNameCollector>(CaseSensitiveNames_);
  Counts_ = std::make_unique<Counts>();
  Normalization_.reset();
  if (Normalizer)
    Normalization_ = std::make_unique<NormalizationStep>(*Normalizer, SdfPath_, LevelCaption);
  const int workers = ThreadCount(Threads);
  if (!CountWhileReading && (workers == 1 || Compounds_ < 64)) {
    WriteSequential(progress, messages);
  } else {
    WriteParallel(progress, messages, workers);
  }
  CollectedFrom_ = FragmentListPath;
}

namespace {

// A text's row cell as one number, column above count, so that a plain sort
// puts a block's texts in column order.
std::uint64_t TextKey(std::int32_t text, std::int32_t count) {
  return static_cast<std::uint64_t>(text + IoSMFReader::kTextColumnOffset) << 32 |
         static_cast<std::uint32_t>(count);
}

// Feeds the block's lines from `at` on (a line's start; the distinct lines
// before distinct[next] are done) to the names one by one, and keeps the
// numbers of the distinct ones.
void CollectLines(std::string_view block, std::size_t at, const std::vector<Distinct>& distinct,
                  std::size_t next, FragmentNameCollector& names,
                  std::vector<std::uint64_t>& pairs) {
  // Every line ends with CR LF and holds no LF; the block's "$$$$" line is
  // not a fragment.
  const std::size_t end = block.size() - (kEndOfRecord.size() + 2);
  while (at < end) {
    const std::size_t lineEnd = block.find('\n', at);
    if (lineEnd == std::string_view::npos)
      break;
    const std::int32_t text = names.Add(block.substr(at, lineEnd - 1 - at));
    if (next < distinct.size() && distinct[next].Offset == at)
      pairs.push_back(TextKey(text, distinct[next++].Count));
    at = lineEnd + 1;
  }
}

// Adds the block's text counts as a row: in text order, so that the row
// packs small, with a text met twice (through a case variant) counted once.
// Counts add up modulo 2^32 as the matrix's columns add them, so the sum
// comes out the same either way.
void AddRow(std::vector<std::uint64_t>& pairs, std::vector<SparseCell>& row, PackedCellRows& rows,
            const BlockMaker::Shared* shared, SharedRows& sharedRows) {
  SharedRow* kept = nullptr;
  if (shared != nullptr && *shared) {
    const auto it = sharedRows.find(shared->get());
    if (it != sharedRows.end() && it->second.Block.lock() == *shared && it->second.Pairs == pairs) {
      rows.Append(it->second.Row);
      return;
    }
    if (sharedRows.size() >= kMaxSharedRows)
      sharedRows.clear();
    kept = &sharedRows[shared->get()];
    kept->Block = *shared;
    kept->Pairs = pairs;
  }
  std::sort(pairs.begin(), pairs.end());
  row.clear();
  for (const std::uint64_t key : pairs) {
    const auto column = static_cast<std::int32_t>(key >> 32);
    const auto count = static_cast<std::uint32_t>(key);
    if (!row.empty() && row.back().Column == column) {
      row.back().Count =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(row.back().Count) + count);
    } else {
      row.push_back({column, static_cast<std::int32_t>(count)});
    }
  }
  rows.Append(row);
  if (kept != nullptr)
    kept->Row = row;
}

// Feeds the distinct lines of one block to the names and keeps the block's
// counts as a row. `shared`: the block shared by records, or null.
void CollectBlock(std::string_view block, const std::vector<Distinct>& distinct,
                  FragmentNameCollector& names, PackedCellRows& rows,
                  std::vector<std::uint64_t>& pairs, std::vector<SparseCell>& row,
                  const BlockMaker::Shared* shared, SharedRows& sharedRows) {
  pairs.clear();
  // The lookups land all over a large table: ask for the slots a few lines
  // ahead.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < distinct.size() && i < kAhead; ++i)
    names.Prefetch(distinct[i].Hash);
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    if (i + kAhead < distinct.size())
      names.Prefetch(distinct[i + kAhead].Hash);
    const Distinct& d = distinct[i];
    const FragmentNameCollector::Added added =
        names.AddHashed(d.Hash, block.substr(d.Offset, d.Length));
    pairs.push_back(TextKey(added.Number, d.Count));
    // A text that a case variant stands in for is asked again at each of its
    // lines, and when the table grows between two of them the later one may
    // become a name there, amid the block: then the rest of the block goes
    // line by line. Only the names still to come can grow the table.
    if (added.Absorbed && d.Count > 1 && names.MayGrowWithin(distinct.size() - i - 1)) {
      CollectLines(block, d.Offset + d.Length + 2, distinct, i + 1, names, pairs);
      break;
    }
  }
  AddRow(pairs, row, rows, shared, sharedRows);
}

// Keeps a worker's messages with the record that caused them, so they can be
// shown on the calling thread in file order.
class HeldMessages : public MessageSink {
 public:
  struct Held {
    Kind kind;
    std::string caption, text;
  };
  void Show(Kind kind, const std::string& caption, const std::string& text) override {
    Target->push_back({kind, caption, text});
  }
  std::vector<Held>* Target = nullptr;
};

// The block of a record that was skipped: no fragments.
void MakeEmptyBlock(std::string& block, std::vector<Distinct>& distinct) {
  block.assign(kEndOfRecord);
  block += "\r\n";
  distinct.clear();
}

void AddSkipped(std::vector<FragmentDescriptorRun::SkippedRecord>& skipped, std::int32_t compound,
                const SdfRecord& record, const EInputError& error) {
  skipped.push_back({compound, error.Line(), std::string(record.Title()),
                     error.Detail().empty() ? error.what() : error.Detail()});
}

}  // namespace

void FragmentDescriptorRun::WriteSequential(ProgressSink& progress, MessageSink& messages) {
  std::optional<TextFileWriter> list;
  if (!FragmentListPath.empty())
    list.emplace(FragmentListPath);
  RunRecords records(SdfPath_, Compounds_, false, SkipBadRecords);
  // When bad records are skipped, a record's messages wait until it is read.
  HeldMessages held;
  std::vector<HeldMessages::Held> heldLines;
  held.Target = &heldLines;
  FragmentBlockCache cache;
  BlockMaker maker(SkipBadRecords ? static_cast<MessageSink&>(held) : messages,
                   Normalization_.get(), &cache);
  SdfRecord record;
  std::string block;
  std::vector<Distinct> distinct;
  for (std::int32_t k = 1; k <= Compounds_; ++k) {
    CurrentCompound_ = k;
    records.Next(record);
    progress.CheckCancel();
    BlockMaker::Shared shared;
    if (SkipBadRecords) {
      heldLines.clear();
      try {
        shared = maker.Make(SdfPath_, record, block, distinct);
        for (const HeldMessages::Held& m : heldLines)
          messages.Show(m.kind, m.caption, m.text);
      } catch (const EInputError& e) {
        AddSkipped(Skipped_, k, record, e);
        MakeEmptyBlock(block, distinct);
      }
    } else {
      shared = maker.Make(SdfPath_, record, block, distinct);
    }
    const std::string& text = shared ? shared->Text : block;
    if (list)
      list->Write(text);
    CollectBlock(text, shared ? shared->Lines : distinct, *Names_, Counts_->Rows, Counts_->Pairs,
                 Counts_->Row, &shared, Counts_->Shared);
    progress.Step(ProgressPercent(k, Compounds_));
  }
  if (list)
    list->Commit();
  CurrentCompound_ = 0;
}

namespace {

struct ParallelRecord {
  SdfRecord Record;
  std::string Block;
  std::vector<Distinct> Lines;
  BlockMaker::Shared Shared;  // when set, the block and lines instead
  std::vector<HeldMessages::Held> Messages;
  std::exception_ptr Error;
};

// A batch of records fragmented by several threads at once.
struct Batch {
  std::vector<ParallelRecord> Records;
  std::size_t Size = 0;
  std::atomic<std::size_t> Next{0};
  std::uint64_t EndOffset = 0;  // where in the file its last record ends
  std::size_t Done = 0;         // records made; guarded by the pool's mutex
  int Inside = 0;               // helpers working on the batch; guarded likewise
};

// The helper threads of a parallel run. The calling thread hands them a
// batch and works on it too (Help); a batch is done when every record is
// made and no helper is inside it any more (Settle). Threads are joined by
// Shutdown or the destructor, before the batches and the cache they use go.
class BatchPool {
 public:
  BatchPool(int workers, const std::string& sdf, NormalizationStep* normalization,
            FragmentBlockCache& cache)
      : Sdf_(sdf) {
    for (int t = 1; t < workers; ++t) {  // the calling thread is one of the workers
      Threads_.emplace_back([this, normalization, &cache] { HelperLoop(normalization, cache); });
    }
  }
  ~BatchPool() { Shutdown(); }
  BatchPool(const BatchPool&) = delete;
  BatchPool& operator=(const BatchPool&) = delete;

  void Dispatch(Batch& batch) {
    batch.Next = 0;
    {
      std::lock_guard<std::mutex> lock(Mutex_);
      batch.Done = 0;
      Current_ = &batch;
      ++Generation_;
    }
    Wake_.notify_all();
  }

  // The calling thread's share of the batch.
  void Help(Batch& batch, BlockMaker& maker, HeldMessages& held) {
    Finish(batch, Work(batch, maker, held), false);
  }

  // Waits until the batch is made and no helper is inside it any more (one
  // that picked it up late may still be looking at it).
  void Settle(Batch& batch) {
    std::unique_lock<std::mutex> lock(Mutex_);
    Finished_.wait(lock, [&] { return batch.Done == batch.Size && batch.Inside == 0; });
  }

  // After a failure: the records still to make are passed over.
  void Abandon() { Abandon_ = true; }

  void Shutdown() {
    {
      std::lock_guard<std::mutex> lock(Mutex_);
      Stop_ = true;
    }
    Wake_.notify_all();
    for (std::thread& t : Threads_) {
      if (t.joinable())
        t.join();
    }
  }

 private:
  void HelperLoop(NormalizationStep* normalization, FragmentBlockCache& cache) {
    HeldMessages held;
    BlockMaker maker(held, normalization, &cache);
    std::uint64_t seen = 0;
    for (;;) {
      Batch* batch;
      {
        std::unique_lock<std::mutex> lock(Mutex_);
        Wake_.wait(lock, [&] { return Stop_ || Generation_ != seen; });
        if (Stop_)
          return;
        seen = Generation_;
        batch = Current_;
        ++batch->Inside;
      }
      Finish(*batch, Work(*batch, maker, held), true);
    }
  }

  // Fragments records of the batch until none is left; returns how many.
  std::size_t Work(Batch& batch, BlockMaker& maker, HeldMessages& held) {
    std::size_t made = 0;
    for (;;) {
      const std::size_t i = batch.Next.fetch_add(1);
      if (i >= batch.Size)
        break;
      ParallelRecord& r = batch.Records[i];
      r.Messages.clear();
      r.Error = nullptr;
      r.Shared = nullptr;
      held.Target = &r.Messages;
      if (!Abandon_) {
        try {
          r.Shared = maker.Make(Sdf_, r.Record, r.Block, r.Lines);
        } catch (...) {
          r.Error = std::current_exception();
        }
      }
      ++made;
    }
    return made;
  }

  void Finish(Batch& batch, std::size_t made, bool helper) {
    std::lock_guard<std::mutex> lock(Mutex_);
    batch.Done += made;
    if (helper)
      --batch.Inside;
    if (batch.Done == batch.Size && batch.Inside == 0)
      Finished_.notify_all();
  }

  const std::string& Sdf_;
  std::mutex Mutex_;
  std::condition_variable Wake_;      // helpers: a batch to work on, or stop
  std::condition_variable Finished_;  // caller: a batch is done, or left
  Batch* Current_ = nullptr;
  std::uint64_t Generation_ = 0;
  bool Stop_ = false;
  std::atomic<bool> Abandon_{false};
  std::vector<std::thread> Threads_;
};

// Reads the next records of the file into the batch. A read that fails (a
// damaged record, a file that ends too early) ends the reading; its error
// is kept for after the records before it, as when they are made one by one.
void FillBatch(RunRecords& records, Batch& batch, bool& readAll, std::exception_ptr& readError) {
  batch.Size = 0;
  while (!readAll && batch.Size < batch.Records.size()) {
    try {
      if (!records.Next(batch.Records[batch.Size].Record)) {
        readAll = true;
        break;
      }
    } catch (...) {
      readError = std::current_exception();
      readAll = true;
      break;
    }
    ++batch.Size;
  }
  batch.EndOffset = records.Offset();
  batch.Done = 0;
}

}  // namespace

void FragmentDescriptorRun::WriteParallel(ProgressSink& progress, MessageSink& messages,
                                          int workers) {
  // The calling thread reads the SD file, writes the fragment-list file in
  // record order and collects the names; the helpers fragment a batch of
  // records meanwhile, and the calling thread helps when it has nothing else
  // to do. Two batches take turns: one is read and then written while the
  // other is being fragmented.
  constexpr std::size_t kBatchSize = 256;
  std::optional<TextFileWriter> list;
  if (!FragmentListPath.empty())
    list.emplace(FragmentListPath);
  RunRecords records(SdfPath_, Compounds_, CountWhileReading, SkipBadRecords);
  bool readAll = false;
  std::exception_ptr readError;

  // Declared before the pool, so no helper can outlive them.
  FragmentBlockCache cache;
  Batch batches[2];
  for (Batch& b : batches)
    b.Records.resize(kBatchSize);
  BatchPool pool(workers, SdfPath_, Normalization_.get(), cache);

  std::int32_t written = 0;
  std::string out;
  // Shows a made batch's messages and adds its blocks to the file and the
  // names, in record order.
  auto writeBatch = [&](Batch& batch) {
    for (std::size_t i = 0; i < batch.Size; ++i) {
      ParallelRecord& r = batch.Records[i];
      CurrentCompound_ = ++written;
      if (r.Error && SkipBadRecords) {
        try {
          std::rethrow_exception(r.Error);
        } catch (const EInputError& e) {
          AddSkipped(Skipped_, written, r.Record, e);
          MakeEmptyBlock(r.Block, r.Lines);
          r.Messages.clear();
          r.Error = nullptr;
        } catch (...) {
        }
      }
      for (const HeldMessages::Held& m : r.Messages)
        messages.Show(m.kind, m.caption, m.text);
      if (r.Error)
        std::rethrow_exception(r.Error);
      // One write per batch: large writes skip the stream's buffer.
      const std::string& text = r.Shared ? r.Shared->Text : r.Block;
      if (list)
        out.append(text);
      CollectBlock(text, r.Shared ? r.Shared->Lines : r.Lines, *Names_, Counts_->Rows,
                   Counts_->Pairs, Counts_->Row, &r.Shared, Counts_->Shared);
      r.Shared = nullptr;
      progress.Step(CountWhileReading ? ProgressPercent(static_cast<std::int64_t>(batch.EndOffset),
                                                        static_cast<std::int64_t>(records.Size()))
                                      : ProgressPercent(written, Compounds_));
    }
    if (list)
      list->Write(out);
    out.clear();
  };

  try {
    HeldMessages held;
    BlockMaker maker(held, Normalization_.get(), &cache);
    int active = 0;
    FillBatch(records, batches[active], readAll, readError);
    pool.Dispatch(batches[active]);
    while (batches[active].Size > 0) {
      Batch& batch = batches[active];
      Batch& following = batches[1 - active];
      pool.Settle(following);
      FillBatch(records, following, readAll, readError);
      pool.Help(batch, maker, held);
      pool.Settle(batch);
      if (following.Size > 0)
        pool.Dispatch(following);
      writeBatch(batch);
      active = 1 - active;
    }
    if (readError)
      std::rethrow_exception(readError);
  } catch (...) {
    pool.Abandon();
    pool.Shutdown();
    throw;
  }
  pool.Shutdown();
  if (CountWhileReading) {
    if (written == 0)
      throw EInputError(SdfPath_, 0, "no structures");
    Compounds_ = written;
  }
  if (list)
    list->Commit();
  CurrentCompound_ = 0;
}

std::int64_t FragmentDescriptorRun::KeptAsWrittenCount() const {
  return Normalization_ ? Normalization_->KeptAsWrittenCount() : 0;
}

std::string FragmentDescriptorRun::NormalizationSummary() const {
  return Normalization_ ? Normalization_->Summary() : std::string();
}

std::int64_t FragmentDescriptorRun::KeptAsWritten() const {
  return Normalization_ ? Normalization_->KeptAsWrittenCount() : 0;
}

std::int32_t FragmentDescriptorRun::WriteSmf(ProgressSink& progress) {
  RefuseOverwritingInput(SmfPath, {SdfPath_});
  // The names met while the fragment-list file was written are the names a
  // reading of that file collects, in the same order.
  if (std::shared_ptr<TSMFv2_object> matrix = BuildMatrix(progress)) {
    progress.ResetPercent();
    WriteSmfOf(*matrix, progress);
    return matrix->DescriptorCount();
  }
  progress.SetStatus("Writing SMF file ...");
  progress.ResetPercent();
  const std::vector<std::string> names =
      CollectFragmentNames(FragmentListPath, &progress, CaseSensitiveNames_);
  progress.ResetPercent();
  IoSMFReader writer;
  writer.CaseSensitiveNames = CaseSensitiveNames_;
  writer.BuildSmfFile(FragmentListPath, SmfPath, names, Compounds_, true, &progress, Title);
  Names_.reset();
  Counts_.reset();
  return static_cast<std::int32_t>(names.size());
}

std::shared_ptr<TSMFv2_object> FragmentDescriptorRun::BuildMatrix(ProgressSink& progress) {
  // A title of more than one line would not read back as it was written.
  if (!Names_ || !Counts_ || CollectedFrom_ != FragmentListPath ||
      Counts_->Rows.Count() != Compounds_ || Title.find_first_of("\r\n") != std::string::npos) {
    return nullptr;
  }
  progress.SetStatus("Writing SMF file ...");
  progress.ResetPercent();
  MatrixNames_ = Names_->Names([&] { progress.CheckCancel(); });
  std::vector<std::string_view> texts(Names_->TextCount());
  for (std::size_t t = 0; t < texts.size(); ++t)
    texts[t] = Names_->Text(static_cast<std::int32_t>(t));
  Counts_->Shared = {};
  const IoSMFReader::TextColumns textColumns =
      IoSMFReader::ColumnsOfTexts(texts, MatrixNames_, CaseSensitiveNames_);
  // The texts and their table are done with: their room serves the matrix.
  texts = {};
  Names_.reset();
  PackedCellRows rows =
      IoSMFReader::RowsFromCounts(textColumns, std::move(Counts_->Rows), &progress);
  Counts_.reset();

  // What LoadFromFile reads from the lines WriteSmfOf writes.
  auto matrix = std::make_shared<TSMFv2_object>();
  matrix->SdfFileName = ChangeFileExt(SmfPath, ".SDF");
  matrix->Title = Title;
  const auto columns = static_cast<std::int32_t>(MatrixNames_.size());
  matrix->ParseCounts(std::to_string(Compounds_) + " " + std::to_string(columns));
  for (std::int32_t k = 1; k <= columns; ++k) {
    matrix->DescriptorNames[static_cast<std::size_t>(k)] = TSMFv2_object::NameOfLine(
        IoSMFReader::NameLine(k, MatrixNames_[static_cast<std::size_t>(k) - 1]));
  }
  matrix->AdoptRows(std::move(rows));
  return matrix;
}

void FragmentDescriptorRun::WriteSmfOf(const TSMFv2_object& matrix, ProgressSink& progress) const {
  RefuseOverwritingInput(SmfPath, {SdfPath_});
  IoSMFReader writer;
  writer.WriteSmfRows(
      SmfPath, Title, MatrixNames_, matrix.CompoundCount(),
      [&](std::int32_t k) { return matrix.RowCells(k); }, &progress);
}

std::vector<std::string> CollectFragmentNames(const std::string& FileName, ProgressSink* Progress,
                                              bool caseSensitive) {
  TextFileReader file(FileName);
  std::string line;
  std::int64_t records = 0;
  while (file.ReadLine(line)) {
    if (line == kEndOfRecord)
      ++records;
  }
  file.Rewind();

  // The bar runs from 2 to 52 over the records, then on by 50 / R per name.
  std::int64_t k = 0;
  auto report = [&] {
    if (Progress == nullptr)
      return;
    if (records == 0) {
      Progress->CheckCancel();
      return;
    }
    const auto percent =
        RoundHalfEven(static_cast<double>(k) * 50.0 / static_cast<double>(records) + 2);
    Progress->Step(static_cast<int>(std::min<std::int64_t>(percent, 100)));
  };
  FragmentNameCollector collector(caseSensitive);
  while (!file.AtEnd()) {
    report();
    // A block ends at its "$$$$" line or at the end of the file.
    while (file.ReadLine(line) && line != kEndOfRecord)
      collector.Add(line);
    ++k;
  }
  return collector.Names([&] {
    ++k;
    report();
  });
}

}  // namespace korvane
