#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/ProgressSink.h"
#include "core/StderrMessageSink.h"
#include "descriptors/AutoSearch.h"
#include "descriptors/PairList.h"
#include "descriptors/SdfFile.h"
#include "fragments/AnalysisRun.h"

namespace korvane::cli {

namespace {

constexpr const char* kFindUsage =
    "usage: korvane-dupes find <sdf> [--descriptors <file> --kind txt|dragon|smf]\n"
    "                          [--threshold <t>] [--property <name>]\n"
    "                          [--list <file>] [--cleaned-list <file>]\n";

struct FindOptions {
  std::string sdf;
  std::string descriptors;
  DescriptorFileKind kind = DescriptorFileKind::Txt;
  bool kindGiven = false;
  std::optional<double> threshold;
  std::string property;
  std::string list;
  std::string cleanedList;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One line for the terminal: the reader's messages carry line breaks.
// A damaged SD file is refused before anything is written: a record the file
// ends inside would be left out, and a MOL block without its end would hand
// the data items to the fragment reader.
void CheckShape(const std::string& sdf, const SdfShape& shape) {
  const bool open = shape.openMolRecord != 0;
  if (shape.unclosedLine != 0 && (!open || shape.unclosedLine < shape.openMolLine)) {
    throw EInputError(sdf, shape.unclosedLine,
                      "the file ends inside a record: no \"$$$$\" line closes it");
  }
  if (open) {
    throw EInputError(sdf, shape.openMolLine,
                      "the record of compound " + std::to_string(shape.openMolRecord) +
                          " has no \"M  END\" line before its \"$$$$\" line");
  }
}

std::string Flat(const std::string& text) {
  std::string flat;
  for (char c : text) {
    if (c == '\r')
      continue;
    flat.push_back(c == '\n' ? ' ' : c);
  }
  return flat;
}

FindOptions ParseFind(const std::vector<std::string>& args) {
  FindOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size())
        throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--descriptors") {
      o.descriptors = value();
    } else if (a == "--kind") {
      const std::string& k = value();
      o.kindGiven = true;
      if (k == "txt")
        o.kind = DescriptorFileKind::Txt;
      else if (k == "dragon")
        o.kind = DescriptorFileKind::DragonTxt;
      else if (k == "smf")
        o.kind = DescriptorFileKind::Smf;
      else
        throw UsageError("--kind must be txt, dragon or smf, not '" + k + "'");
    } else if (a == "--threshold") {
      try {
        o.threshold = StrToFloat(value());
      } catch (const EConvertError& e) {
        throw UsageError(std::string("--threshold: ") + e.what());
      }
    } else if (a == "--property") {
      o.property = value();
    } else if (a == "--list") {
      o.list = value();
    } else if (a == "--cleaned-list") {
      o.cleanedList = value();
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError("unknown option '" + a + "'");
    } else if (o.sdf.empty()) {
      o.sdf = a;
    } else {
      throw UsageError("more than one SD file given ('" + o.sdf + "', '" + a + "')");
    }
  }
  if (o.sdf.empty())
    throw UsageError("no SD file given");
  if (o.kindGiven && o.descriptors.empty())
    throw UsageError("--kind needs --descriptors");
  if (o.property.empty() && std::find(args.begin(), args.end(), "--property") != args.end()) {
    throw UsageError("--property needs a data item name");
  }
  return o;
}

int Find(const FindOptions& o) {
  StderrMessageSink messages;
  NullProgress progress;

  const SdfShape shape = ScanSdf(o.sdf);
  CheckShape(o.sdf, shape);
  const std::int32_t records = shape.records;

  AnalysisRequest request;
  request.sdfPath = o.sdf;
  request.compounds = records;
  request.rule = DuplicateRule{o.threshold.has_value(), o.threshold.value_or(0.0)};
  if (!o.descriptors.empty()) {
    LoadAnalysisDescriptors(o.kind, o.descriptors, request, messages);
    if (request.compounds != records) {
      std::fprintf(stderr,
                   "korvane-dupes find: warning: %s describes %d compounds, %s has %d records\n",
                   o.descriptors.c_str(), request.compounds, o.sdf.c_str(), records);
    }
  }
  AnalysisResult analysis = RunAnalysis(request, progress, messages);

  // The property reader indexes the file; without a property it is not needed.
  std::unique_ptr<SdfFile> sdf;
  if (!o.property.empty())
    sdf = std::make_unique<SdfFile>(o.sdf);
  AutoSearch search(*analysis.store, sdf.get(), o.property, messages);
  AutoSearchState state;
  const std::vector<std::string> lines = search.Run(state, progress);

  // The files first: a failure there leaves no file under its name and
  // nothing printed, so a script sees one clear outcome.
  if (!o.list.empty())
    WriteDuplicatesList(o.list, o.descriptors, lines);
  if (!o.cleanedList.empty()) {
    if (lines.empty()) {
      // As "CLEAN LIST" after a search that found nothing: no file.
      std::fprintf(stderr, "korvane-dupes find: no duplicate found, %s not written\n",
                   o.cleanedList.c_str());
    } else {
      WriteCleanedList(o.cleanedList, CleanPairLines(lines));
    }
  }
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += '\n';
  }
  if (!out.empty() && std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) {
    throw std::runtime_error("cannot write to standard output");
  }
  if (std::fflush(stdout) != 0)
    throw std::runtime_error("cannot write to standard output");
  return 0;
}

}  // namespace

int RunFind(const std::vector<std::string>& args) {
  try {
    return Find(ParseFind(args));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "korvane-dupes find: %s\n%s", e.what(), kFindUsage);
    return 2;
  } catch (const EInputError& e) {
    std::fprintf(stderr, "%s\n", Flat(e.Located()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-dupes find: %s\n", Flat(e.what()).c_str());
    return 1;
  }
}

}  // namespace korvane::cli
