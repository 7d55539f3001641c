/*
 * Takes the window through whole jobs: open files, analyze, browse, recalculate, search, delete
 * and write cleaned copies, with the failures and stops that can interrupt them. Input comes from
 * SdRecord text or small descriptor tables written to the driver's scratch folder, and results are
 * read back from labels, the log, the fake dialogs and the files written. Order matters: an SD
 * file is opened before Analyze, and a compound must be on show before its deletion is toggled.
 * Dialog boxes pile up in dialogs.boxes for the life of a driver, so the counts include earlier
 * ones.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "SdFixtures.h"
#include "WindowDriver.h"

namespace korvane::testing {
namespace {

// The chains repeat after ten, so up to ten records are all different compounds, while record 11
// would be a copy of record 1. Two separate Records(1) texts joined together give a pair of
// duplicates, which the tests of bad records rely on.
std::string Records(int count, const DataItems& items = {{"MW", "10"}}) {
  const char* chains[] = {"CCO", "CCN", "CCCC", "CC=O", "COC", "CCS", "CNC", "OCCO", "NCCN", "SCS"};
  std::string text;
  for (int i = 0; i < count; ++i)
    text += SdRecord("r" + std::to_string(i + 1), chains[i % 10], 0.0, items);
  return text;
}

// Five compounds described by a two-column table: from compound 1, compound
// 2 is at 0, 3 at 0.5, 4 at 1 and 5 at 0.3.
const char* kTable = "5 2\r\n0 0\r\n0 0\r\n0.5 0\r\n1 0\r\n0 0.3\r\n";
// The rows of kTable in the other layout: two heading lines, the second holding the counts 5 and
// 2, then the column names, then a number and a name before the two values. Keep the values equal
// to kTable's, since both tests expect the same pair.
const char* kDragon =
    "header\r\n5 names 2\r\nNo. NAME D1 D2\r\n1 a 0 0\r\n2 b 0 0\r\n3 c 0.5 0\r\n4 d 1 0\r\n"
    "5 e 0 0.3\r\n";

// Five different structures whose descriptors come from a table, so the pairs found depend on the
// table's distances and not on the chains.
class TableWorkflow : public ::testing::Test {
 protected:
  // `kind` is the radio button that says how the table is to be read, so it must match the layout
  // of `table`. The ASSERT_TRUE leaves just this helper when it fails; the calling test carries
  // on.
  void Analyse(const char* kind, const char* table) {
    w.OpenSd(w.WriteFile("five.sdf", Records(5)));
    w.OpenDescriptor(kind, w.WriteFile("table.txt", table));
    w.Analyze();
    ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  }
  WindowDriver w;
};

TEST_F(TableWorkflow, TxtTableGivesEuclideanDuplicates) {
  Analyse("RadioButton1", kTable);
  EXPECT_EQ(w.Compound(), "1");
  EXPECT_EQ(w.Duplicate(), "2");
  EXPECT_EQ(w.Position(), "1 / 1");
  // No property was chosen, so both PROP values are blank.
  EXPECT_EQ(w.Log().back(), "CPD=1  PROP=  CPD=2  PROP=");
  // The SMF file of a fragment run is not written on this path.
  EXPECT_FALSE(WindowDriver::Exists(w.Path("five.SMF")));
}

TEST_F(TableWorkflow, DragonTableGivesTheSameDuplicates) {
  Analyse("RadioButton2", kDragon);
  EXPECT_EQ(w.Duplicate(), "2");
  EXPECT_EQ(w.Position(), "1 / 1");
}

TEST_F(TableWorkflow, RecalculateWithThresholdThenReset) {
  Analyse("RadioButton1", kTable);
  const size_t lines = w.Log().size();
  // The limit is inclusive: compound 3 at exactly 0.5 counts, with 2 at 0 and 5 at 0.3, while 4 at
  // 1 stays out.
  w.Recalculate("0.5");
  EXPECT_EQ(w.Compound(), "1");
  EXPECT_EQ(w.Position(), "1 / 3");  // 2, 3 and 5
  // The new display of the pair logs one line; moving among the duplicates below logs none.
  EXPECT_EQ(w.Log().size(), lines + 1);

  // Duplicate navigation, without log lines.
  w.NextDuplicate();
  EXPECT_EQ(w.Duplicate(), "3");
  EXPECT_EQ(w.Position(), "2 / 3");
  w.NextDuplicate();
  // Already on the last duplicate, so this step stays on 5 and does not wrap round to 2.
  w.NextDuplicate();
  EXPECT_EQ(w.Duplicate(), "5");
  EXPECT_EQ(w.Position(), "3 / 3");
  w.PreviousDuplicate();
  EXPECT_EQ(w.Duplicate(), "3");
  EXPECT_EQ(w.Log().size(), lines + 1);

  // A threshold that is no number: the error, no new display, the mode
  // and the threshold as they were.
  w.Recalculate("x");
  EXPECT_EQ(w.dialogs.Texts(), std::vector<std::string>{"'x' is not a valid floating point value"});
  EXPECT_EQ(w.Duplicate(), "3");
  // Showing compound 1 again counts its duplicates under the rule in force: 3 means the 0.5 limit
  // survived the bad input, 1 would mean a fall back to the exact rule.
  w.FirstCompound();
  EXPECT_EQ(w.Position(), "1 / 3");

  // An empty box keeps the threshold.
  w.Recalculate("");
  EXPECT_EQ(w.Position(), "1 / 3");

  w.Reset();
  EXPECT_EQ(w.Text("Edit4"), "0.0");
  EXPECT_EQ(w.Duplicate(), "2");
  EXPECT_EQ(w.Position(), "1 / 1");
}

TEST_F(TableWorkflow, DuplicatesListNamesTheDescriptorFileChosen) {
  Analyse("RadioButton1", kTable);
  w.AutoSearch();
  ASSERT_EQ(w.Log().size(), 2u);  // 1 and 2 from both sides
  w.SaveList();
  // The heading names the table opened through the dialog. After a fragment run the same heading
  // has no path, as the tests below show.
  EXPECT_EQ(WindowDriver::ReadFile(w.Path("Dupplicates_List.txt")),
            "LIST OF DUPPLICATES FOUND IN " + w.Path("table.txt") +
                " :\r\nCPD=1  PROP=  CPD=2  PROP=\r\nCPD=2  PROP=  CPD=1  PROP=\r\n");
}

TEST_F(TableWorkflow, ThresholdModeCarriesOverToTheNextRun) {
  Analyse("RadioButton1", kTable);
  w.Recalculate("0.3");
  EXPECT_EQ(w.Position(), "1 / 2");  // 2 and 5
  // No Recalculate before this run: the exact rule would give 1 / 1, so two duplicates show that
  // the 0.3 limit was kept.
  w.Analyze();
  EXPECT_EQ(w.Position(), "1 / 2");
}

TEST(Workflow, CleanSdFileLeavesOutDeletedRecordsByteForByte) {
  WindowDriver w;
  std::vector<std::string> records;
  // The chains grow from CO to CCCCCCO, so the six records differ in their bytes and leaving out
  // the wrong one would show.
  for (int i = 0; i < 6; ++i)
    records.push_back(Records(10).substr(0, 0) +
                      SdRecord("r" + std::to_string(i + 1),
                               std::string("CCCCCC").substr(0, i + 1) + "O", 0.0,
                               {{"MW", std::to_string(i + 1)}}));
  std::string all;
  for (const std::string& record : records)
    all += record;
  const std::string sdf = w.WriteFile("six.sdf", all);
  w.OpenSd(sdf);
  w.Analyze();
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  for (const char* n : {"2", "5"}) {
    // The toggle acts on the compound on show, so GoTo has to come first.
    w.GoTo(n);
    w.ToggleCompound();
  }
  w.CleanSdFile();
  EXPECT_TRUE(w.dialogs.boxes.empty());
  // Compounds count from 1 and the vector from 0: deleting 2 and 5 drops records[1] and
  // records[4].
  EXPECT_EQ(WindowDriver::ReadFile(w.Path("six_cleaned.SDF")),
            records[0] + records[2] + records[3] + records[5]);
  EXPECT_EQ(w.Get<QProgressBar>("ProgressBar1")->value(), 0);
  w.ListDeleted();
  EXPECT_EQ(w.Log(),
            (std::vector<std::string>{"List of deleted compounds:", "Compound 2", "Compound 5"}));
}

TEST(Workflow, SearchWithoutPairsSavesTheHeaderOnlyAndNoCleanedList) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("one.sdf", Records(1)));
  w.Analyze();
  EXPECT_EQ(w.Compound(), "1");
  EXPECT_TRUE(w.NoDuplicateShown());
  w.AutoSearch();
  EXPECT_TRUE(w.Log().empty());
  // The list buttons appear once a search has finished, even one that found no pair.
  EXPECT_TRUE(w.Shown("IAeverButton15"));
  EXPECT_TRUE(w.Shown("IAeverButton14"));
  w.SaveList();
  EXPECT_EQ(WindowDriver::ReadFile(w.Path("Dupplicates_List.txt")),
            "LIST OF DUPPLICATES FOUND IN  :\r\n");
  // Puts text in the log that is not part of the search's list, so that CleanList can be seen to
  // leave it alone when that list is empty.
  w.window->Button2Click();
  const auto log = w.Log();
  w.CleanList();
  EXPECT_FALSE(WindowDriver::Exists(w.Path("Cleaned_List.txt")));
  EXPECT_EQ(w.Log(), log);
  EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST(Workflow, CleanSdFileRefusesAShortFileAndWritesNothing) {
  WindowDriver w;
  const std::string sdf = w.WriteFile("six.sdf", Records(6));
  w.OpenSd(sdf);
  w.Analyze();
  ASSERT_TRUE(w.dialogs.boxes.empty());
  const std::string cleaned = w.Path("six_cleaned.SDF");
  // An older copy stands in the way of the output: a cleaner that emptied the target before
  // finding the SD file too short would destroy it.
  w.WriteFile("six_cleaned.SDF", "earlier copy\r\n");
  // A descriptor file with more compounds than the SD file has records.
  w.OpenDescriptor("RadioButton1",
                   w.WriteFile("eight.txt", "8 1\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n"));
  // The descriptor file raises the count to eight while the SD file holds six records, so the two
  // cannot be matched and the copy is refused.
  w.CleanSdFile();
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].kind, MessageSink::Kind::Error);
  EXPECT_NE(w.dialogs.boxes[0].text.find("8"), std::string::npos) << w.dialogs.boxes[0].text;
  EXPECT_EQ(WindowDriver::ReadFile(cleaned), "earlier copy\r\n");
  // Counts the older copy alone, so a half-written file under another name containing "cleaned"
  // would fail here too.
  EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files).filter("cleaned").size(), 1);
  EXPECT_EQ(w.Get<QProgressBar>("ProgressBar1")->value(), 0);
}

TEST(Workflow, MalformedRecordLeavesPanelsDisabledAndWindowTall) {
  WindowDriver w;
  std::string text = Records(1);
  // The fourth line of a MOL block holds the atom and bond counts; "abc def" cannot be read as
  // numbers.
  text += "bad\r\n  test\r\n\r\nabc def\r\nM  END\r\n$$$$\r\n";
  text += Records(1);
  w.OpenSd(w.WriteFile("bad.sdf", text));
  w.Analyze();
  // The reader's own message, then the error that ends the run.
  ASSERT_FALSE(w.dialogs.boxes.empty());
  EXPECT_EQ(w.dialogs.boxes.back().kind, MessageSink::Kind::Error);
  // The window grows before the records are read, and the failed run does not shrink it again.
  EXPECT_EQ(w.window->height(), TForm16::kFullHeight);
  EXPECT_TRUE(w.Shown("Button2"));
  for (const char* off : {"Panel1", "Panel3", "IAeverButton3", "IAeverButton4", "SpeedButton2"})
    EXPECT_FALSE(w.Enabled(off)) << off;
  EXPECT_FALSE(w.Shown("IAeverButton7"));
  EXPECT_EQ(w.DescriptorPath(), "");
  // Nothing was left under the SMF file's name.
  EXPECT_FALSE(WindowDriver::Exists(w.Path("bad.SMF")));
  // The top panel still works.
  w.window->Button2Click();
  EXPECT_EQ(w.Log().size(), 6u);
}

TEST(Workflow, RecordWithoutMolEndIsRefusedWithItsLine) {
  WindowDriver w;
  std::string text = Records(1);
  // The counts line is valid and asks for no atoms or bonds, so the missing end line is what stops
  // this record.
  text += "open\r\n  test\r\n\r\n  0  0  0  0  0  0  0  0  0  0999 V2000\r\n$$$$\r\n";
  text += Records(1);
  w.OpenSd(w.WriteFile("open.sdf", text));
  w.Analyze();
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].kind, MessageSink::Kind::Error);
  EXPECT_NE(w.dialogs.boxes[0].text.find("compound 2 has no \"M  END\" line"), std::string::npos)
      << w.dialogs.boxes[0].text;
  EXPECT_FALSE(w.Enabled("Panel1"));
  EXPECT_FALSE(WindowDriver::Exists(w.Path("open.SMF")));
}

TEST(Workflow, ErrorBoxOffersToSkipUnreadableRecordsAndGoOn) {
  // A record the fragment reader refuses and one whose MOL block never ends:
  // each stops the run with a box that says which record and offers to go
  // on without it; going on pairs the two readable copies around it.
  const struct {
    const char* name;
    const char* bad;
    const char* firstLine;
    const char* where;
  } cases[] = {
      {"reader", "bad\r\n  test\r\n\r\nabc def\r\nM  END\r\n$$$$\r\n", "",
       "\n\nCompound 2 (bad), line 18 of "},
      {"no M  END", "bad\r\n  test\r\n\r\n  0  0  0  0  0  0  0  0  0  0999 V2000\r\n$$$$\r\n",
       "the record of compound 2 has no \"M  END\" line", "\n\nCompound 2, line 15 of "},
  };
  for (const auto& c : cases) {
    for (const bool skip : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (skip ? ", skipped" : ", declined"));
      WindowDriver w;
      w.OpenSd(w.WriteFile("bad.sdf", Records(1) + c.bad + Records(1)));
      // Analyze asks its question while it runs, so the answer has to be queued beforehand.
      w.dialogs.offerAnswers.push_back(skip);
      w.Analyze();
      ASSERT_EQ(w.dialogs.offered, std::vector<std::string>{"Skip unreadable records"});
      const std::string& text = w.dialogs.boxes.back().text;
      EXPECT_EQ(w.dialogs.boxes.back().kind, MessageSink::Kind::Error);
      EXPECT_EQ(text.find(c.firstLine), 0u) << text;
      EXPECT_NE(text.find(c.where), std::string::npos) << text;
      EXPECT_NE(text.find(" of " + w.Path("bad.sdf")), std::string::npos) << text;
      const std::vector<std::string> log = w.Log();
      // Looks through the whole log, because a run that skips records logs other lines as well.
      const auto logged = [&](const std::string& words) {
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
          return line.find(words) != std::string::npos;
        });
      };
      if (!skip) {
        // Declined: the run ends as the error always ended it.
        EXPECT_FALSE(w.Enabled("Panel1"));
        EXPECT_FALSE(w.Shown("IAeverButton7"));
        EXPECT_FALSE(logged("Skipped compound"));
        continue;
      }
      EXPECT_TRUE(w.Enabled("Panel1"));
      EXPECT_TRUE(logged("Skipped compound 2")) << ::testing::PrintToString(log);
      EXPECT_TRUE(logged("1 of 3 records skipped")) << ::testing::PrintToString(log);
      EXPECT_EQ(w.Compound(), "1");
      // Skipping does not renumber: the second copy keeps its place in the file and shows as 3,
      // not 2.
      EXPECT_EQ(w.Text("Label11"), "3");
    }
  }
}

TEST(Workflow, LevelBoxPicksHowRecordsAreReadAndTheLogSaysWhich) {
  // The window starts at the structure level; the driver picks "as written".
  TForm16 fresh;
  EXPECT_EQ(fresh.ChosenMatchingLevel(), MatchingLevel::Structure);

  WindowDriver w;
  auto* box = w.Get<QComboBox>("LevelBox");
  EXPECT_EQ(box->geometry().topLeft(), QPoint(375, 50));
  EXPECT_EQ(box->currentText().toStdString(), "as written");
  w.OpenSd(w.WriteFile("four.sdf", Records(4)));
  w.Analyze();
  ASSERT_TRUE(w.dialogs.boxes.empty());
  std::vector<std::string> log = w.Log();
  // Reading records as written normalizes nothing, so no summary of a level may appear in the log.
  for (const std::string& line : log)
    EXPECT_EQ(line.find("level"), std::string::npos) << line;

  for (const auto& [level, summary] :
       {std::pair{MatchingLevel::Structure,
                  "Structure level: 4 records normalized, 0 kept as written."},
        std::pair{MatchingLevel::Parent,
                  "Parent level: 4 records normalized, 0 kept as written."}}) {
    w.window->SetMatchingLevel(level);
    // The run before left its SMF path in this box. With that path there and a table kind still
    // checked, Analyze would refuse, as TableKindWithOnlyAnSmfMatrixIsRefused shows.
    w.Get<QLineEdit>("Edit1")->clear();  // back to the fragment run
    w.Analyze();
    ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
    log = w.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), summary), log.end()) << summary;
  }
}

TEST(Workflow, TableKindWithOnlyAnSmfMatrixIsRefused) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("five.sdf", Records(5)));
  w.Analyze();
  ASSERT_TRUE(w.dialogs.boxes.empty());
  // The fragment run has put its own output in the descriptor box, so the next Analyze finds a
  // path there but no table behind it.
  ASSERT_EQ(w.DescriptorPath(), w.Path("five.SMF"));
  // Fills the log, so that the refused run can be seen to leave it untouched.
  w.AutoSearch();
  const auto before = w.Log();

  w.Analyze();  // "TXT File" still checked
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].text,
            "No descriptor table is loaded. Open a TXT or Dragon TXT descriptor file, or check "
            "\"SMF File\" to use the SMF file loaded.");
  EXPECT_EQ(w.Log(), before);

  w.Radio("RadioButton3")->setChecked(true);
  w.Analyze();
  // Still the one box from the refusal: the same file is accepted once its kind is checked.
  EXPECT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.Compound(), "1");
}

TEST(Workflow, FlagsFollowACountThatGrewAfterTheRun) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("three.sdf", Records(3)));
  w.Analyze();
  ASSERT_TRUE(w.dialogs.boxes.empty());
  // Opening a file changes the count at once, from 3 to 7, while the duplicates are still those of
  // the three-record run. The deletion flags must reach compound 7 all the same.
  w.OpenSd(w.WriteFile("seven.sdf", Records(7)));
  w.GoTo("7");
  EXPECT_EQ(w.Compound(), "7");
  EXPECT_TRUE(w.NoDuplicateShown());  // compounds beyond the run have no duplicates
  w.ToggleCompound();
  EXPECT_EQ(w.Log().back(), "Compound 7 has been deleted.");
  w.ListDeleted();
  EXPECT_EQ(w.Log(), (std::vector<std::string>{"List of deleted compounds:", "Compound 7"}));
  w.RestoreAll();
  w.ListDeleted();
  EXPECT_EQ(w.Log(), std::vector<std::string>{"List of deleted compounds:"});
  EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST(Workflow, LongWorkBlocksOtherHandlersAndStopsOnRequest) {
  WindowDriver w;
  // No record has the chosen item: the search says so in a box while it
  // runs; the user clicks elsewhere, then asks it to stop.
  const std::string sdf =
      w.WriteFile("four.sdf", SdRecord("a", "CCO", 0, {{"MW", "10"}}) + Records(4));
  w.OpenSd(sdf);
  w.ChooseProperty("MWW");
  w.Analyze();
  ASSERT_EQ(w.dialogs.Texts(),
            std::vector<std::string>{"No record of " + sdf +
                                     " has the data item <MWW>: its values show as 199999999."});
  // Its lines are the list that the stopped search below must not replace.
  w.AutoSearch();  // a first, complete search
  const auto firstLines = w.Log();
  w.LastCompound();
  ASSERT_EQ(w.Compound(), "5");

  // Starts false, so the check below also fails if the search never shows its box.
  bool wasBusy = false;
  // Runs inside the search, at the moment its box is shown, which is how the test acts in the
  // middle of one blocking call.
  w.dialogs.onMessage = [&](const FakeDialogs::Box&) {
    wasBusy = w.window->Busy();
    w.FirstCompound();  // "F" must not run inside the search
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
  };
  w.AutoSearch();
  // Later boxes must not press Esc again.
  w.dialogs.onMessage = nullptr;
  EXPECT_TRUE(wasBusy);
  EXPECT_FALSE(w.window->Busy());
  EXPECT_EQ(w.Log(), std::vector<std::string>{"Stopped at the user's request."});
  // Had "F" run inside the search, compound 1 would be on show.
  EXPECT_EQ(w.Compound(), "5");
  EXPECT_EQ(w.Get<QProgressBar>("ProgressBar1")->value(), 0);
  // The list of the last complete search is kept.
  w.SaveList();
  const std::string saved = WindowDriver::ReadFile(w.Path("Dupplicates_List.txt"));
  EXPECT_EQ(saved.substr(0, saved.find("\r\n")), "LIST OF DUPPLICATES FOUND IN  :");
  // One line end for each line of the first search and one for the heading.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), static_cast<long>(firstLines.size()) + 1);
  // And the window goes on.
  w.FirstCompound();
  EXPECT_EQ(w.Compound(), "1");
}

TEST(Workflow, ClosingDuringLongWorkStopsItFirst) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("four.sdf", SdRecord("a", "CCO", 0, {{"MW", "10"}}) + Records(4)));
  // No record has the item: the search says so in a box while it runs.
  w.ChooseProperty("MWW");
  w.Analyze();
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  w.dialogs.boxes.clear();
  // Starts true, so a callback that never ran would fail the check below instead of passing it.
  bool closedAtOnce = true;
  // close() returns false when the window turns the request down, as it must while the search is
  // still using it.
  w.dialogs.onMessage = [&](const FakeDialogs::Box&) { closedAtOnce = w.window->close(); };
  w.AutoSearch();
  w.dialogs.onMessage = nullptr;
  EXPECT_FALSE(closedAtOnce);
  EXPECT_EQ(w.Log(), std::vector<std::string>{"Stopped at the user's request."});
  // The close asked for meanwhile follows as soon as the work has stopped.
  QApplication::processEvents();
  // The window puts the close off instead of dropping it, and it takes effect once the event loop
  // runs again.
  EXPECT_FALSE(w.window->isVisible());
}

}  // namespace
}  // namespace korvane::testing
