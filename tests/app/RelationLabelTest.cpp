#include <gtest/gtest.h>

#include <QLabel>

#include "WindowDriver.h"

namespace korvane::testing {
namespace {

// relation_pairs.sdf (tests/data/make/relation_pairs.py): pairs with known
// relations, found by the window's exact search.
class RelationLabelDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    sdf = w.WriteFile("pairs.sdf", WindowDriver::ReadFile(std::string(KORVANE_TEST_DATA) +
                                                          "/relation_pairs.sdf"));
    w.OpenSd(sdf);
    w.Analyze();
    ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  }
  // The label as the user sees it: nothing when hidden.
  std::string Relation() {
    return w.Shown("LabelRelation") ? w.Text("LabelRelation") : std::string();
  }

  WindowDriver w;
  std::string sdf;
};

TEST_F(RelationLabelDisplay, EachPairOnShowCarriesItsRelation) {
  struct Step {
    const char* compound;  // GO TO this compound, else "Next" duplicate
    const char* duplicate;
    const char* label;
    const char* tip;
  };
  const Step steps[] = {
      {"1", "2", "STEREOISOMER", ""},                           // enantiomers
      {nullptr, "3", "STEREOISOMER", "Stereo undefined in 3"},  // rac
      {nullptr, "4", "", ""},                                   // renumbered: same
      {"8", "9", "STEREOISOMER", ""},                           // 3D diastereomers
      {nullptr, "10", "", ""},                                  // another pose
      {"11", "12", "ISOTOPOLOGUE", ""},
      {"13", "14", "OTHER STRUCTURE", ""},
      {"15", "16", "UNKNOWN", "RDKit cannot read one of the two structures, or one has no atoms"},
      {"17", "", "", ""},    // no duplicate at all
  };
  for (const Step& step : steps) {
    if (step.compound)
      w.GoTo(step.compound);
    else
      w.NextDuplicate();
    SCOPED_TRACE(w.Compound() + " / " + w.Duplicate());
    EXPECT_EQ(w.Duplicate(), step.duplicate);
    EXPECT_EQ(Relation(), step.label);
    EXPECT_EQ(w.Get<QLabel>("LabelRelation")->toolTip().toStdString(), step.tip);
  }
}

TEST_F(RelationLabelDisplay, LogLinesAndAutoSearchKeepTheirFormat) {
  w.GoTo("1");
  EXPECT_EQ(w.Log().back(), "CPD=1  PROP=  CPD=2  PROP=");
  w.AutoSearch();
  const std::vector<std::string> log = w.Log();
  ASSERT_EQ(log.size(), 30u);
  EXPECT_EQ(log.front(), "CPD=1  PROP=  CPD=2  PROP=");
  EXPECT_EQ(log.back(), "CPD=16  PROP=  CPD=15  PROP=");
  // The search ends on compound 20, which has no duplicate: no label.
  EXPECT_EQ(w.Duplicate(), "");
  EXPECT_EQ(Relation(), "");
  w.GoTo("12");
  EXPECT_EQ(Relation(), "ISOTOPOLOGUE");
}

}  // namespace
}  // namespace korvane::testing
