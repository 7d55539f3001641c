/*
 * Finds the pairs of count-vector rows that are close enough, by Euclidean distance or by count
 * similarity, within one file or between the first file and the rest. RunNear checks that the
 * options fit together, then Near reads the files into one or two sets and calls Search. Search
 * picks the measure and passes each pair through a PairSink, either as a text line to PairLines or
 * as block rows to PairBlockRows. Both outputs are completed by a Finish call that has to follow
 * the search.
 */
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/NearVectorSearch.h"
#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/Commands.h"
#include "cli/LevelOption.h"
#include "cli/MeasureOption.h"
#include "cli/PairBlockRows.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/ProgressSink.h"
#include "core/SameFile.h"
#include "core/TextFileWriter.h"
#include "core/ThreadCount.h"
#include "descriptors/CountVectorRows.h"
#include "pairs/SimilarVectorPairs.h"

namespace korvane::cli {

namespace {

constexpr const char* kNearUsage =
    "usage: korvane-dupes near <vectors> [<vectors>...] --threshold <t> | --similarity <s>\n"
    "                          [--within] [--out <file>]\n"
    "  Prints the pairs of records whose count vectors are at Euclidean distance\n"
    "  <= t, one per line, tab-separated: id1 id2 distance (the distance as find's\n"
    "  tables write it). With one file, the pairs within it (id1 before id2 in\n"
    "  the file); with more, each record of the first with each of the others'.\n"
    "  <vectors>    rows id<TAB>norm<TAB>vector, the vector as keys --vectors\n"
    "               writes it (- reads standard input)\n"
    "  --within     with more than one file, the pairs within the first too (one\n"
    "               run where two would read the first file twice)\n"
    "  --threshold  the largest distance of a pair, as find --threshold\n"
    "  --similarity instead the pairs whose count similarity is >= s, as find\n"
    "               --similarity: id1 id2 distance similarity shared either, the\n"
    "               last two the occurrences in common and in either record\n"
    "               (their quotient is the similarity); rows without counts\n"
    "               pair with nothing\n"
    "  --out        the pairs' file (default: - for standard output)\n"
    "  --pair-blocks <folder> --block-size <n> --name <name>\n"
    "               instead of the lines, each pair both ways round as sorted\n"
    "               rows for the Dask driver's blocks of n compounds, in\n"
    "               <folder>/<block>/<name>.tsv (ids '<compound> <title>');\n"
    "               prints the number of pairs\n";

// The rows the pairs' lines are made in, flushed to `out` at about 1 MiB.
class PairLines {
 public:
  // Keeps a reference, so the writer must outlive this object.
  explicit PairLines(TextFileWriter& out) : out_(out) {}
  // The caller appends one line without its line end and then calls Done, which ends the line and
  // may empty the buffer.
  std::string& Text() { return text_; }
  void Done() {
    text_ += '\n';
    if (text_.size() >= (1u << 20)) {
      out_.Write(text_);
      text_.clear();
    }
  }
  // To be called once, after the last pair: until then the tail of the buffer is unwritten and the
  // file uncommitted.
  void Finish() {
    out_.Write(text_);
    out_.Commit();
  }

 private:
  TextFileWriter& out_;
  std::string text_;
};

// Where the pairs go: the lines of --out, or the rows of --pair-blocks.
struct PairSink {
  // One of lines and blocks is set and the other null; Search tests blocks first and otherwise
  // uses lines.
  PairLines* lines = nullptr;
  PairBlockRows* blocks = nullptr;
  // Needed with blocks only. It finds a row by its address, so it must be given the element of the
  // set itself and not a copy.
  std::function<const PairBlockRows::Id&(const CountVectorRow&)> idOf;
};

// The pairs within `first`, or between it and `second` (and within `first`
// too with `within`).
void Search(const std::vector<CountVectorRow>& first, const std::vector<CountVectorRow>* second,
            bool within, std::optional<double> threshold, std::optional<double> similarity,
            const PairSink& sink) {
  NullProgress quiet;
  // One of the two limits must be set, as RunNear makes sure: without a similarity, the threshold
  // is dereferenced unchecked below.
  if (similarity) {
    // Within the first file, then across, or across only.
    std::vector<const std::vector<CountVectorRow>*> passes;
    // A null entry means the pass within `first`. One file gives {null}, two files give {second},
    // and two files with `within` give {null, second}.
    if (!second || within)
      passes.push_back(nullptr);
    if (second)
      passes.push_back(second);
    for (const std::vector<CountVectorRow>* other : passes) {
      FindSimilarVectorPairs(
          first, other, *similarity, ThreadCount(), quiet,
          [&](const CountVectorRow& a, const CountVectorRow& b, const VectorPairMeasure& m) {
            // A pair with 3 occurrences shared out of 4 in either record is added with 1 - 3/4 =
            // 0.25, so a smaller value means more alike, as with a distance. The casts come before
            // the division to keep the fraction.
            if (sink.blocks) {
              // The leader clusters take the most similar: the least
              // 1 - similarity, with find's quotient of the exact counts.
              const double apart =
                  1.0 - static_cast<double>(m.shared) / static_cast<double>(m.either);
              sink.blocks->Add(sink.idOf(a), sink.idOf(b), apart,
                               FloatToStr(m.distance) + '\t' + FloatToStr(m.similarity));
              return;
            }
            std::string& text = sink.lines->Text();
            text += a.id + '\t' + b.id + '\t' + FloatToStr(m.distance) + '\t' +
                    FloatToStr(m.similarity) + '\t' + std::to_string(m.shared) + '\t' +
                    std::to_string(m.either);
            sink.lines->Done();
          });
    }
    return;
  }
  // A single call covers all the cases here, because this search takes `within` itself; the
  // similarity search needs a pass for each.
  FindNearVectorPairs(first, second, *threshold, within, quiet,
                      [&](const CountVectorRow& a, const CountVectorRow& b, double distance) {
                        if (sink.blocks) {
                          sink.blocks->Add(sink.idOf(a), sink.idOf(b), distance,
                                           FloatToStr(distance));
                          return;
                        }
                        std::string& text = sink.lines->Text();
                        text += a.id;
                        text += '\t';
                        text += b.id;
                        text += '\t';
                        text += FloatToStr(distance);
                        sink.lines->Done();
                      });
}

// Where --pair-blocks sends the pairs.
struct BlockTarget {
  std::string folder;
  // At least 1, as RunNear reads it with that lower limit.
  std::int64_t blockSize = 0;
  std::string name;
};

int Near(const std::vector<std::string>& inputs, std::optional<double> threshold,
         std::optional<double> similarity, bool within, const std::string& outPath,
         const std::optional<BlockTarget>& target) {
  // A stream can be read through only once, so a second "-" would find nothing left.
  if (std::count(inputs.begin(), inputs.end(), "-") > 1)
    throw CliUsageError("standard input can be only one of the <vectors>");
  RefuseOverwritingInput(outPath, inputs);
  const std::vector<CountVectorRow> first = ReadCountVectorRows(inputs[0]);
  // The other files as one set: each row of the first meets each of theirs.
  std::optional<std::vector<CountVectorRow>> second;
  // Where each file's rows start in `second`, for messages.
  std::vector<std::size_t> secondStarts;
  for (std::size_t i = 1; i < inputs.size(); ++i) {
    std::vector<CountVectorRow> rows = ReadCountVectorRows(inputs[i]);
    // Made for the first extra file even if that file has no rows: an empty second set still means
    // a search between sets, whereas no second set means one within the first.
    if (!second)
      second.emplace();
    // Taken before the rows are appended. Extra files of 3 and 2 rows give the starts 0 and 3.
    secondStarts.push_back(second->size());
    second->insert(second->end(), std::make_move_iterator(rows.begin()),
                   std::make_move_iterator(rows.end()));
  }
  if (target) {
    PairBlockRows rows(target->folder, target->blockSize, target->name);
    // Each id read once, not once for each of its pairs.
    const auto split = [](const CountVectorRow& row, const std::string& path) {
      // SplitId knows only the id, so its error is rethrown with the path of the file that the row
      // came from.
      try {
        return PairBlockRows::SplitId(row.id);
      } catch (const std::runtime_error& e) {
        throw EInputError(path, 0, e.what());
      }
    };
    // Parallel to the rows of `first` and `second`: the same index names a row and its id.
    std::vector<PairBlockRows::Id> firstIds, secondIds;
    for (const CountVectorRow& row : first)
      firstIds.push_back(split(row, inputs[0]));
    if (second) {
      for (std::size_t k = 0; k < second->size(); ++k) {
        // The number of starts at or below k is the file's index in inputs, as inputs[0] is the
        // first set. With starts 0 and 3, row 2 gives 1 and row 3 gives 2. A file without rows
        // shares its start with the next one and is passed over.
        const auto file = std::upper_bound(secondStarts.begin(), secondStarts.end(), k);
        secondIds.push_back(split((*second)[k], inputs[file - secondStarts.begin()]));
      }
    }
    // Every row a pair names is one of the two sets' own.
    const std::less<const CountVectorRow*> before;
    // Turns a row's address back into its index, so neither vector may be changed while the search
    // runs. std::less orders pointers into different arrays consistently, which the built-in <
    // does not promise.
    const auto idOf = [&](const CountVectorRow& row) -> const PairBlockRows::Id& {
      if (!first.empty() && !before(&row, first.data()) &&
          before(&row, first.data() + first.size()))
        return firstIds[static_cast<std::size_t>(&row - first.data())];
      // Reached only for a row outside `first`, which must then belong to `second`.
      return secondIds[static_cast<std::size_t>(&row - second->data())];
    };
    Search(first, second ? &*second : nullptr, within, threshold, similarity,
           PairSink{nullptr, &rows, idOf});
    // Finish comes after the search has added its pairs, and its count is all that goes to stdout
    // in this mode.
    std::printf("%lld\n", static_cast<long long>(rows.Finish()));
    return 0;
  }
  // Opened only after the inputs have been read, so an input that fails to read leaves the output
  // unopened.
  TextFileWriter out(outPath);
  PairLines lines(out);
  Search(first, second ? &*second : nullptr, within, threshold, similarity,
         PairSink{&lines, nullptr, {}});
  lines.Finish();
  return 0;
}

}  // namespace

int RunNear(const std::vector<std::string>& args) {
  return RunReportingErrors("near", kNearUsage, [&](CommandFiles&) {
    std::vector<std::string> rest = args;
    // Taken out before CliArgs is built, which is given only the options that carry a value.
    const bool within = TakeFlag(rest, "--within");
    const CliArgs a(
        rest, {"--threshold", "--similarity", "--out", "--pair-blocks", "--block-size", "--name"});
    if (a.Help()) {
      std::fputs(kNearUsage, stdout);
      return 0;
    }
    if (a.Positional().empty())
      throw CliUsageError("expected one or more <vectors> files");
    const std::optional<double> threshold = a.DistanceValue("--threshold");
    const std::optional<double> similarity = ParseSimilarity(a);
    // Equal means both or neither were given; Search needs exactly one.
    if (threshold.has_value() == similarity.has_value())
      throw CliUsageError("give one of --threshold <t> and --similarity <s>");
    std::optional<BlockTarget> target;
    if (a.Value("--pair-blocks")) {
      if (a.Value("--out"))
        throw CliUsageError("--pair-blocks writes files of its own: it does not go with --out");
      const std::optional<std::string> name = a.Value("--name");
      // The name becomes part of a path in the folder.
      if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." ||
          *name == "..")
        throw CliUsageError("--pair-blocks needs --name <name>, a file name without '/'");
      // The upper limit fits in a 32-bit int; the value is widened to 64 bits in BlockTarget.
      const std::optional<int> size = a.IntValue("--block-size", 1, 2'000'000'000);
      if (!size)
        throw CliUsageError("--pair-blocks needs --block-size <n>");
      target = BlockTarget{*a.Value("--pair-blocks"), *size, *name};
    } else if (a.Value("--block-size") || a.Value("--name")) {
      // Refused because without --pair-blocks nothing would read them.
      throw CliUsageError("--block-size and --name go with --pair-blocks only");
    }
    return Near(a.Positional(), threshold, similarity, within, a.Value("--out").value_or("-"),
                target);
  });
}

}  // namespace korvane::cli
