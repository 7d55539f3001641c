#include <gtest/gtest.h>

#include <QDir>

#include <zlib.h>

#include "SdFixtures.h"
#include "WindowDriver.h"

namespace korvane::testing {
namespace {

std::string TwoRecords() {
  return SdRecord("a", "CCO", 0, {{"MW", "46.07"}}) + SdRecord("b", "CCO", 3, {{"MW", "46.07"}});
}

TEST(WindowFiles, AnalyzeNeverWritesOverTheOpenSdFile) {
  // An SD file whose name ends in .SMF is its own default SMF path, and one
  // called Mols_Frags.tmp is the fragment list's: both are refused before
  // anything is written.
  for (const char* name : {"z.SMF", "Mols_Frags.tmp"}) {
    WindowDriver w;
    const std::string sdf = w.WriteFile(name, TwoRecords());
    w.OpenSd(sdf);
    w.Analyze();
    ASSERT_EQ(w.dialogs.boxes.size(), 1u) << name;
    EXPECT_EQ(w.dialogs.boxes[0].kind, MessageSink::Kind::Error);
    EXPECT_NE(w.dialogs.boxes[0].text.find("Refused to write "), std::string::npos)
        << w.dialogs.boxes[0].text;
    EXPECT_NE(w.dialogs.boxes[0].text.find("it is the input file " + sdf), std::string::npos)
        << w.dialogs.boxes[0].text;
    EXPECT_EQ(WindowDriver::ReadFile(sdf), TwoRecords()) << name;
    EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files).size(), 1) << name;
    EXPECT_FALSE(w.Enabled("Panel1"));
  }
}

TEST(WindowFiles, ADescriptorFileShorterThanItsCountsLineIsRefused) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("two.sdf", TwoRecords()));
  const std::string cut = w.WriteFile(
      "cut.SMF", "t\r\n2 1\r\nSet of Fragments.\r\n     1.  C\r\n\r\nMATRIX\r\n1 2 \r\n");
  w.OpenDescriptor("RadioButton3", cut);
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].text,
            cut +
                ": the counts line promises 2 compounds, but the file holds only 1 compound "
                "row; nothing was loaded.");
  // The descriptor box stays empty: Analyze makes fragments as before.
  EXPECT_EQ(w.DescriptorPath(), "");

  const std::string countsOnly = w.WriteFile("counts.txt", "2 3\r\n");
  w.OpenDescriptor("RadioButton1", countsOnly);
  ASSERT_EQ(w.dialogs.boxes.size(), 2u);
  EXPECT_NE(w.dialogs.boxes[1].text.find("holds only 0 compound rows"), std::string::npos)
      << w.dialogs.boxes[1].text;
  EXPECT_EQ(w.DescriptorPath(), "");
}

TEST(WindowFiles, TextAfterTheLastRecordIsNamedInTheLog) {
  WindowDriver w;
  // Two records of 14 lines, an empty line, then the stray text on line 30.
  w.OpenSd(w.WriteFile("tail.sdf", TwoRecords() + "\r\nstray\r\n  test\r\n"));
  EXPECT_EQ(w.Log(), (std::vector<std::string>{
                         "2 structures found in SDFile.",
                         "Warning: the text from line 30 on is not closed by a \"$$$$\" line: it "
                         "is no record and is left out."}));
}

TEST(WindowFiles, ACompressedSdFileIsReadLikeThePlainOne) {
  WindowDriver w;
  const std::string text = TwoRecords() + SdRecord("c", "CCN", 0, {{"MW", "45.08"}});
  const std::string gz = w.Path("three.sdf.gz");
  gzFile out = gzopen(gz.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())),
            static_cast<int>(text.size()));
  ASSERT_EQ(gzclose(out), Z_OK);

  w.OpenSd(gz);
  EXPECT_EQ(w.Log(), std::vector<std::string>{"3 structures found in SDFile."});
  EXPECT_EQ(w.SdPath(), gz);
  ASSERT_EQ(w.Combo()->count(), 1);
  EXPECT_EQ(w.Combo()->itemText(0).toStdString(), "MW");
  w.Analyze();
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  // The SMF file is named after the uncompressed name, beside the file.
  EXPECT_EQ(w.DescriptorPath(), w.Path("three.SMF"));
  EXPECT_TRUE(WindowDriver::Exists(w.Path("three.SMF")));
  EXPECT_TRUE(w.Enabled("Panel1"));
  w.CleanSdFile();  // CLEAN SDFile: nothing deleted, the plain text
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  EXPECT_EQ(WindowDriver::ReadFile(w.Path("three_cleaned.SDF")), text);
}

}  // namespace
}  // namespace korvane::testing
