#include <gtest/gtest.h>

#include "SdFixtures.h"
#include "WindowDriver.h"

namespace korvane::testing {
namespace {

// Compounds 1 and 2 are the same chain drawn elsewhere, 3 differs. ID and
// SOURCE headers are written as many vendors write them, with one blank or
// with a field number; compound 1 has no MW, compound 2 has.
std::string OneBlankHeaders() {
  return MolBlock("one", "CCO", 0.0) +
         "> <ID>\r\nZ1234-5678\r\n\r\n>  <SOURCE>  (1)\r\nvendor A\r\n\r\n$$$$\r\n" +
         MolBlock("two", "CCO", 4.0) +
         ">  <MW>\r\n75.07\r\n\r\n> 25 <ID> (MD-1)\r\nCHEMBL25\r\n\r\n"
         "> <SOURCE>\r\nvendor B\r\n\r\n$$$$\r\n" +
         MolBlock("three", "CCN", 0.0) + ">  <MW>\r\n45.08\r\n\r\n$$$$\r\n";
}

class PropertyDisplay : public ::testing::Test {
 protected:
  void Analyse(const char* property) {
    w.Combo()->setEditText(property);
    w.Analyze();
  }
  WindowDriver w;
  const std::string sdf = w.WriteFile("vendor.sdf", OneBlankHeaders());
};

TEST_F(PropertyDisplay, OneBlankHeadersAreOffered) {
  w.OpenSd(sdf);
  ASSERT_EQ(w.Combo()->count(), 2);
  EXPECT_EQ(w.Combo()->itemText(0).toStdString(), "ID");
  EXPECT_EQ(w.Combo()->itemText(1).toStdString(), "SOURCE");
}

TEST_F(PropertyDisplay, ACompoundWithoutTheItemShowsTheMissingMarkNotTheNextRecordsValue) {
  w.OpenSd(sdf);
  Analyse("MW");
  EXPECT_EQ(w.Compound(), "1");
  EXPECT_EQ(w.CompoundProperty(), "199999999");
  EXPECT_EQ(w.Duplicate(), "2");
  EXPECT_EQ(w.DuplicateProperty(), "75.07");
  EXPECT_EQ(w.Log().back(), "CPD=1  PROP=199999999  CPD=2  PROP=75.07");

  w.NextCompound();  // "Next"
  EXPECT_EQ(w.CompoundProperty(), "75.07");
  EXPECT_EQ(w.DuplicateProperty(), "199999999");
  w.NextDuplicate();  // the duplicate's "Next" reads it again
  EXPECT_EQ(w.DuplicateProperty(), "199999999");
  // Some records lack the item: nothing to say about it.
  EXPECT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
}

TEST_F(PropertyDisplay, TextItemsAreShownAsTheirTextInTheBoxesAndThePairLines) {
  w.OpenSd(sdf);
  Analyse("ID");
  EXPECT_EQ(w.CompoundProperty(), "Z1234-5678");
  EXPECT_EQ(w.DuplicateProperty(), "CHEMBL25");
  EXPECT_EQ(w.Log().back(), "CPD=1  PROP=Z1234-5678  CPD=2  PROP=CHEMBL25");
  w.PreviousDuplicate();  // the duplicate's "Previous"
  EXPECT_EQ(w.DuplicateProperty(), "CHEMBL25");

  // Texts with a blank, through the search, the list files and "CLEAN LIST".
  w.ChooseProperty("SOURCE");
  w.FirstCompound();
  EXPECT_EQ(w.CompoundProperty(), "vendor A");
  w.AutoSearch();
  const std::vector<std::string> pairs = {"CPD=1  PROP=vendor A  CPD=2  PROP=vendor B",
                                          "CPD=2  PROP=vendor B  CPD=1  PROP=vendor A"};
  EXPECT_EQ(w.Log(), pairs);
  // The search ends on compound 3, which has no SOURCE.
  EXPECT_EQ(w.Compound(), "3");
  EXPECT_EQ(w.CompoundProperty(), "199999999");
  w.SaveList();
  EXPECT_EQ(WindowDriver::ReadFile(w.Path("Dupplicates_List.txt")),
            "LIST OF DUPPLICATES FOUND IN  :\r\n" + pairs[0] + "\r\n" + pairs[1] + "\r\n");
  w.CleanList();
  EXPECT_EQ(WindowDriver::ReadFile(w.Path("Cleaned_List.txt")), pairs[0] + "\r\n");
  EXPECT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
}

TEST_F(PropertyDisplay, AnItemThatNoRecordHasIsSaidOncePerDisplay) {
  w.OpenSd(sdf);
  Analyse("MWW");
  const std::string said =
      "No record of " + sdf + " has the data item <MWW>: its values show as 199999999.";
  EXPECT_EQ(w.dialogs.Texts(), std::vector<std::string>{said});
  EXPECT_EQ(w.CompoundProperty(), "199999999");
  EXPECT_EQ(w.DuplicateProperty(), "199999999");
  EXPECT_EQ(w.Log().back(), "CPD=1  PROP=199999999  CPD=2  PROP=199999999");
  w.NextCompound();
  EXPECT_EQ(w.dialogs.Texts(), (std::vector<std::string>{said, said}));
}

}  // namespace
}  // namespace korvane::testing
