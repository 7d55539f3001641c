#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::cli {

// The pairs of a threshold run on their way from `near` to the blocks of
// compounds that write the pair lines and tables. Each pair goes both ways
// round, as a row
//
//   kkkkkkkkkk<TAB>mmmmmmmmmm<TAB>apart<TAB>measures<TAB>title_k<TAB>title_m
//
// to the file <folder>/<block of k, nine digits>/<name>.tsv, whose rows are
// sorted: the compound numbers are zero-padded to ten digits so that rows
// sort as text in the order of (k, m). `apart` is how far apart the leader
// clusters see the two, the distance or 1 - similarity, as a hexadecimal
// double so that it reads back to the bit; `measures` are the distance, or
// the distance and the similarity, as find's tables write them.
//
// A task may run twice, even at once, and its pairs may come in any order:
// every block's file is written sorted and whole under a temporary name and
// renamed, so two attempts leave the same bytes. Rows beyond `spillBytes`
// go to sorted runs beside the files, merged into them at the end, so the
// memory stays bounded whatever the number of pairs.
class PairBlockRows {
 public:
  static constexpr std::size_t kKeyLength = 21;  // "kkkkkkkkkk\tmmmmmmmmmm"

  struct Row {
    std::int64_t k = 0;
    std::int64_t m = 0;
    double apart = 0.0;
    std::string_view measures;
    std::string_view titleK;
    std::string_view titleM;
  };
  // The fields of one row; EInputError naming `path` and `line` when it is
  // not such a row. Measures and titles point into `text`.
  static Row Parse(std::string_view text, const std::string& path, long long line);

  // A block's or a partition's name in a stage: nine digits, so that
  // names sort as numbers.
  static std::string Nine(std::int64_t n);
  // A folder of a stage, made in the stage, which must be there: a task of
  // a run whose work folder has been removed fails instead of making it
  // again. One that is there already is fine (another task made it).
  static void MakeFolder(const std::string& folder);

  PairBlockRows(std::string folder, std::int64_t blockSize, std::string name,
                std::size_t spillBytes = std::size_t{64} << 20);
  ~PairBlockRows();
  PairBlockRows(const PairBlockRows&) = delete;
  PairBlockRows& operator=(const PairBlockRows&) = delete;

  // A record's id "<compound number> <title>", as the band files give it;
  // the title points into `id`.
  struct Id {
    std::int64_t n = 0;
    std::string_view title;
  };
  // Throws std::runtime_error naming the id when it is not such an id.
  static Id SplitId(std::string_view id);

  // One pair, both ways round. The ids must stay until Finish.
  void Add(const Id& a, const Id& b, double apart, std::string_view measures);
  // Writes every block's file; returns the number of pairs.
  std::int64_t Finish();

 private:
  // One row: its numbers, for the sort, its apart and measures in text_,
  // shared by the pair's two rows, and its titles.
  struct Entry {
    std::int64_t k;
    std::int64_t m;
    std::uint32_t offset;
    std::uint32_t length;
    const Id* idK;
    const Id* idM;
  };
  void Spill();
  std::string BlockFolder(std::int64_t block) const;
  std::string FinalPath(std::int64_t block) const;
  // The entries sorted, each block's rows written in order to the file
  // `pathOf` names for it.
  void WriteSorted(const std::function<std::string(std::int64_t)>& pathOf);

  std::string folder_;
  std::int64_t blockSize_;
  std::string name_;
  std::size_t spillBytes_;
  std::string text_;
  std::vector<Entry> entries_;
  std::int64_t pairs_ = 0;
  // Spilled runs by block, removed at the end.
  std::vector<std::pair<std::int64_t, std::string>> runs_;
  std::vector<int> runSlots_;
};

}  // namespace korvane::cli
