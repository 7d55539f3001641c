/*
 * Exercises the TMol2DView widget from loading to painting: its defaults, the picture it shows,
 * and what it holds after a clear, a bad block or a missing file. Each test loads lines or a file
 * into the fixture's view and then calls Grab, which forces a paint, because rendering effects and
 * the coincident-atom warning are observed there. Where the exact picture matters, the reference
 * is the same block rendered directly by a TMolDrawing.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <filesystem>
#include <fstream>

#include "DepictionTestSupport.h"
#include "core/EConvertError.h"
#include "depiction/TMol2DView.h"

namespace korvane {
namespace {

using testing::MolBlock;
using testing::RecordingSink;

// grab() paints the widget without a window being shown. The conversion matters because QImage
// equality also compares formats, and the result is set against the drawing's own buffer.
QImage Grab(TMol2DView& view) {
  return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::vector<std::string> Amide() {
  return MolBlock({{0, 0, "C", 0, 3}, {1, 0.5}, {2, 0, "N", 0, 2}, {1, 1.5, "O"}},
                  {{1, 2, 1}, {2, 3, 1}, {2, 4, 2}});
}

class TMol2DViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This matches the default size of testing::Render, without which the pixel comparisons with a
    // reference drawing could not hold.
    view.resize(428, 362);
    view.SetMessageSink(&sink);
  }
  // Declared before `view` so that it is destroyed after it; the view is given a pointer to it.
  RecordingSink sink;
  TMol2DView view;
};

TEST_F(TMol2DViewTest, StartsEmptyWithTheWindowDefaults) {
  EXPECT_TRUE(view.ColorAtoms());
  EXPECT_TRUE(view.TerminalGroups());
  EXPECT_EQ(view.TerminalGroupsMode(), 1);
  EXPECT_EQ(view.DoubleBoundSpace(), 5);
  EXPECT_EQ(view.StereoBoundWidth(), 3);
  EXPECT_EQ(view.FileName(), "");
  EXPECT_TRUE(view.Lines().empty());
  EXPECT_FALSE(view.HasMolecule());
  EXPECT_TRUE(testing::AllWhite(Grab(view)));

  view.SetTerminalGroups(false);
  EXPECT_FALSE(view.TerminalGroups());
  // The flag and the mode are two faces of one setting: true goes with mode 1, false with mode 2.
  EXPECT_EQ(view.TerminalGroupsMode(), 2);
}

TEST_F(TMol2DViewTest, PaintShowsExactlyTheRenderedPictureEveryTime) {
  view.LoadFromLines(Amide());
  ASSERT_TRUE(view.HasMolecule());
  EXPECT_EQ(view.Lines(), Amide());
  QImage shown = Grab(view);

  TMolDrawing reference;
  QImage expected = testing::Render(reference, Amide()).copy();
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(Grab(view), shown);  // uncovering repaints the same picture
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(TMol2DViewTest, PropertyChangesShowAtTheNextPaint) {
  view.LoadFromLines(Amide());
  QImage coloured = Grab(view);
  view.SetColorAtoms(false);
  QImage plain = Grab(view);
  EXPECT_NE(coloured, plain);
  // Pure blue serves as the marker for atom colouring, searched over the whole view, 0..427 by
  // 0..361.
  EXPECT_EQ(testing::CountColour(plain, QColor(0, 0, 255), 0, 0, 427, 361), 0);
  EXPECT_GT(testing::CountColour(coloured, QColor(0, 0, 255), 0, 0, 427, 361), 0);
}

TEST_F(TMol2DViewTest, ClearAndShortListsLeaveAWhiteView) {
  view.LoadFromLines(Amide());
  ASSERT_FALSE(testing::AllWhite(Grab(view)));
  view.Clear();
  EXPECT_FALSE(view.HasMolecule());
  EXPECT_TRUE(testing::AllWhite(Grab(view)));

  view.LoadFromLines(Amide());
  // Three lines are too few for a counts line. The load silently drops the molecule loaded just
  // before.
  view.LoadFromLines({"a", "b", "c"});
  EXPECT_FALSE(view.HasMolecule());
  EXPECT_TRUE(testing::AllWhite(Grab(view)));

  // Zero atoms still make a molecule, unlike the short list above, though the picture is equally
  // white.
  view.LoadFromLines({"", "", "", "  0  0"});
  EXPECT_TRUE(view.HasMolecule());
  EXPECT_TRUE(testing::AllWhite(Grab(view)));
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(TMol2DViewTest, BadBlocksReportAndPaintWhite) {
  view.LoadFromLines({"", "", "", " ab  0"});
  EXPECT_FALSE(view.HasMolecule());
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Erreur");
  EXPECT_TRUE(testing::AllWhite(Grab(view)));

  auto lines = Amide();
  // Index 4 is the first atom line, after three header lines and the counts line, and its first
  // ten columns are x. A bad x raises an exception, whereas the bad count above goes to the sink.
  lines[4].replace(0, 10, "       1.x");
  EXPECT_THROW(view.LoadFromLines(lines), EConvertError);
  EXPECT_FALSE(view.HasMolecule());
  EXPECT_EQ(view.Lines(), lines);  // the rejected text is what is held
  EXPECT_TRUE(testing::AllWhite(Grab(view)));
}

TEST_F(TMol2DViewTest, CoincidentAtomWarningComesOncePerLoad) {
  auto lines = MolBlock({{0, 0}, {0, 0, "O"}}, {{1, 2, 2}});
  view.LoadFromLines(lines);
  Grab(view);
  Grab(view);
  Grab(view);
  // Three paints give one warning, and the reload below allows a second. The message numbers atoms
  // from 0, while bond lines count from 1.
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Two atoms C(no. 0) and O(no. 1) occupy equal position");
  view.LoadFromLines(lines);
  Grab(view);
  EXPECT_EQ(sink.messages.size(), 2u);
}

TEST_F(TMol2DViewTest, FileNameLoadsAFileAndKeepsTheNameWhenThereIsNone) {
  auto dir = std::filesystem::temp_directory_path() / "korvane-depiction-view-test";
  std::filesystem::create_directories(dir);
  auto path = (dir / "amide.mol").string();
  {
    // The inner scope closes the stream, so the file is complete on disk before the view reads it.
    std::ofstream out(path, std::ios::binary);
    for (const auto& line : Amide())
      out << line << "\r\n";
    out << "$$$$\r\n";
  }
  view.SetFileName(path);
  EXPECT_TRUE(view.HasMolecule());
  EXPECT_EQ(view.FileName(), path);
  // The extra line is the "$$$$" delimiter, which stays in the held text.
  ASSERT_EQ(view.Lines().size(), Amide().size() + 1);
  EXPECT_EQ(view.Lines()[3], Amide()[3]);  // line endings stripped
  TMolDrawing reference;
  EXPECT_EQ(Grab(view), testing::Render(reference, Amide()));

  view.SetFileName((dir / "missing.mol").string());
  EXPECT_FALSE(view.HasMolecule());
  // A failed load empties the picture but leaves the last name that worked.
  EXPECT_EQ(view.FileName(), path);
  EXPECT_TRUE(testing::AllWhite(Grab(view)));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvane
