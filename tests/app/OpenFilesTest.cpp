/*
 * Opens SD files and descriptor files through the window and checks what the user then sees: path
 * boxes, log, property list, status and message boxes. Each test uses its own WindowDriver and
 * writes the input it needs, and the fake dialogs record each call so that titles, filters and
 * error texts can be compared afterwards. The current directory belongs to the whole process, so
 * tests that check it first set it to the temp directory.
 */
#include <gtest/gtest.h>

#include "SdFixtures.h"
#include "WindowDriver.h"

namespace korvane::testing {
namespace {

// The first record carries both item names and the later ones add no new name, so the property
// list built from this file has two entries.
std::string ThreeRecords() {
  return SdRecord("a", "CCO", 0, {{"MW", "46.07"}, {"NAME", "ethanol"}}) +
         SdRecord("b", "CCN", 0, {{"MW", "45.08"}}) + SdRecord("c", "CCO", 5, {{"MW", "46.07"}});
}

TEST(OpenSdFile, CountsRecordsOffersNamesAndMovesTheWorkingDirectory) {
  WindowDriver w;
  QDir().mkpath(QString::fromStdString(w.Path("data")));
  const std::string sdf = w.WriteFile("data/three.sdf", ThreeRecords());
  // Starts away from the file's own directory, so the check at the end can only pass if opening
  // the file moved the working directory.
  QDir::setCurrent(QDir::tempPath());
  // Filling the list with the file's item names must not replace a text that is already in the
  // edit field.
  w.ChooseProperty("typed before");

  w.OpenSd(sdf);

  ASSERT_EQ(w.dialogs.dialogs.size(), 1u);
  EXPECT_EQ(w.dialogs.dialogs[0].title, "Select *.SDF of Structures Data File");
  EXPECT_EQ(w.dialogs.dialogs[0].filter,
            "SDF File (*.SDF)|*.SDF|SMILES or table|*.smi;*.smiles;*.csv;*.tsv;*.gz");
  EXPECT_EQ(w.dialogs.dialogs[0].defaultExtension, ".SDF");
  EXPECT_EQ(w.SdPath(), sdf);
  EXPECT_EQ(w.Log(), std::vector<std::string>{"3 structures found in SDFile."});
  ASSERT_EQ(w.Combo()->count(), 2);
  EXPECT_EQ(w.Combo()->itemText(0).toStdString(), "MW");
  EXPECT_EQ(w.Combo()->itemText(1).toStdString(), "NAME");
  EXPECT_EQ(w.Combo()->currentText().toStdString(), "typed before");
  // Both sides are made canonical because the temp path may contain symbolic links, which would
  // make equal directories compare as different.
  EXPECT_EQ(QDir::current().canonicalPath(),
            QDir(QString::fromStdString(w.Path("data"))).canonicalPath());
  EXPECT_TRUE(w.dialogs.boxes.empty());
  EXPECT_EQ(w.window->height(), TForm16::kCompactHeight);
}

TEST(OpenSdFile, CancelChangesNothing) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("first.sdf", ThreeRecords()));
  w.dialogs.Answer(std::nullopt);
  w.Click("BitBtn2");
  EXPECT_EQ(w.SdPath(), w.Path("first.sdf"));
  // The one line is the count from the first opening; a cancelled dialog adds nothing to it.
  EXPECT_EQ(w.Log().size(), 1u);
}

TEST(OpenSdFile, MissingFileShowsTheErrorAndKeepsTheCountLine) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("first.sdf", ThreeRecords()));
  w.OpenSd(w.Path("gone.sdf"));
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].kind, MessageSink::Kind::Error);
  EXPECT_EQ(w.dialogs.boxes[0].text, "File not found");
  // The path box already shows the new name; nothing else moved.
  EXPECT_EQ(w.SdPath(), w.Path("gone.sdf"));
  EXPECT_EQ(w.Log(), std::vector<std::string>{"3 structures found in SDFile."});
  // The two names still come from first.sdf, so a failed opening leaves the property list as it
  // was.
  EXPECT_EQ(w.Combo()->count(), 2);
}

TEST(OpenSdFile, FileWithoutRecordsCountsZeroAndAnalyzeRefuses) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("empty.sdf", "no records here\r\n>  <MW>\r\n1\r\n"));
  EXPECT_EQ(w.Log(), (std::vector<std::string>{
                         "0 structures found in SDFile.",
                         "Warning: the text from line 1 on is not closed by a \"$$$$\" line: it "
                         "is no record and is left out."}));
  // The MW header is still offered as a property, although the text around it counts as no record.
  EXPECT_EQ(w.Combo()->count(), 1);
  w.Analyze();
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].text,
            "No compounds to analyse: the SD file holds no structure records.");
  // Refused before the window changes.
  EXPECT_EQ(w.window->height(), TForm16::kCompactHeight);
  EXPECT_FALSE(w.Enabled("Panel1"));
}

TEST(OpenSdFile, CommandLineFileIsTakenAsIfChosen) {
  WindowDriver w;
  const std::string sdf = w.WriteFile("three.sdf", ThreeRecords());
  QDir::setCurrent(QDir::tempPath());
  w.window->OpenSdFile(sdf);
  // The path is handed over directly, so no file dialog may appear; the count line and the move of
  // the working directory are the same as after a choice.
  EXPECT_TRUE(w.dialogs.dialogs.empty());
  EXPECT_EQ(w.SdPath(), sdf);
  EXPECT_EQ(w.Log(), std::vector<std::string>{"3 structures found in SDFile."});
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(w.dir.path()).canonicalPath());
}

TEST(DescriptorFile, DialogFilterFollowsTheCheckedKind) {
  const struct {
    const char* radio;
    const char* filter;
  } kinds[] = {{"RadioButton1", "Text File (*.TXT)|*.TXT"},
               {"RadioButton2", "Dragon TXT File (*.TXT)|*.TXT"},
               {"RadioButton3", "SMF File (*.SMF)|*.SMF"}};
  for (const auto& kind : kinds) {
    // A new window for each kind keeps dialogs[0] the dialog of the radio button under test.
    WindowDriver w;
    w.OpenDescriptor(kind.radio, std::string());
    ASSERT_EQ(w.dialogs.dialogs.size(), 1u);
    EXPECT_EQ(w.dialogs.dialogs[0].title, "Select Descriptor file");
    EXPECT_EQ(w.dialogs.dialogs[0].filter, kind.filter);
    EXPECT_TRUE(w.dialogs.dialogs[0].fileMustExist);
    EXPECT_EQ(w.DescriptorPath(), "");
  }
}

TEST(DescriptorFile, TxtTableLoadsAndReports) {
  WindowDriver w;
  // The counts line gives 2 compounds and 3 descriptors. The second row mixes a tab, a double
  // blank and an exponent (6E1 is 60), all of which must be read as separators and numbers.
  const std::string path = w.WriteFile("desc.txt", "2 3\r\n1 2 3\r\n4.5\t5  6E1\r\n");
  w.OpenDescriptor("RadioButton1", path);
  EXPECT_EQ(w.DescriptorPath(), path);
  EXPECT_EQ(w.Status(), "TXT File loaded. 2 compounds; 3 descriptors.");
  EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST(DescriptorFile, DragonTableLoadsAndReports) {
  WindowDriver w;
  // The counts stand on the second line as "2 x 3", and each row has a number and a name before
  // its values: "1 m1 1 2 3" holds three descriptors, not five.
  const std::string path = w.WriteFile(
      "dragon.txt", "Dragon export\r\n2 x 3\r\nNo. NAME A B C\r\n1 m1 1 2 3\r\n2 m2 4 5 6\r\n");
  w.OpenDescriptor("RadioButton2", path);
  EXPECT_EQ(w.DescriptorPath(), path);
  EXPECT_EQ(w.Status(), "DRAGON TXT File loaded. 2 compounds; 3 descriptors.");
}

TEST(DescriptorFile, WrongTxtHeaderLoadsNothing) {
  WindowDriver w;
  // A third field on the counts line is enough to reject the file, and both the path box and the
  // status must stay empty.
  w.OpenDescriptor("RadioButton1", w.WriteFile("bad.txt", "2 3 x\r\n1 2 3\r\n"));
  EXPECT_EQ(w.dialogs.Texts(),
            std::vector<std::string>{"Invalid File Format - Please check your descriptor file."});
  EXPECT_EQ(w.DescriptorPath(), "");
  EXPECT_EQ(w.Status(), "");
}

TEST(DescriptorFile, BadValueShowsTheConversionError) {
  WindowDriver w;
  // The counts line is valid here, so the failure comes from the value itself: a decimal comma is
  // not accepted, and the path box stays empty.
  w.OpenDescriptor("RadioButton1", w.WriteFile("comma.txt", "1 2\r\n1,5 2\r\n"));
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].kind, MessageSink::Kind::Error);
  EXPECT_NE(w.dialogs.boxes[0].text.find("'1,5' is not a valid floating point value"),
            std::string::npos)
      << w.dialogs.boxes[0].text;
  EXPECT_EQ(w.DescriptorPath(), "");
}

}  // namespace
}  // namespace korvane::testing
