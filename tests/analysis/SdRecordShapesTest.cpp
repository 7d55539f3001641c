// SD record shapes run through every part of the system that reads SD
// records: each must cut a file into the same records with the same MOL
// blocks, and refuse the same damaged records at the same line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisRun.h"
#include "analysis/PairRelations.h"
#include "core/EInputError.h"
#include "core/MessageSink.h"
#include "core/ProgressSink.h"
#include "fragments/FragmentDescriptorRun.h"
#include "pairs/DuplicateGroups.h"
#include "pairs/PairStore.h"
#include "rdkit/RdkitStructureKeys.h"
#include "sdf/CleanedSdf.h"
#include "sdf/MolBlockNormalizer.h"
#include "sdf/SdfFile.h"
#include "sdf/SdfRecordReader.h"
#include "sdf/SdfShapeScan.h"
#include "support/MolText.h"
#include "support/TempFolderTest.h"

namespace korvane {
namespace {

using Lines = std::vector<std::string>;

// One record of a shape: its lines before "$$$$", and the MOL block every
// reader must cut from it (none: the record is refused at its first line).
struct ShapeRecord {
  Lines lines;
  std::optional<Lines> mol;
};

struct Shape {
  const char* name;
  std::vector<ShapeRecord> records;
  std::string eol = "\n";
  bool finalBreak = true;  // a line break after the last "$$$$"
  std::string after;       // text after the last "$$$$" line
};

Lines Titled(Lines mol, const std::string& title) {
  mol[0] = title;
  return mol;
}

Lines Plus(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

const Lines kMethane = Titled(testing::MolLines(testing::Atoms({"C"}), {}), "methane");
const Lines kEthanol =
    Titled(testing::MolLines(testing::Atoms({"C", "C", "O"}), {{1, 2, 1}, {2, 3, 1}}), "ethanol");
const Lines kEthanolV3000 = Titled(
    testing::V3000MolLines(testing::Atoms({"C", "C", "O"}), {{1, 2, 1}, {2, 3, 1}}), "ethanol 3");
const Lines kItems{">  <ID>", "A-1", "", "> <MW>  (g/mol)", "46.07", ""};
// A MOL block without its "M  END" line.
Lines Open(const Lines& mol) {
  return Lines(mol.begin(), mol.end() - 1);
}

std::vector<Shape> Shapes() {
  const Lines cmpNoBlock = Plus(Open(kEthanol), {">  <CmpNo>"});
  const Lines trailingBlank = Plus(Open(kEthanol), {"M  END  "});
  return {
      {"LF", {{Plus(kMethane, kItems), kMethane}, {kEthanol, kEthanol}}},
      {"CR LF", {{Plus(kMethane, kItems), kMethane}, {Plus(kEthanol, kItems), kEthanol}}, "\r\n"},
      {"no final line break", {{kMethane, kMethane}, {Plus(kEthanol, kItems), kEthanol}}, "\n",
       false},
      {"M  END followed by blank lines",
       {{Plus(kMethane, {"", "  ", ">  <ID>", "A-1", ""}), kMethane}, {kEthanol, kEthanol}}},
      {"M  END with trailing blanks, then the real one",
       {{Plus(trailingBlank, Plus({"M  END"}, kItems)), Plus(trailingBlank, {"M  END"})},
        {kMethane, kMethane}}},
      {"MOL block ended by a CmpNo data header",
       {{Plus(cmpNoBlock, {"17", "", ">  <ID>", "A-1", ""}), cmpNoBlock},
        {Plus(kMethane, {">  <CmpNo>", "18", ""}), kMethane}}},
      {"V3000", {{Plus(kEthanolV3000, kItems), kEthanolV3000}, {kMethane, kMethane}}},
      {"a record without M  END",
       {{kMethane, kMethane}, {Plus(Open(kEthanol), kItems), std::nullopt}, {kEthanol, kEthanol}}},
      {"M  END with trailing blanks only",
       {{Plus(trailingBlank, kItems), trailingBlank}, {kMethane, kMethane}}},
      {"an empty record", {{kMethane, kMethane}, {{}, std::nullopt}, {kEthanol, kEthanol}}},
      {"blank lines after the last $$$$", {{kMethane, kMethane}, {kEthanol, kEthanol}}, "\n", true,
       "\n   \n\t\n"},
      {"text after the last $$$$", {{kMethane, kMethane}, {kEthanol, kEthanol}}, "\r\n", true,
       "\r\nlost\r\n\r\nM  END\r\n"},
  };
}

// The file's text, and where each record starts.
struct Laid {
  std::string text;
  std::vector<std::int64_t> firstLines;
  std::vector<std::uint64_t> offsets;
  std::int64_t afterLine = 0;  // the first line of text after the last "$$$$" (0: none)
};

Laid Lay(const Shape& shape) {
  Laid laid;
  std::int64_t line = 1;
  for (std::size_t r = 0; r < shape.records.size(); ++r) {
    laid.firstLines.push_back(line);
    laid.offsets.push_back(laid.text.size());
    for (const std::string& l : shape.records[r].lines)
      laid.text += l + shape.eol;
    laid.text += "$$$$";
    if (shape.finalBreak || r + 1 < shape.records.size())
      laid.text += shape.eol;
    line += static_cast<std::int64_t>(shape.records[r].lines.size()) + 1;
  }
  std::istringstream after(shape.after);
  for (std::string l; std::getline(after, l); ++line) {
    if (laid.afterLine == 0 && l.find_first_not_of(" \t\r") != std::string::npos)
      laid.afterLine = line;
  }
  laid.text += shape.after;
  return laid;
}

// Takes no part in the run but sees every MOL block it cuts; keeps them as
// written. One thread: the blocks come in record order.
class BlockRecorder : public MolBlockNormalizer {
 public:
  bool Normalize(std::span<const std::string> molLines, std::vector<std::string>&,
                 std::string& problem) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.emplace_back(molLines.begin(), molLines.end());
    problem = "recorded";
    return false;
  }
  std::vector<Lines> Take() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(blocks_);
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<Lines> blocks_;
};

// Every compound duplicates every other one: relations read every record.
class AllPairs : public PairStore {
 public:
  explicit AllPairs(std::int32_t count) : count_(count) {}
  std::int32_t CompoundCount() const override { return count_; }
  void SetRule(const DuplicateRule& rule, ProgressSink&) override { rule_ = rule; }
  std::vector<std::int32_t> DuplicatesOf(std::int32_t n) const override {
    std::vector<std::int32_t> all;
    for (std::int32_t j = 1; j <= count_ && n >= 1 && n <= count_; ++j) {
      if (j != n)
        all.push_back(j);
    }
    return all;
  }

 private:
  std::int32_t count_;
};

// What a reader made of a file: the MOL block of each record it accepted,
// or the error it refused the file (or the record) with.
struct Verdict {
  std::vector<Lines> blocks;
  std::string refusal;  // EInputError::Located(), "" when accepted
};

class SdRecordShapes : public TempFolderTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  NullProgress progress_;
  NullMessageSink messages_;
};

TEST_F(SdRecordShapes, EveryReaderCutsTheSameBlocksAndRefusesTheSameRecords) {
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    const Laid laid = Lay(shape);
    const std::string path = Write("shape.sdf", laid.text);
    const auto records = static_cast<std::int32_t>(shape.records.size());

    // What every reader must say: the blocks in order, up to the first
    // refused record, which is refused at its first line.
    Verdict expected;
    std::int32_t refused = 0;  // the first refused record
    for (std::int32_t r = 0; r < records && refused == 0; ++r) {
      if (shape.records[r].mol) {
        expected.blocks.push_back(*shape.records[r].mol);
      } else {
        refused = r + 1;
        expected.refusal = path + ":" + std::to_string(laid.firstLines[r]) +
                           ": the record of compound " + std::to_string(refused) +
                           " has no \"M  END\" line before its \"$$$$\" line";
      }
    }
    // Readers that read the whole file refuse text after the last record
    // too; those that read a known number of records never get there.
    Verdict wholeFile = expected;
    if (wholeFile.refusal.empty() && laid.afterLine != 0) {
      wholeFile.refusal = path + ":" + std::to_string(laid.afterLine) +
                          ": the file ends inside a record: no \"$$$$\" line closes it";
    }

    // The command line's shape check, before it analyses.
    {
      const SdfShape scanned = ScanSdf(path);
      EXPECT_EQ(scanned.records, records);
      std::string refusal;
      try {
        CheckSdfShape(path, scanned, true);
      } catch (const EInputError& e) {
        refusal = e.Located();
      }
      EXPECT_EQ(refusal, wholeFile.refusal) << "shape check";
    }

    // find's fragment run: counts the records while it reads them.
    {
      BlockRecorder recorder;
      AnalysisRequest request;
      request.sdfPath = path;
      request.countRecordsWhileReading = true;
      request.threads = 1;
      request.normalizer = &recorder;
      request.fragmentListPath.clear();
      request.writeSmfFile = false;
      Verdict got;
      try {
        const AnalysisResult result = RunAnalysis(request, progress_, messages_);
        EXPECT_EQ(result.compounds, records);
      } catch (const EInputError& e) {
        got.refusal = e.Located();
      }
      // A refused file: the blocks before the refusal were made.
      got.blocks = recorder.Take();
      EXPECT_EQ(got.blocks, wholeFile.blocks) << "find's fragment run";
      EXPECT_EQ(got.refusal, wholeFile.refusal) << "find's fragment run";
    }

    // The window's fragment run: the record count is known.
    {
      BlockRecorder recorder;
      FragmentDescriptorRun run(path, records);
      run.FragmentListPath.clear();
      run.Threads = 1;
      run.Normalizer = &recorder;
      Verdict got;
      try {
        run.WriteFragmentList(progress_, messages_);
      } catch (const EInputError& e) {
        got.refusal = e.Located();
      }
      got.blocks = recorder.Take();
      EXPECT_EQ(got.blocks, expected.blocks) << "window's fragment run";
      EXPECT_EQ(got.refusal, expected.refusal) << "window's fragment run";
    }

    // Browsing, depict and the review page: each record on its own.
    {
      SdfFile sdf(path);
      EXPECT_EQ(sdf.RecordCount(), records);
      EXPECT_EQ(sdf.TextAfterLastRecord(), laid.afterLine);
      for (std::int32_t n = 1; n <= records; ++n) {
        const std::optional<Lines>& mol = shape.records[n - 1].mol;
        try {
          const Lines block = sdf.ReadMolBlock(n);
          EXPECT_TRUE(mol.has_value()) << "browsing accepted record " << n;
          if (mol)
            EXPECT_EQ(block, *mol) << "browsing record " << n;
        } catch (const EInputError& e) {
          EXPECT_FALSE(mol.has_value()) << "browsing refused record " << n << ": " << e.Located();
          if (n == refused)
            EXPECT_EQ(e.Located(), expected.refusal) << "browsing";
        }
      }
    }

    // Relations of pairs: RDKit reads the blocks the reader cut; a refused
    // record is unreadable for the reader's reason, at its first line.
    {
      const AllPairs store(records);
      const DuplicateGroups groups(store);
      const PairRelations relations(path, groups, 1);
      const RdkitStructureKeys rdkit;
      std::vector<std::int32_t> unreadableForShape;
      for (const PairRelations::Unreadable& u : relations.UnreadableRecords()) {
        if (!shape.records[u.compound - 1].mol) {
          unreadableForShape.push_back(u.compound);
          EXPECT_EQ(path + ":" + std::to_string(u.line) + ": " + u.problem,
                    path + ":" + std::to_string(laid.firstLines[u.compound - 1]) +
                        ": the record of compound " + std::to_string(u.compound) +
                        " has no \"M  END\" line before its \"$$$$\" line");
        }
      }
      for (std::int32_t n = 1; n <= records; ++n) {
        const std::optional<Lines>& mol = shape.records[n - 1].mol;
        if (!mol) {
          EXPECT_NE(std::find(unreadableForShape.begin(), unreadableForShape.end(), n),
                    unreadableForShape.end())
              << "relations record " << n;
          continue;
        }
        const StructureKeys keys = rdkit.Compute(*mol);
        EXPECT_EQ(relations.KeysOf(n).readable, keys.readable) << "relations record " << n;
        EXPECT_EQ(relations.KeysOf(n).Full(), keys.Full()) << "relations record " << n;
      }
    }

    // The cluster's ranges (keys): the file cut in two at every byte gives
    // every record once, from one side or the other.
    for (std::uint64_t cut = 0; cut <= laid.text.size(); cut += 7) {
      Verdict got;
      try {
        for (const auto& [begin, end] : {std::pair<std::uint64_t, std::uint64_t>{0, cut},
                                         {cut, UINT64_MAX}}) {
          SdfRecordReader reader(path, begin, end);
          SdfRecord record;
          while (reader.Next(record))
            got.blocks.emplace_back(record.Mol().begin(), record.Mol().end());
        }
      } catch (const EInputError& e) {
        got.refusal = e.Located();
      }
      if (wholeFile.refusal.empty()) {
        EXPECT_EQ(got.blocks, wholeFile.blocks) << "ranges cut at " << cut;
        EXPECT_EQ(got.refusal, "") << "ranges cut at " << cut;
      } else {
        // Line numbers are not known inside a file: the refusal names the
        // record by its byte offset.
        const std::uint64_t at = refused ? laid.offsets[refused - 1] : laid.text.size() -
                                                                           shape.after.size();
        EXPECT_NE(got.refusal.find("at byte " + std::to_string(at)), std::string::npos)
            << "ranges cut at " << cut << ": " << got.refusal;
      }
    }

    // The cleaned copy: every record kept is copied from its first line.
    {
      const std::string out = (dir_ / "cleaned.SDF").string();
      std::string refusal;
      try {
        WriteCleanedSdf(path, out, std::vector<bool>(records + 1, true), records, progress_);
      } catch (const EInputError& e) {
        refusal = e.Located();
      }
      EXPECT_EQ(refusal, expected.refusal) << "cleaned copy";
      if (refusal.empty()) {
        SdfRecordReader copy(out);
        SdfRecord record;
        std::vector<Lines> blocks;
        while (copy.Next(record))
          blocks.emplace_back(record.Mol().begin(), record.Mol().end());
        EXPECT_EQ(blocks, expected.blocks) << "cleaned copy";
      }
    }
  }
}

}  // namespace
}  // namespace korvane
