// The descriptor files held between loads: what each load keeps and
// replaces, and the analysis request they make.

#include "analysis/LoadedDescriptors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/EInputError.h"
#include "support/TempFolderTest.h"

namespace korvane {
namespace {

const std::string kData = KORVANE_TEST_DATA;

// Collects the texts shown, in order, so a test can check both what was said and that nothing was
// said. The kind and the other string are dropped.
class RecordingMessages : public MessageSink {
 public:
  void Show(Kind, const std::string&, const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

class LoadedDescriptorsFiles : public TempFolderTest {
 protected:
  // Binary mode keeps the \r\n of the test texts as they are written. The temporary stream closes
  // at the end of its statement, so the file is complete before its path is handed to Load.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  RecordingMessages messages;
};

// The fixtures of the pair 3 and 8 in each kind: the same counts and the
// same request as the command line's load makes of them.
TEST_F(LoadedDescriptorsFiles, EachKindLoadsWhatTheCommandLineLoads) {
  const struct {
    DescriptorFileKind kind;
    const char* file;
    AnalysisSource source;
  } cases[] = {{DescriptorFileKind::Txt, "find_pair_3_8.txt", AnalysisSource::Table},
               {DescriptorFileKind::DragonTxt, "find_pair_3_8_dragon.txt", AnalysisSource::Table},
               {DescriptorFileKind::Smf, "find_pair_3_8.SMF", AnalysisSource::Smf}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = kData + "/" + c.file;
    // A fresh holder for each case, because a load leaves the other kind's data in place and would
    // carry it into the next case.
    LoadedDescriptors loaded;
    const std::optional<std::string> status = loaded.Load(c.kind, path, messages);
    AnalysisRequest fromCommandLine;
    // The expected values come from the command line's own loader, not from numbers written here,
    // so the two ways of loading are held to each other.
    const std::string expected = LoadAnalysisDescriptors(c.kind, path, fromCommandLine, messages);
    // An empty status means that nothing was loaded; it has to be ruled out before the status is
    // dereferenced below.
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, expected);
    EXPECT_EQ(loaded.Compounds(), fromCommandLine.compounds);
    EXPECT_EQ(loaded.Descriptors(), fromCommandLine.descriptors);
    EXPECT_EQ(LoadedDescriptors::SourceOf(c.kind), c.source);

    AnalysisRequest request;
    loaded.PointAt(request, c.source);
    EXPECT_EQ(request.source, fromCommandLine.source);
    // Tables are compared cell by cell over the fixture's 10 compounds and 3 descriptors, the SMF
    // matrix by its counts.
    if (c.source == AnalysisSource::Table) {
      ASSERT_TRUE(request.table);
      for (std::int32_t i = 1; i <= 10; ++i) {
        for (std::int32_t k = 1; k <= 3; ++k)
          EXPECT_EQ(request.table->At(i, k), fromCommandLine.table->At(i, k)) << i << " " << k;
      }
    } else {
      ASSERT_TRUE(request.smf);
      EXPECT_EQ(request.smf->CompoundCount(), fromCommandLine.smf->CompoundCount());
      EXPECT_EQ(request.smf->DescriptorCount(), fromCommandLine.smf->DescriptorCount());
    }
  }
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(LoadedDescriptorsFiles, ATableAndAnSmfMatrixAreHeldSideBySide) {
  LoadedDescriptors loaded;
  ASSERT_TRUE(loaded.Load(DescriptorFileKind::Txt, kData + "/find_pair_3_8.txt", messages));
  // Kept to compare pointers later: equality means the very same table object, not one with equal
  // cells.
  const auto table = loaded.Table();
  ASSERT_TRUE(loaded.Load(DescriptorFileKind::Smf, kData + "/find_pair_3_8.SMF", messages));
  // The SMF load replaces no table, and the counts are the last file's.
  EXPECT_EQ(loaded.Table(), table);
  ASSERT_TRUE(loaded.Smf());
  // The two fixtures differ in their descriptor count, 4 in the SMF file and 3 in the text table,
  // which shows whose counts are reported.
  EXPECT_EQ(loaded.Descriptors(), 4);
  const auto smf = loaded.Smf();
  ASSERT_TRUE(loaded.Load(DescriptorFileKind::Txt, kData + "/find_pair_3_8.txt", messages));
  EXPECT_EQ(loaded.Smf(), smf);
  EXPECT_EQ(loaded.Descriptors(), 3);

  // Which of the two an analysis compares is the caller's choice.
  AnalysisRequest request;
  // The request gets both the table and the matrix whichever source is chosen; the source field
  // tells the analysis which one to compare.
  loaded.PointAt(request, AnalysisSource::Smf);
  EXPECT_EQ(request.source, AnalysisSource::Smf);
  EXPECT_EQ(request.smf, smf);
  EXPECT_EQ(request.table, loaded.Table());

  // The analysis's own SMF file replaces the matrix held.
  auto own = std::make_shared<TSMFv2_object>();
  loaded.SetSmf(own);
  EXPECT_EQ(loaded.Smf(), own);
}

TEST_F(LoadedDescriptorsFiles, AShortLineKeepsTheCellsOfTheTableLoadedBefore) {
  LoadedDescriptors loaded;
  ASSERT_TRUE(
      loaded.Load(DescriptorFileKind::Txt, Write("a.txt", "2 3\r\n1 2 3\r\n4 5 6\r\n"), messages));
  // The table the last analysis compares is shared with it: a later load
  // leaves it as it was.
  const auto analysed = loaded.Table();
  ASSERT_TRUE(loaded.Load(DescriptorFileKind::Txt, Write("b.txt", "3 3\r\n7\r\n8 9\r\n1 1 1\r\n"),
                          messages));
  const auto& table = *loaded.Table();
  EXPECT_EQ(loaded.Compounds(), 3);
  const std::vector<std::vector<double>> expected = {{7, 2, 3}, {8, 9, 6}, {1, 1, 1}};
  for (std::int32_t i = 1; i <= 3; ++i) {
    for (std::int32_t k = 1; k <= 3; ++k)
      EXPECT_EQ(table.At(i, k), expected[i - 1][k - 1]) << i << " " << k;
  }
  // The earlier pointer still sees 2 compounds and 1.0 in the first cell, where the new table has
  // 7. The second load must therefore build its own table and not write into the shared one.
  EXPECT_EQ(analysed->Compounds(), 2);
  EXPECT_EQ(analysed->At(1, 1), 1.0);
}

TEST_F(LoadedDescriptorsFiles, NothingToLoadOrAFailedLoadChangesNothing) {
  LoadedDescriptors loaded;
  ASSERT_TRUE(loaded.Load(DescriptorFileKind::Txt, Write("a.txt", "2 1\r\n1\r\n2\r\n"), messages));
  const auto table = loaded.Table();
  // Called after each group of failed loads. The table is compared by pointer, so even a reload
  // with equal cells would be noticed.
  const auto expectUnchanged = [&] {
    EXPECT_EQ(loaded.Table(), table);
    EXPECT_EQ(loaded.Compounds(), 2);
    EXPECT_EQ(loaded.Descriptors(), 1);
    EXPECT_FALSE(loaded.Smf());
  };

  EXPECT_FALSE(loaded.Load(DescriptorFileKind::Txt, (dir_ / "none.txt").string(), messages));
  // The file exists and loads as Txt elsewhere in these tests, so it is the kind that is turned
  // down here. Like the missing file, this gives an empty status and no message.
  EXPECT_FALSE(loaded.Load(DescriptorFileKind::Svm, kData + "/find_pair_3_8.txt", messages));
  EXPECT_TRUE(messages.texts.empty());
  expectUnchanged();

  // A bad first line is reported through the message sink and an empty status, while the bad
  // contents below throw EInputError. Callers have to handle both.
  EXPECT_FALSE(loaded.Load(DescriptorFileKind::Txt, Write("bad.txt", "2 3 x\r\n"), messages));
  EXPECT_EQ(messages.texts,
            std::vector<std::string>{"Invalid File Format - Please check your descriptor file."});
  expectUnchanged();

  EXPECT_THROW(
      loaded.Load(DescriptorFileKind::Txt, Write("comma.txt", "1 2\r\n1,5 2\r\n"), messages),
      EInputError);
  EXPECT_THROW(loaded.Load(DescriptorFileKind::Smf, Write("cut.SMF", "t\r\n2 1\r\n"), messages),
               EInputError);
  // Both throwing loads are covered by this check: the held table and counts may change only once
  // a file has been read to its end.
  expectUnchanged();
}

}  // namespace
}  // namespace korvane
