#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <functional>
#include <sstream>

#include "SdFixtures.h"
#include "WindowDriver.h"

namespace korvane::testing {
namespace {

const char* const kStopped = "Stopped at the user's request.";

std::string Records(int count) {
  const char* chains[] = {"CCO", "CCN", "CCCC", "CC=O", "COC"};
  std::string text;
  for (int i = 0; i < count; ++i)
    text += SdRecord("r" + std::to_string(i + 1), chains[i % 5], 0.0,
                     {{"MW", std::to_string(10 + i % 5)}});
  return text;
}

// `count` compounds in groups: compound k duplicates those with the same
// k mod 100.
std::string Table(int count) {
  std::ostringstream table;
  table << count << " 2\r\n";
  for (int i = 0; i < count; ++i)
    table << i % 100 << " 1\r\n";
  return table.str();
}

// Esc as the user presses it right after the click: queued before the
// handler starts, so the first look the window takes at its input sees it.
void PressEscAtTheFirstMoment(WindowDriver& w) {
  QCoreApplication::postEvent(w.window.get(),
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

// A window after a complete analysis and search of 500 compounds; each
// case then starts one long piece of work with Esc pressed at once.
class StopAtOnce : public ::testing::Test {
 protected:
  void SetUp() override {
    w.OpenSd(w.WriteFile("set.sdf", Records(kCount)));
    w.OpenDescriptor("RadioButton1", w.WriteFile("set.txt", Table(kCount)));
    w.ChooseProperty("MW");
    w.Analyze();
    ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
    w.AutoSearch();
    searchLines = w.Log();
    ASSERT_EQ(searchLines.size(), static_cast<size_t>(kCount) * 4);
    w.GoTo("7");
  }

  // What a stopped work must leave as it was.
  struct Seen {
    std::string sdPath, descriptorPath, status, compound, duplicate, position;
    bool operator==(const Seen&) const = default;
  };
  Seen Look() {
    return {w.SdPath(), w.DescriptorPath(), w.Status(), w.Compound(), w.Duplicate(), w.Position()};
  }

  void ExpectStoppedAndUnchanged(const std::function<void()>& start) {
    const Seen before = Look();
    PressEscAtTheFirstMoment(w);
    start();
    EXPECT_FALSE(w.window->Busy());
    EXPECT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
    stoppedLog = w.Log();
    ASSERT_FALSE(stoppedLog.empty());
    EXPECT_EQ(stoppedLog.back(), kStopped);
    EXPECT_EQ(Look(), before);
    // The list of the last complete search is what the list buttons use.
    w.SaveList();
    const std::string saved = WindowDriver::ReadFile(w.Path("Dupplicates_List.txt"));
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'),
              static_cast<long>(searchLines.size()) + 1);
    // The browsing goes on from where it was.
    w.NextCompound();
    EXPECT_EQ(w.Compound(), "8");
  }

  static constexpr int kCount = 500;
  WindowDriver w;
  std::vector<std::string> searchLines;
  std::vector<std::string> stoppedLog;
};

TEST_F(StopAtOnce, AutomaticSearch) {
  ExpectStoppedAndUnchanged([&] { w.AutoSearch(); });
  EXPECT_EQ(stoppedLog, std::vector<std::string>{kStopped});
  // A search after the stopped one runs to its end.
  w.AutoSearch();
  EXPECT_EQ(w.Log(), searchLines);
}

TEST_F(StopAtOnce, OpeningAnSdFile) {
  const std::string other = w.WriteFile("other.sdf", Records(50));
  ExpectStoppedAndUnchanged([&] { w.OpenSd(other); });
  EXPECT_EQ(w.Combo()->count(), 1);
}

TEST_F(StopAtOnce, LoadingADescriptorFile) {
  const std::string other = w.WriteFile("other.txt", Table(30));
  ExpectStoppedAndUnchanged([&] { w.OpenDescriptor("RadioButton1", other); });
  // The table loaded before is the one a new analysis uses.
  w.Analyze();
  EXPECT_EQ(w.Position(), "1 / 4");
}

TEST_F(StopAtOnce, Analysis) {
  ExpectStoppedAndUnchanged([&] { w.Analyze(); });
}

TEST_F(StopAtOnce, Recalculation) {
  ExpectStoppedAndUnchanged([&] { w.Recalculate("5"); });
  // The rule in force is still the exact one.
  w.FirstCompound();
  EXPECT_EQ(w.Position(), "1 / 4");
}

TEST_F(StopAtOnce, SearchForTheNextCompoundWithDuplicates) {
  // Compound 8 has duplicates: the search would stop there at once.
  ExpectStoppedAndUnchanged([&] { w.NextWithDuplicates(); });
}

}  // namespace
}  // namespace korvane::testing
