#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "SdFixtures.h"
#include "WindowDriver.h"

namespace korvane::testing {
namespace {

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
const char* kDragon =
    "header\r\n5 names 2\r\nNo. NAME D1 D2\r\n1 a 0 0\r\n2 b 0 0\r\n3 c 0.5 0\r\n4 d 1 0\r\n"
    "5 e 0 0.3\r\n";

class TableWorkflow : public ::testing::Test {
 protected:
  void Analyse(const char* kind, const char* table) {
    w.OpenSd(w.WriteFile("five.sdf", Records(5)));
    w.OpenDescriptor(kind, w.WriteFile("table.txt", table));
    w.Click("IAeverButton6");
    ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  }
  WindowDriver w;
};

TEST_F(TableWorkflow, TxtTableGivesEuclideanDuplicates) {
  Analyse("RadioButton1", kTable);
  EXPECT_EQ(w.Text("Label10"), "1");
  EXPECT_EQ(w.Text("Label11"), "2");
  EXPECT_EQ(w.Text("Label12"), "1 / 1");
  EXPECT_EQ(w.Log().back(), "CPD=1  PROP=  CPD=2  PROP=");
  // The SMF file of a fragment run is not written on this path.
  EXPECT_FALSE(WindowDriver::Exists(w.Path("five.SMF")));
}

TEST_F(TableWorkflow, DragonTableGivesTheSameDuplicates) {
  Analyse("RadioButton2", kDragon);
  EXPECT_EQ(w.Text("Label11"), "2");
  EXPECT_EQ(w.Text("Label12"), "1 / 1");
}

TEST_F(TableWorkflow, RecalculateWithThresholdThenReset) {
  Analyse("RadioButton1", kTable);
  const size_t lines = w.Log().size();
  w.Edit("Edit4")->setText("0.5");
  w.Click("IAeverButton12");
  EXPECT_EQ(w.Text("Label10"), "1");
  EXPECT_EQ(w.Text("Label12"), "1 / 3");  // 2, 3 and 5
  EXPECT_EQ(w.Log().size(), lines + 1);

  // Duplicate navigation, without log lines.
  w.Click("IAeverButton4");
  EXPECT_EQ(w.Text("Label11"), "3");
  EXPECT_EQ(w.Text("Label12"), "2 / 3");
  w.Click("IAeverButton4");
  w.Click("IAeverButton4");
  EXPECT_EQ(w.Text("Label11"), "5");
  EXPECT_EQ(w.Text("Label12"), "3 / 3");
  w.Click("IAeverButton3");
  EXPECT_EQ(w.Text("Label11"), "3");
  EXPECT_EQ(w.Log().size(), lines + 1);

  // A threshold that is no number: the error, no new display, the mode
  // and the threshold as they were.
  w.Edit("Edit4")->setText("x");
  w.Click("IAeverButton12");
  EXPECT_EQ(w.dialogs.Texts(), std::vector<std::string>{"'x' is not a valid floating point value"});
  EXPECT_EQ(w.Text("Label11"), "3");
  w.Click("IAeverButton11");
  EXPECT_EQ(w.Text("Label12"), "1 / 3");

  // An empty box keeps the threshold.
  w.Edit("Edit4")->clear();
  w.Click("IAeverButton12");
  EXPECT_EQ(w.Text("Label12"), "1 / 3");

  w.Click("IAeverButton13");
  EXPECT_EQ(w.Text("Edit4"), "0.0");
  EXPECT_EQ(w.Text("Label11"), "2");
  EXPECT_EQ(w.Text("Label12"), "1 / 1");
}

TEST_F(TableWorkflow, DuplicatesListNamesTheDescriptorFileChosen) {
  Analyse("RadioButton1", kTable);
  w.Click("IAeverButton7");
  ASSERT_EQ(w.Log().size(), 2u);  // 1 and 2 from both sides
  w.Click("IAeverButton15");
  EXPECT_EQ(WindowDriver::ReadFile(w.Path("Dupplicates_List.txt")),
            "LIST OF DUPPLICATES FOUND IN " + w.Path("table.txt") +
                " :\r\nCPD=1  PROP=  CPD=2  PROP=\r\nCPD=2  PROP=  CPD=1  PROP=\r\n");
}

TEST_F(TableWorkflow, ThresholdModeCarriesOverToTheNextRun) {
  Analyse("RadioButton1", kTable);
  w.Edit("Edit4")->setText("0.3");
  w.Click("IAeverButton12");
  EXPECT_EQ(w.Text("Label12"), "1 / 2");  // 2 and 5
  w.Click("IAeverButton6");
  EXPECT_EQ(w.Text("Label12"), "1 / 2");
}

TEST(Workflow, CleanSdFileLeavesOutDeletedRecordsByteForByte) {
  WindowDriver w;
  std::vector<std::string> records;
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
  w.Click("IAeverButton6");
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  for (const char* n : {"2", "5"}) {
    w.Edit("Edit6")->setText(n);
    w.Click("IAeverButton5");
    w.Click("SpeedButton4");
  }
  w.Click("IAeverButton16");
  EXPECT_TRUE(w.dialogs.boxes.empty());
  EXPECT_EQ(WindowDriver::ReadFile(w.Path("six_cleaned.SDF")),
            records[0] + records[2] + records[3] + records[5]);
  EXPECT_EQ(w.Get<QProgressBar>("ProgressBar1")->value(), 0);
  w.Click("IAeverButton17");
  EXPECT_EQ(w.Log(),
            (std::vector<std::string>{"List of deleted compounds:", "Compound 2", "Compound 5"}));
}

TEST(Workflow, SearchWithoutPairsSavesTheHeaderOnlyAndNoCleanedList) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("one.sdf", Records(1)));
  w.Click("IAeverButton6");
  EXPECT_EQ(w.Text("Label10"), "1");
  EXPECT_TRUE(w.Shown("Label6"));
  w.Click("IAeverButton7");
  EXPECT_TRUE(w.Log().empty());
  EXPECT_TRUE(w.Shown("IAeverButton15"));
  EXPECT_TRUE(w.Shown("IAeverButton14"));
  w.Click("IAeverButton15");
  EXPECT_EQ(WindowDriver::ReadFile(w.Path("Dupplicates_List.txt")),
            "LIST OF DUPPLICATES FOUND IN  :\r\n");
  w.window->Button2Click();
  const auto log = w.Log();
  w.Click("IAeverButton14");
  EXPECT_FALSE(WindowDriver::Exists(w.Path("Cleaned_List.txt")));
  EXPECT_EQ(w.Log(), log);
  EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST(Workflow, CleanSdFileRefusesAShortFileAndWritesNothing) {
  WindowDriver w;
  const std::string sdf = w.WriteFile("six.sdf", Records(6));
  w.OpenSd(sdf);
  w.Click("IAeverButton6");
  ASSERT_TRUE(w.dialogs.boxes.empty());
  const std::string cleaned = w.Path("six_cleaned.SDF");
  w.WriteFile("six_cleaned.SDF", "earlier copy\r\n");
  // A descriptor file with more compounds than the SD file has records.
  w.OpenDescriptor("RadioButton1",
                   w.WriteFile("eight.txt", "8 1\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n"));
  w.Click("IAeverButton16");
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].kind, MessageSink::Kind::Error);
  EXPECT_NE(w.dialogs.boxes[0].text.find("8"), std::string::npos) << w.dialogs.boxes[0].text;
  EXPECT_EQ(WindowDriver::ReadFile(cleaned), "earlier copy\r\n");
  EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files).filter("cleaned").size(), 1);
  EXPECT_EQ(w.Get<QProgressBar>("ProgressBar1")->value(), 0);
}

TEST(Workflow, MalformedRecordLeavesPanelsDisabledAndWindowTall) {
  WindowDriver w;
  std::string text = Records(1);
  text += "bad\r\n  test\r\n\r\nabc def\r\nM  END\r\n$$$$\r\n";
  text += Records(1);
  w.OpenSd(w.WriteFile("bad.sdf", text));
  w.Click("IAeverButton6");
  // The reader's own message, then the error that ends the run.
  ASSERT_FALSE(w.dialogs.boxes.empty());
  EXPECT_EQ(w.dialogs.boxes.back().kind, MessageSink::Kind::Error);
  EXPECT_EQ(w.window->height(), TForm16::kFullHeight);
  EXPECT_TRUE(w.Shown("Button2"));
  for (const char* off : {"Panel1", "Panel3", "IAeverButton3", "IAeverButton4", "SpeedButton2"})
    EXPECT_FALSE(w.Enabled(off)) << off;
  EXPECT_FALSE(w.Shown("IAeverButton7"));
  EXPECT_EQ(w.Text("Edit1"), "");
  // Nothing was left under the SMF file's name.
  EXPECT_FALSE(WindowDriver::Exists(w.Path("bad.SMF")));
  // The top panel still works.
  w.window->Button2Click();
  EXPECT_EQ(w.Log().size(), 6u);
}

TEST(Workflow, RecordWithoutMolEndIsRefusedWithItsLine) {
  WindowDriver w;
  std::string text = Records(1);
  text += "open\r\n  test\r\n\r\n  0  0  0  0  0  0  0  0  0  0999 V2000\r\n$$$$\r\n";
  text += Records(1);
  w.OpenSd(w.WriteFile("open.sdf", text));
  w.Click("IAeverButton6");
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].kind, MessageSink::Kind::Error);
  EXPECT_NE(w.dialogs.boxes[0].text.find("compound 2 has no \"M  END\" line"), std::string::npos)
      << w.dialogs.boxes[0].text;
  EXPECT_FALSE(w.Enabled("Panel1"));
  EXPECT_FALSE(WindowDriver::Exists(w.Path("open.SMF")));
}

TEST(Workflow, OrderIndependentBoxPicksTheFragmentModeAndTheLogSaysWhich) {
  WindowDriver w;
  auto* box = w.Get<QCheckBox>("CheckBox1");
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(box->geometry().topLeft(), QPoint(375, 52));
  w.OpenSd(w.WriteFile("four.sdf", Records(4)));
  w.Click("IAeverButton6");
  ASSERT_TRUE(w.dialogs.boxes.empty());
  std::vector<std::string> log = w.Log();
  for (const std::string& line : log)
    EXPECT_EQ(line.find("mode"), std::string::npos) << line;

  box->setChecked(true);
  w.Get<QLineEdit>("Edit1")->clear();  // back to the fragment run
  w.Click("IAeverButton6");
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  log = w.Log();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Order-independent mode: 4 records normalized, 0 kept as written."),
            log.end());
}

TEST(Workflow, TableKindWithOnlyAnSmfMatrixIsRefused) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("five.sdf", Records(5)));
  w.Click("IAeverButton6");
  ASSERT_TRUE(w.dialogs.boxes.empty());
  ASSERT_EQ(w.Text("Edit1"), w.Path("five.SMF"));
  w.Click("IAeverButton7");
  const auto before = w.Log();

  w.Click("IAeverButton6");  // "TXT File" still checked
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].text,
            "No descriptor table is loaded. Open a TXT or Dragon TXT descriptor file, or check "
            "\"SMF File\" to use the SMF file loaded.");
  EXPECT_EQ(w.Log(), before);

  w.Radio("RadioButton3")->setChecked(true);
  w.Click("IAeverButton6");
  EXPECT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.Text("Label10"), "1");
}

TEST(Workflow, FlagsFollowACountThatGrewAfterTheRun) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("three.sdf", Records(3)));
  w.Click("IAeverButton6");
  ASSERT_TRUE(w.dialogs.boxes.empty());
  w.OpenSd(w.WriteFile("seven.sdf", Records(7)));
  w.Edit("Edit6")->setText("7");
  w.Click("IAeverButton5");
  EXPECT_EQ(w.Text("Label10"), "7");
  EXPECT_TRUE(w.Shown("Label6"));  // compounds beyond the run have no duplicates
  w.Click("SpeedButton4");
  EXPECT_EQ(w.Log().back(), "Compound 7 has been deleted.");
  w.Click("IAeverButton17");
  EXPECT_EQ(w.Log(), (std::vector<std::string>{"List of deleted compounds:", "Compound 7"}));
  w.Click("SpeedButton1");
  w.Click("IAeverButton17");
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
  w.Combo()->setEditText("MWW");
  w.Click("IAeverButton6");
  ASSERT_EQ(w.dialogs.Texts(),
            std::vector<std::string>{"No record of " + sdf +
                                     " has the data item <MWW>: its values show as 199999999."});
  w.Click("IAeverButton7");  // a first, complete search
  const auto firstLines = w.Log();
  w.Click("IAeverButton10");
  ASSERT_EQ(w.Text("Label10"), "5");

  bool wasBusy = false;
  w.dialogs.onMessage = [&](const FakeDialogs::Box&) {
    wasBusy = w.window->Busy();
    w.Click("IAeverButton11");  // "F" must not run inside the search
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
  };
  w.Click("IAeverButton7");
  w.dialogs.onMessage = nullptr;
  EXPECT_TRUE(wasBusy);
  EXPECT_FALSE(w.window->Busy());
  EXPECT_EQ(w.Log(), std::vector<std::string>{"Stopped at the user's request."});
  EXPECT_EQ(w.Text("Label10"), "5");
  EXPECT_EQ(w.Get<QProgressBar>("ProgressBar1")->value(), 0);
  // The list of the last complete search is kept.
  w.Click("IAeverButton15");
  const std::string saved = WindowDriver::ReadFile(w.Path("Dupplicates_List.txt"));
  EXPECT_EQ(saved.substr(0, saved.find("\r\n")), "LIST OF DUPPLICATES FOUND IN  :");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), static_cast<long>(firstLines.size()) + 1);
  // And the window goes on.
  w.Click("IAeverButton11");
  EXPECT_EQ(w.Text("Label10"), "1");
}

TEST(Workflow, ClosingDuringLongWorkStopsItFirst) {
  WindowDriver w;
  w.OpenSd(w.WriteFile("four.sdf", SdRecord("a", "CCO", 0, {{"MW", "10"}}) + Records(4)));
  // No record has the item: the search says so in a box while it runs.
  w.Combo()->setEditText("MWW");
  w.Click("IAeverButton6");
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  w.dialogs.boxes.clear();
  bool closedAtOnce = true;
  w.dialogs.onMessage = [&](const FakeDialogs::Box&) { closedAtOnce = w.window->close(); };
  w.Click("IAeverButton7");
  w.dialogs.onMessage = nullptr;
  EXPECT_FALSE(closedAtOnce);
  EXPECT_EQ(w.Log(), std::vector<std::string>{"Stopped at the user's request."});
  // The close asked for meanwhile follows as soon as the work has stopped.
  QApplication::processEvents();
  EXPECT_FALSE(w.window->isVisible());
}

}  // namespace
}  // namespace korvane::testing
