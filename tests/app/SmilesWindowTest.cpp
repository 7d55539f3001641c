// The window opens a SMILES file as it opens an SD file, and draws its
// compounds laid out in 2D (the SMILES have no drawing of their own).

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "WindowDriver.h"

namespace korvane::testing {
namespace {

int NonWhitePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      count += image.pixel(x, y) != qRgb(255, 255, 255);
  }
  return count;
}

// How far apart the drawn atoms lie: all at one point when nothing laid them out.
double Spread(const TMolModel& mol) {
  double spread = 0;
  for (std::size_t i = 0; i < mol.AtomX.size(); ++i)
    spread += std::abs(mol.AtomX[i] - mol.AtomX[0]) + std::abs(mol.AtomY[i] - mol.AtomY[0]);
  return spread;
}

TEST(SmilesWindow, OpensASmilesFileFindsItsDuplicatesAndDrawsThem) {
  WindowDriver w;
  const std::string smi = w.WriteFile(
      "set.smi",
      WindowDriver::ReadFile(std::string(KORVANE_TEST_DATA) + "/smiles_set.smi"));
  w.OpenSd(smi);
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  EXPECT_EQ(w.Log(), std::vector<std::string>{"13 structures found in SDFile."});
  w.Analyze();
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  // Phenol (6) and its 13C isotopologue (7): no stereo, so their blocks
  // have no coordinates until the window lays them out.
  w.GoTo("6");
  EXPECT_EQ(w.Compound(), "6");
  EXPECT_EQ(w.Duplicate(), "7");
  auto* left = w.Get<TMol2DView>("Mol2DView1");
  auto* right = w.Get<TMol2DView>("Mol2DView2");
  ASSERT_TRUE(left->HasMolecule());
  ASSERT_TRUE(right->HasMolecule());
  EXPECT_EQ(left->Drawing().Mol().AtomCount, 7);
  EXPECT_GT(Spread(left->Drawing().Mol()), 5.0);
  EXPECT_GT(Spread(right->Drawing().Mol()), 5.0);
  const QImage picture = left->grab().toImage();
  EXPECT_GT(NonWhitePixels(picture), 200);
  // For a look at what the window shows: KORVANE_SCREENSHOT=<png>.
  if (const char* shot = std::getenv("KORVANE_SCREENSHOT"))
    w.window->grab().save(QString::fromUtf8(shot));
}

// CLEAN SDFile on a SMILES file or a table writes the same format, with the
// deleted compounds' rows left out and every other byte as it was.
TEST(SmilesWindow, CleaningATableKeepsItsFormat) {
  const struct {
    const char* name;
    std::string text;
    std::string cleaned;
    const char* written;
  } cases[] = {
      {"set.smi", "# two\r\nCCO ethanol\r\nOCC ethanol again\r\nCCC propane\r\n",
       "# two\r\nCCO ethanol\r\nCCC propane\r\n", "set_cleaned.smi"},
      {"set.csv", "id,smiles,note\na,CCO,\"x, y\"\nb,OCC,z\nc,CCC,\n",
       "id,smiles,note\na,CCO,\"x, y\"\nc,CCC,\n", "set_cleaned.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowDriver w;
    w.OpenSd(w.WriteFile(c.name, c.text));
    ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
    w.Analyze();
    w.GoTo("2");
    w.ToggleCompound();
    ASSERT_TRUE(w.CompoundDeletedShown());
    w.CleanSdFile();
    ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
    EXPECT_EQ(WindowDriver::ReadFile(w.Path(c.written)), c.cleaned);
    EXPECT_EQ(w.Log().back(),
              "Cleaned file written to " + w.Path(c.written) + " (2 of 3 compounds)");
  }
}

}  // namespace
}  // namespace korvane::testing
