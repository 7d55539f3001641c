#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/Commands.h"
#include "cli/MeasureOption.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/ProgressSink.h"
#include "core/SameFile.h"
#include "core/TextFileWriter.h"
#include "core/ThreadCount.h"
#include "descriptors/CountVectorRows.h"
#include "pairs/NearPairs.h"
#include "pairs/SimilarVectorPairs.h"

namespace korvane::cli {

namespace {

constexpr const char* kNearUsage =
    "usage: korvane-dupes near <vectors> [<vectors>] --threshold <t> | --similarity <s>\n"
    "                          [--out <file>]\n"
    "  Prints the pairs of records whose count vectors are at Euclidean distance\n"
    "  <= t, one per line, tab-separated: id1 id2 distance (the distance as find's\n"
    "  tables write it). With one file, the pairs within it (id1 before id2 in\n"
    "  the file); with two, each record of the first with each of the second.\n"
    "  <vectors>    rows id<TAB>norm<TAB>vector, the vector as keys --vectors\n"
    "               writes it (- reads standard input)\n"
    "  --threshold  the largest distance of a pair, as find --threshold\n"
    "  --similarity instead the pairs whose count similarity is >= s, as find\n"
    "               --similarity: id1 id2 distance similarity shared either, the\n"
    "               last two the occurrences in common and in either record\n"
    "               (their quotient is the similarity); rows without counts\n"
    "               pair with nothing\n"
    "  --out        the pairs' file (default: - for standard output)\n";

// The rows the pairs' lines are made in, flushed to `out` at about 1 MiB.
class PairLines {
 public:
  explicit PairLines(TextFileWriter& out) : out_(out) {}
  std::string& Text() { return text_; }
  void Done() {
    text_ += '\n';
    if (text_.size() >= (1u << 20)) {
      out_.Write(text_);
      text_.clear();
    }
  }
  void Finish() {
    out_.Write(text_);
    out_.Commit();
  }

 private:
  TextFileWriter& out_;
  std::string text_;
};

int Near(const std::vector<std::string>& inputs, std::optional<double> threshold,
         std::optional<double> similarity, const std::string& outPath) {
  if (inputs.size() > 1 && inputs[0] == "-" && inputs[1] == "-")
    throw CliUsageError("standard input can be only one of the two <vectors>");
  RefuseOverwritingInput(outPath, inputs);
  const std::vector<CountVectorRow> first = ReadCountVectorRows(inputs[0]);
  std::optional<std::vector<CountVectorRow>> second;
  if (inputs.size() > 1)
    second = ReadCountVectorRows(inputs[1]);
  TextFileWriter out(outPath);
  PairLines lines(out);
  if (similarity) {
    NullProgress quiet;
    FindSimilarVectorPairs(
        first, second ? &*second : nullptr, *similarity, ThreadCount(), quiet,
        [&](const CountVectorRow& a, const CountVectorRow& b, const VectorPairMeasure& m) {
          std::string& text = lines.Text();
          text += a.id + '\t' + b.id + '\t' + FloatToStr(m.distance) + '\t' +
                  FloatToStr(m.similarity) + '\t' + std::to_string(m.shared) + '\t' +
                  std::to_string(m.either);
          lines.Done();
        });
  } else {
    FindNearPairs(first, second ? &*second : nullptr, *threshold,
                  [&](const CountVectorRow& a, const CountVectorRow& b, double distance) {
                    std::string& text = lines.Text();
                    text += a.id;
                    text += '\t';
                    text += b.id;
                    text += '\t';
                    text += FloatToStr(distance);
                    lines.Done();
                  });
  }
  lines.Finish();
  return 0;
}

}  // namespace

int RunNear(const std::vector<std::string>& args) {
  return RunReportingErrors("near", kNearUsage, [&](CommandFiles&) {
    const CliArgs a(args, {"--threshold", "--similarity", "--out"});
    if (a.Help()) {
      std::fputs(kNearUsage, stdout);
      return 0;
    }
    if (a.Positional().empty() || a.Positional().size() > 2)
      throw CliUsageError("expected one or two <vectors> files");
    const std::optional<double> threshold = a.DistanceValue("--threshold");
    const std::optional<double> similarity = ParseSimilarity(a);
    if (threshold.has_value() == similarity.has_value())
      throw CliUsageError("give one of --threshold <t> and --similarity <s>");
    return Near(a.Positional(), threshold, similarity, a.Value("--out").value_or("-"));
  });
}

}  // namespace korvane::cli
