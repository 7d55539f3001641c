/*
 * Drives the main window through a WindowDriver over one small SD file and checks what it
 * displays, logs and writes. The fixture opens the file, picks the MW property and analyses
 * without a descriptor file, so every test starts on compound 1 with a single line in the log. The
 * tests then move about, delete, restore or search, and compare the log with exact lines. Log and
 * message boxes accumulate within a test, so later checks depend on the steps before them.
 */
#include <gtest/gtest.h>

#include "SdFixtures.h"
#include "WindowDriver.h"

namespace korvane::testing {
namespace {

// Eight compounds; 3 and 8 are the same chain drawn elsewhere, all others
// differ from each other.
std::string EightWithPair3And8() {
  // Entries 2 and 7 (compounds 3 and 8) are the only equal chains. CCO and COC share the weight
  // 46.07, and CCN and CNC share 45.08, yet they must not pair up: an equal property value does
  // not make a duplicate.
  const char* chains[] = {"CCO", "CCN", "CCCC", "CC=O", "COC", "CCS", "CNC", "CCCC"};
  const char* weights[] = {"46.07", "45.08", "58.12", "44.05", "46.07", "62.13", "45.08", "58.12"};
  std::string text;
  // Only i == 7, compound 8, is drawn with an offset of 4.0, so its coordinates differ from those
  // of compound 3 and the pair must be found in spite of that.
  for (int i = 0; i < 8; ++i)
    text += SdRecord("m" + std::to_string(i + 1), chains[i], i == 7 ? 4.0 : 0.0,
                     {{"MW", weights[i]}, {"NAME", "m" + std::to_string(i + 1)}});
  return text;
}

// GoogleTest builds a new fixture for each test, so deletions, log lines and boxes never carry
// over from one test to the next.
class Browsing : public ::testing::Test {
 protected:
  void SetUp() override {
    sdf = w.WriteFile("eight.sdf", EightWithPair3And8());
    w.OpenSd(sdf);
    w.ChooseProperty("MW");
    w.Analyze();
    // The streamed text is evaluated only when the assertion fails, so boxes[0] is not read while
    // the list is empty.
    ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  }

  WindowDriver w;
  std::string sdf;
};

TEST_F(Browsing, AnalyzeWithoutDescriptorFileWritesItsFilesAndShowsCompoundOne) {
  EXPECT_TRUE(WindowDriver::Exists(w.Path("Mols_Frags.tmp")));
  EXPECT_TRUE(WindowDriver::Exists(w.Path("eight.SMF")));
  // No descriptor file was chosen, so the window shows the path of the .SMF file that the analysis
  // wrote.
  EXPECT_EQ(w.DescriptorPath(), w.Path("eight.SMF"));
  EXPECT_EQ(w.window->height(), TForm16::kFullHeight);
  for (const char* on : {"Panel1", "Panel3", "IAeverButton3", "IAeverButton4", "SpeedButton2"})
    EXPECT_TRUE(w.Enabled(on)) << on;
  EXPECT_TRUE(w.Shown("IAeverButton7"));
  EXPECT_TRUE(w.Shown("Button2"));
  EXPECT_EQ(w.Status(), "");
  EXPECT_EQ(w.Get<QProgressBar>("ProgressBar1")->value(), 0);
  // Compound 1 has no duplicate.
  EXPECT_EQ(w.Compound(), "1");
  EXPECT_EQ(w.CompoundProperty(), "46.07");
  EXPECT_TRUE(w.NoDuplicateShown());
  EXPECT_EQ(w.Duplicate(), "");
  EXPECT_EQ(w.Position(), "");
  EXPECT_EQ(w.DuplicateProperty(), "");
  // Showing compound 1 adds no line, because a pair line is logged only when there is a duplicate.
  EXPECT_EQ(w.Log(), std::vector<std::string>{"8 structures found in SDFile."});
}

TEST_F(Browsing, CompoundWithDuplicateShowsBothSidesAndLogsThePair) {
  w.GoTo("3");
  EXPECT_EQ(w.Compound(), "3");
  EXPECT_EQ(w.Duplicate(), "8");
  // The first of one duplicate.
  EXPECT_EQ(w.Position(), "1 / 1");
  EXPECT_EQ(w.DuplicateProperty(), "58.12");
  EXPECT_FALSE(w.NoDuplicateShown());
  EXPECT_TRUE(w.Get<TMol2DView>("Mol2DView1")->HasMolecule());
  EXPECT_TRUE(w.Get<TMol2DView>("Mol2DView2")->HasMolecule());
  EXPECT_EQ(w.Log().back(), "CPD=3  PROP=58.12  CPD=8  PROP=58.12");
}

TEST_F(Browsing, NavigationTable) {
  // Skips the line the analysis logged, so that only lines from the navigation are compared.
  const size_t logStart = w.Log().size();
  w.PreviousCompound();  // "Previous" on compound 1 shows it again
  EXPECT_EQ(w.Compound(), "1");
  w.NextCompound();
  EXPECT_EQ(w.Compound(), "2");
  w.LastCompound();
  EXPECT_EQ(w.Compound(), "8");
  EXPECT_EQ(w.Duplicate(), "3");
  w.NextCompound();  // "Next" on the last shows it again, with its line
  EXPECT_EQ(w.Compound(), "8");
  w.FirstCompound();
  EXPECT_EQ(w.Compound(), "1");
  EXPECT_FALSE(w.Get<TMol2DView>("Mol2DView2")->HasMolecule());
  // One line comes from going to the last compound and one from "Next" showing it again; the stops
  // at 1 and 2 have no duplicate and log nothing.
  const std::vector<std::string> expected = {"CPD=8  PROP=58.12  CPD=3  PROP=58.12",
                                             "CPD=8  PROP=58.12  CPD=3  PROP=58.12"};
  const auto log = w.Log();
  EXPECT_EQ(std::vector<std::string>(log.begin() + logStart, log.end()), expected);
}

TEST_F(Browsing, GoToHandlesEveryKindOfInput) {
  w.GoTo("8");
  EXPECT_EQ(w.Compound(), "8");
  const size_t lines = w.Log().size();

  w.GoTo("");  // "Invalid Number", then the current compound again
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].kind, MessageSink::Kind::Plain);
  EXPECT_EQ(w.dialogs.boxes[0].text, "Invalid Number");
  EXPECT_EQ(w.Compound(), "8");
  // Showing compound 8 again logs its pair line once more.
  EXPECT_EQ(w.Log().size(), lines + 1);

  // Numbers outside 1 to 8 are ignored silently: no box, no new display and so no further log
  // line.
  for (const char* outside : {"0", "9", "-3"}) {
    w.GoTo(outside);
    EXPECT_EQ(w.Compound(), "8") << outside;
  }
  EXPECT_EQ(w.Log().size(), lines + 1);
  EXPECT_EQ(w.dialogs.boxes.size(), 1u);

  w.GoTo("abc");
  ASSERT_EQ(w.dialogs.boxes.size(), 2u);
  EXPECT_EQ(w.dialogs.boxes[1].kind, MessageSink::Kind::Error);
  EXPECT_EQ(w.dialogs.boxes[1].text, "'abc' is not a valid integer value");
  EXPECT_EQ(w.Compound(), "8");
  // The window goes on.
  w.GoTo("2");
  EXPECT_EQ(w.Compound(), "2");
}

TEST_F(Browsing, ChevronsStopAtTheNextCompoundWithDuplicates) {
  w.NextWithDuplicates();
  EXPECT_EQ(w.Compound(), "3");
  w.NextWithDuplicates();
  EXPECT_EQ(w.Compound(), "8");
  // Unlike "Next", which shows the last compound again and repeats its line, this button must
  // leave the log as it is.
  const size_t lines = w.Log().size();
  w.NextWithDuplicates();  // from the last compound: nothing changes
  EXPECT_EQ(w.Compound(), "8");
  EXPECT_EQ(w.Log().size(), lines);
  w.PreviousWithDuplicates();
  EXPECT_EQ(w.Compound(), "3");
  w.PreviousWithDuplicates();  // nothing before 3 has duplicates: runs to 1
  EXPECT_EQ(w.Compound(), "1");
  EXPECT_TRUE(w.NoDuplicateShown());
  w.GoTo("4");
  w.NextWithDuplicates();  // nothing after 4 but 8
  EXPECT_EQ(w.Compound(), "8");
}

TEST_F(Browsing, DeleteAndRestoreFromBothSides) {
  w.GoTo("3");
  w.ToggleCompound();
  EXPECT_EQ(w.Log().back(), "Compound 3 has been deleted.");
  EXPECT_EQ(w.CompoundToggleCaption(), "Restore Compound");
  EXPECT_TRUE(w.CompoundDeletedShown());
  EXPECT_TRUE(w.Shown("SpeedButton1"));

  w.ToggleDuplicate();  // the duplicate, 8
  EXPECT_EQ(w.Log().back(), "Compound 8 has been deleted.");
  EXPECT_EQ(w.DuplicateToggleCaption(), "Restore Compound");
  EXPECT_TRUE(w.DuplicateDeletedShown());

  // Deleted compounds stay listed and drawn; the display shows their state.
  w.LastCompound();
  EXPECT_EQ(w.Compound(), "8");
  EXPECT_TRUE(w.CompoundDeletedShown());
  EXPECT_EQ(w.CompoundToggleCaption(), "Restore Compound");
  EXPECT_EQ(w.Duplicate(), "3");
  EXPECT_TRUE(w.DuplicateDeletedShown());
  EXPECT_EQ(w.DuplicateToggleCaption(), "Restore Compound");

  // Compound 8 is on display, so the duplicate side is 3: this restores 3 and leaves 8 as the only
  // deleted compound.
  w.ToggleDuplicate();
  EXPECT_EQ(w.Log().back(), "Compound 3 has been restored.");
  EXPECT_EQ(w.DuplicateToggleCaption(), "Delete Compound");
  EXPECT_FALSE(w.DuplicateDeletedShown());

  // Listing replaces the log instead of adding to it, hence the comparison with the whole log.
  w.ListDeleted();
  EXPECT_EQ(w.Log(), (std::vector<std::string>{"List of deleted compounds:", "Compound 8"}));

  w.RestoreAll();  // "Restore ALL": labels stay until the next display
  EXPECT_EQ(w.Log(), std::vector<std::string>{"All compounds have been restored."});
  EXPECT_TRUE(w.CompoundDeletedShown());
  w.ListDeleted();
  EXPECT_EQ(w.Log(), std::vector<std::string>{"List of deleted compounds:"});
  // Moving away and back forces a new display of compound 8, which clears the label left over from
  // before the restore.
  w.FirstCompound();
  w.LastCompound();
  EXPECT_FALSE(w.CompoundDeletedShown());
}

TEST_F(Browsing, DuplicateButtonWithoutDuplicateOnlyShowsRestoreAll) {
  EXPECT_TRUE(w.NoDuplicateShown());
  w.ToggleDuplicate();
  EXPECT_EQ(w.Log(), std::vector<std::string>{"8 structures found in SDFile."});
  EXPECT_EQ(w.DuplicateToggleCaption(), "Delete Compound");
  EXPECT_TRUE(w.Shown("SpeedButton1"));
}

TEST_F(Browsing, AutoSearchListsAndFiles) {
  w.AutoSearch();
  const std::vector<std::string> pairs = {"CPD=3  PROP=58.12  CPD=8  PROP=58.12",
                                          "CPD=8  PROP=58.12  CPD=3  PROP=58.12"};
  // The search's lines replace the analysis line, and the pair appears twice, once from each of
  // its compounds.
  EXPECT_EQ(w.Log(), pairs);
  EXPECT_TRUE(w.Shown("IAeverButton15"));
  EXPECT_TRUE(w.Shown("IAeverButton14"));
  // Left as the search leaves it: the last compound and its last duplicate.
  EXPECT_EQ(w.Compound(), "8");
  EXPECT_EQ(w.Duplicate(), "3");
  EXPECT_EQ(w.Position(), "1 / 1");

  w.SaveList();
  EXPECT_EQ(WindowDriver::ReadFile(w.Path("Dupplicates_List.txt")),
            "LIST OF DUPPLICATES FOUND IN  :\r\n" + pairs[0] + "\r\n" + pairs[1] + "\r\n");
  // Cleaning keeps the line whose smaller number comes first, so 3 with 8 stays and 8 with 3 goes.
  // The cleaned file has no header line, unlike the saved list.
  w.CleanList();
  EXPECT_EQ(WindowDriver::ReadFile(w.Path("Cleaned_List.txt")), pairs[0] + "\r\n");
  EXPECT_EQ(w.Log(), std::vector<std::string>{pairs[0]});
}

}  // namespace
}  // namespace korvane::testing
