#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/Commands.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/SameFile.h"
#include "core/TextFileWriter.h"
#include "descriptors/CountVectorRows.h"
#include "pairs/NearPairs.h"

namespace korvane::cli {

namespace {

constexpr const char* kNearUsage =
    "usage: korvane-dupes near <vectors> [<vectors>] --threshold <t> [--out <file>]\n"
    "  Prints the pairs of records whose count vectors are at Euclidean distance\n"
    "  <= t, one per line, tab-separated: id1 id2 distance (the distance as find's\n"
    "  tables write it). With one file, the pairs within it (id1 before id2 in\n"
    "  the file); with two, each record of the first with each of the second.\n"
    "  <vectors>    rows id<TAB>norm<TAB>vector, the vector as keys --vectors\n"
    "               writes it (- reads standard input)\n"
    "  --threshold  the largest distance of a pair, as find --threshold\n"
    "  --out        the pairs' file (default: - for standard output)\n";

int Near(const std::vector<std::string>& inputs, double threshold, const std::string& outPath) {
  if (inputs.size() > 1 && inputs[0] == "-" && inputs[1] == "-")
    throw CliUsageError("standard input can be only one of the two <vectors>");
  RefuseOverwritingInput(outPath, inputs);
  const std::vector<CountVectorRow> first = ReadCountVectorRows(inputs[0]);
  std::optional<std::vector<CountVectorRow>> second;
  if (inputs.size() > 1)
    second = ReadCountVectorRows(inputs[1]);
  TextFileWriter out(outPath);
  std::string text;
  FindNearPairs(first, second ? &*second : nullptr, threshold,
                [&](const CountVectorRow& a, const CountVectorRow& b, double distance) {
                  text += a.id;
                  text += '\t';
                  text += b.id;
                  text += '\t';
                  text += FloatToStr(distance);
                  text += '\n';
                  if (text.size() >= (1u << 20)) {
                    out.Write(text);
                    text.clear();
                  }
                });
  out.Write(text);
  out.Commit();
  return 0;
}

}  // namespace

int RunNear(const std::vector<std::string>& args) {
  return RunReportingErrors("near", kNearUsage, [&](CommandFiles&) {
    const CliArgs a(args, {"--threshold", "--out"});
    if (a.Help()) {
      std::fputs(kNearUsage, stdout);
      return 0;
    }
    if (a.Positional().empty() || a.Positional().size() > 2)
      throw CliUsageError("expected one or two <vectors> files");
    const std::optional<double> threshold = a.DistanceValue("--threshold");
    if (!threshold)
      throw CliUsageError("--threshold <t> is needed");
    return Near(a.Positional(), *threshold, a.Value("--out").value_or("-"));
  });
}

}  // namespace korvane::cli
