/*
 * Checks the drawing of bonds and their marks pixel by pixel, from the segment arithmetic up to
 * whole molecules. Single marks go through PaintMarks, which paints on a small blank buffer with a
 * shifted origin. Whole bonds go through a rendered mol block, after which a test either reads
 * ScreenX and ScreenY or relies on known positions such as (33, 163) and (352, 163). Most checks
 * pair coloured pixels on a line with white ones just beyond it, so both a missing and an overlong
 * stroke fail.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "DepictionTestSupport.h"
#include "depiction/TMolDrawing.h"

namespace korvane {
namespace {

using testing::AtomSpec;
using testing::BondSpec;
using testing::CountColour;
using testing::IsColour;
using testing::IsWhite;
using testing::MolBlock;
using testing::RecordingSink;

const QColor kBlack(0, 0, 0);
const QColor kSilver(192, 192, 192);
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

// Paints with `paint` on a fresh white 60 x 40 picture whose origin is moved
// to (20, 20), so marks around (0, 0) stay inside it.
template <typename F>
QImage PaintMarks(TMolDrawing& d, F paint) {
  // The buffer gets its size before the painter opens on it, since a painter stays bound to the
  // image it was started on.
  d.RebuildBuffer(60, 40);
  QPainter p(&d.Buffer());
  d.BeginPainting(p);
  // Without the shift, marks at negative coordinates, such as a bond from (-10, -4), would fall
  // off the picture. Callers must add the same 20 to each pixel they sample.
  p.translate(20, 20);
  paint(p);
  // Painting has to end before the pixels are read. The deep copy then keeps the result
  // independent of later repaints of d.
  p.end();
  return d.Buffer().copy();
}

// A tenth of the length comes off each end: 10 to 50 is 40 long, loses 4 twice and becomes 14 to
// 46. The direction of the segment is kept, and one of zero length stays where it is.
TEST(ShortenSegment, KeepsEightyPercentAroundTheMidpoint) {
  struct Case {
    int in[4], out[4];
  } cases[] = {
      {{10, 20, 50, 20}, {14, 20, 46, 20}}, {{50, 20, 10, 20}, {46, 20, 14, 20}},
      {{0, 0, 0, 100}, {0, 10, 0, 90}},     {{0, 0, 30, 30}, {3, 3, 27, 27}},
      {{5, 5, 5, 5}, {5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    // ShortenSegment writes its result back into its arguments, so the constant case data is
    // copied into locals first.
    int x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
    TMolDrawing::ShortenSegment(x1, y1, x2, y2);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{c.out[0], c.out[1], c.out[2], c.out[3]}))
        << c.in[0] << "," << c.in[1] << " " << c.in[2] << "," << c.in[3];
  }
}

TEST(DrawFormedMark, OverdrawsTheMiddleThirdThreePixelsWide) {
  TMolDrawing d;
  QImage img = PaintMarks(d, [&](QPainter& p) { d.DrawFormedMark(p, 0, 0, 30, 0); });
  // Picture coordinates are mark coordinates + 20.
  for (int y = -1; y <= 1; ++y) {
    for (int x = 10; x <= 20; ++x)
      EXPECT_TRUE(IsColour(img, x + 20, y + 20, kGreen)) << x << "," << y;
    EXPECT_TRUE(IsWhite(img, 9 + 20, y + 20));
    EXPECT_TRUE(IsWhite(img, 21 + 20, y + 20));
  }
  // Columns 10 to 20 are 11 pixels, times 3 rows gives 33. The total catches green anywhere
  // outside the block checked above.
  EXPECT_EQ(CountColour(img, kGreen, 0, 0, 59, 39), 33);
}

// The end points are those of the bond, before the shift by 20. verticalBar tells how the bar
// runs, not the bond, and a halfLength of 4 means 9 pixels, the midpoint included.
struct BarCase {
  const char* name;
  int type;
  int x1, y1, x2, y2;
  bool verticalBar;
  int halfLength;
};

class DrawBrokenMarkBars : public ::testing::TestWithParam<BarCase> {};

TEST_P(DrawBrokenMarkBars, RedAxisParallelBarAcrossTheMidpoint) {
  const BarCase& c = GetParam();
  TMolDrawing d;
  QImage img =
      PaintMarks(d, [&](QPainter& p) { d.DrawBrokenMark(p, c.type, c.x1, c.y1, c.x2, c.y2); });
  // The end points in the table are symmetric about the origin, so the midpoint lands on pixel
  // (20, 20) in each case.
  const int mx = 20 + static_cast<int>(std::lround((c.x1 + c.x2) / 2.0));
  const int my = 20 + static_cast<int>(std::lround((c.y1 + c.y2) / 2.0));
  const int L = c.halfLength;
  for (int along = -L; along <= L; ++along) {
    for (int across = -1; across <= 1; ++across) {
      int x = c.verticalBar ? mx + across : mx + along;
      int y = c.verticalBar ? my + along : my + across;
      EXPECT_TRUE(IsColour(img, x, y, kRed)) << along << "," << across;
    }
  }
  if (c.verticalBar) {
    EXPECT_TRUE(IsWhite(img, mx, my - L - 1));
    EXPECT_TRUE(IsWhite(img, mx, my + L + 1));
  } else {
    EXPECT_TRUE(IsWhite(img, mx - L - 1, my));
    EXPECT_TRUE(IsWhite(img, mx + L + 1, my));
  }
  // Three pixels wide and 2L + 1 long: 27 red pixels for L = 4, 33 for L = 5 and 21 for L = 3.
  EXPECT_EQ(CountColour(img, kRed, 0, 0, 59, 39), 3 * (2 * L + 1));
}

// The bar crosses the bond along the other axis: a bond closer to horizontal gets a vertical bar,
// and the reverse. Oblique bonds of code 28 have a half length of 5, while codes 31 and 32 use 3.
// The names become test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawBrokenMarkBars,
    ::testing::Values(BarCase{"HorizontalBond", 18, -10, 0, 10, 0, true, 4},
                      BarCase{"VerticalBond", 21, 0, -10, 0, 10, false, 4},
                      BarCase{"ObliqueNearHorizontal", 28, -10, -4, 10, 4, true, 5},
                      BarCase{"ObliqueNearVertical", 28, -4, -10, 4, 10, false, 5},
                      BarCase{"HorizontalShortBar31", 31, -10, 0, 10, 0, true, 3},
                      BarCase{"ObliqueShortBar32", 32, -10, -4, 10, 4, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A flat hexagon (two horizontal edges, top and bottom) or a pointed one (two
// vertical edges), radius 1, with alternating single and double bonds
// starting with a double bond 1-2.
std::vector<std::string> Benzene(bool pointed, int doubleCode = 2) {
  std::vector<AtomSpec> atoms;
  for (int k = 0; k < 6; ++k) {
    // Starting at 60 degrees puts atoms 1 and 2 at 60 and 120, the horizontal top edge. Starting
    // at 30 makes the edge between 150 and 210 degrees, atoms 3 and 4, vertical.
    double angle = (pointed ? 30.0 : 60.0) + 60.0 * k;
    double r = angle * M_PI / 180.0;
    atoms.push_back({std::cos(r), std::sin(r)});
  }
  std::vector<BondSpec> bonds;
  // Atom numbers in a mol block start at 1, and the modulo closes the ring: k = 5 gives the bond
  // 6-1. Even k carry doubleCode.
  for (int k = 0; k < 6; ++k)
    bonds.push_back({k + 1, (k + 1) % 6 + 1, k % 2 == 0 ? doubleCode : 1});
  return MolBlock(atoms, bonds);
}

TEST(DrawBonds, BenzeneInnerLinesLieInsideTheRing) {
  for (bool pointed : {false, true}) {
    TMolDrawing d;
    RecordingSink sink;
    d.SetMessageSink(&sink);
    const QImage& img = testing::Render(d, Benzene(pointed));
    EXPECT_TRUE(sink.messages.empty());
    int cx = 0, cy = 0;
    for (int i = 0; i < 6; ++i) {
      cx += d.ScreenX[i];
      cy += d.ScreenY[i];
    }
    cx /= 6;
    cy /= 6;
    // Steps of two visit just the double bonds, which Benzene puts at even indices.
    for (int b = 0; b < 6; b += 2) {
      const int x1 = d.ScreenX[b], y1 = d.ScreenY[b];
      const int x2 = d.ScreenX[(b + 1) % 6], y2 = d.ScreenY[(b + 1) % 6];
      const double mx = (x1 + x2) / 2.0, my = (y1 + y2) / 2.0;
      const double len = std::hypot(cx - mx, cy - my);
      const double ux = (cx - mx) / len, uy = (cy - my) / len;  // towards the centre
      auto inkAt = [&](double dist, int spread = 0) {
        int x = static_cast<int>(std::lround(mx + ux * dist));
        int y = static_cast<int>(std::lround(my + uy * dist));
        return testing::CountNonWhite(img, x - spread, y - spread, x + spread, y + spread) > 0;
      };
      // A thin oblique line can slip between single samples: look at the
      // 3 x 3 pixels around the point 6 pixels in.
      bool inner = inkAt(6, 1);
      // Negative distances look away from the centre. Sampling starts at 4 so that the ring edge
      // itself is not taken for a second line.
      bool outer = inkAt(-4) || inkAt(-5) || inkAt(-6) || inkAt(-7) || inkAt(-8);
      EXPECT_TRUE(inner) << "bond " << b << (pointed ? " pointed" : " flat");
      EXPECT_FALSE(outer) << "bond " << b << (pointed ? " pointed" : " flat");

      if (y1 == y2 || x1 == x2) {
        // Axis-parallel: the second line is 6 pixels in, shortened to 80%.
        int sx1 = x1, sy1 = y1, sx2 = x2, sy2 = y2;
        // The line moves only across its own direction, towards the centre: a horizontal edge
        // above the centre moves down by 6, a vertical one left of it moves right.
        const int dx = x1 == x2 ? (cx > x1 ? 6 : -6) : 0;
        const int dy = y1 == y2 ? (cy > y1 ? 6 : -6) : 0;
        sx1 += dx, sx2 += dx, sy1 += dy, sy2 += dy;
        TMolDrawing::ShortenSegment(sx1, sy1, sx2, sy2);
        // The bond may run right to left, as 1-2 does in the flat hexagon, so the walk takes its
        // sign from the end points. One coordinate is constant, which makes the open loop below
        // land exactly on the end pixel.
        const int stepX = sx2 > sx1 ? 1 : sx2 < sx1 ? -1 : 0;
        const int stepY = sy2 > sy1 ? 1 : sy2 < sy1 ? -1 : 0;
        for (int x = sx1, y = sy1;; x += stepX, y += stepY) {
          EXPECT_TRUE(IsColour(img, x, y, kBlack)) << x << "," << y;
          if (x == sx2 && y == sy2)
            break;
        }
        EXPECT_TRUE(IsWhite(img, sx1 - stepX, sy1 - stepY));
        EXPECT_TRUE(IsWhite(img, sx2 + stepX, sy2 + stepY));
      }
    }
  }
}

TEST(DrawBonds, Code4InARingHasADottedInnerLineAndASolidEdge) {
  TMolDrawing d;
  const QImage& img = testing::Render(d, Benzene(false, 4));
  // Top edge is atoms 1-2 (indices 0, 1) of the flat hexagon.
  const int y = d.ScreenY[0];
  ASSERT_EQ(y, d.ScreenY[1]);
  int x1 = std::min(d.ScreenX[0], d.ScreenX[1]), x2 = std::max(d.ScreenX[0], d.ScreenX[1]);
  int edge = 0, inner = 0;
  // The 20 pixels left out at each end keep the count clear of the corners, where other bonds meet
  // this edge.
  for (int x = x1 + 20; x <= x2 - 20; ++x) {
    edge += IsColour(img, x, y, kBlack);
    inner += IsColour(img, x, y + 6, kBlack);
  }
  // Both loop ends are included, hence (x2 - 20) - (x1 + 20) + 1 = x2 - x1 - 39.
  const int span = x2 - x1 - 39;
  EXPECT_EQ(edge, span);
  // The bounds leave room for where the dots start: a span of 120 would hold about 40 dots,
  // between 30 and 60.
  EXPECT_GT(inner, span / 4);
  EXPECT_LT(inner, span / 2);  // one pixel in three
}

TEST(DrawBonds, TerminalDoubleBondIsCentredOnTheAxis) {
  // C-C=O horizontal and C-C=O vertical: the oxygen has one bond.
  for (bool vertical : {false, true}) {
    TMolDrawing d;
    auto at = [&](double t) { return vertical ? AtomSpec{0, t} : AtomSpec{t, 0}; };
    AtomSpec o = at(2);
    o.symbol = "O";
    const QImage& img = testing::Render(d, MolBlock({at(0), at(1), o}, {{1, 2, 1}, {2, 3, 2}}));
    const int mx = (d.ScreenX[1] + d.ScreenX[2]) / 2;
    const int my = (d.ScreenY[1] + d.ScreenY[2]) / 2;
    // Black is allowed at 2 pixels either side and nowhere else in this range, so a line left on
    // the axis itself fails too.
    for (int off = -4; off <= 4; ++off) {
      int x = vertical ? mx + off : mx;
      int y = vertical ? my : my + off;
      EXPECT_EQ(IsColour(img, x, y, kBlack), off == 2 || off == -2)
          << (vertical ? "vertical " : "horizontal ") << off;
    }
    // Both lines run the full length: right next to the carbon end too.
    int ex = vertical ? d.ScreenX[1] : d.ScreenX[1] + 1;
    // Screen y grows downwards while molecule y grows upwards, so one pixel towards the oxygen is
    // y - 1.
    int ey = vertical ? d.ScreenY[1] - 1 : d.ScreenY[1];
    EXPECT_TRUE(IsColour(img, ex + (vertical ? 2 : 0), ey + (vertical ? 0 : 2), kBlack));
    EXPECT_TRUE(IsColour(img, ex - (vertical ? 2 : 0), ey - (vertical ? 0 : 2), kBlack));
  }
}

TEST(DrawBonds, StraightChainTieIsDecidedByTheCentroidAndGoesAbove) {
  TMolDrawing d;
  const QImage& img = testing::Render(
      d, MolBlock({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}}));
  // All four atoms lie on one row, so neither neighbours nor centroid favour a side. The first
  // line stays on the axis and the second must be 6 pixels above it, at the smaller y.
  const int y = d.ScreenY[1];
  const int mx = (d.ScreenX[1] + d.ScreenX[2]) / 2;
  EXPECT_TRUE(IsColour(img, mx, y, kBlack));
  EXPECT_TRUE(IsColour(img, mx, y - 6, kBlack));
  EXPECT_TRUE(IsWhite(img, mx, y + 6));
}

TEST(DrawBonds, Code18CarriesARedBarOnItsMidpoint) {
  TMolDrawing d;
  const QImage& img = testing::Render(d, MolBlock({{0, 0}, {1.5, 0}}, {{1, 2, 18}}));
  // Atoms at (33, 163) and (352, 163); midpoint x = Round(192.5) = 192.
  EXPECT_TRUE(IsColour(img, 192, 163 - 4, kRed));
  // The bar has a half length of 4, so it covers rows 159 to 167, and rows 158 and 168 must be
  // white again.
  EXPECT_TRUE(IsColour(img, 192, 163 + 4, kRed));
  EXPECT_TRUE(IsColour(img, 191, 163, kRed));
  EXPECT_TRUE(IsColour(img, 193, 163, kRed));
  EXPECT_TRUE(IsColour(img, 192, 163 - 5, QColor(255, 255, 255)));
  EXPECT_TRUE(IsColour(img, 192, 163 + 5, QColor(255, 255, 255)));
  EXPECT_TRUE(IsColour(img, 100, 163, kBlack));
}

TEST(DrawBonds, Code12MarksTheMiddleThirdOfTheInnerLineGreen) {
  TMolDrawing d;
  const QImage& img = testing::Render(d, Benzene(false, 12));
  int x1 = d.ScreenX[0], y = d.ScreenY[0] + 6, x2 = d.ScreenX[1];
  int sx1 = x1, sy1 = y, sx2 = x2, sy2 = y;
  TMolDrawing::ShortenSegment(sx1, sy1, sx2, sy2);
  // The green part is a third of the shortened line, not of the ring edge, so the shortening has
  // to come first.
  const int third = (std::max(sx1, sx2) - std::min(sx1, sx2)) / 3;
  const int mid = (sx1 + sx2) / 2;
  for (int dy = -1; dy <= 1; ++dy)
    EXPECT_TRUE(IsColour(img, mid, y + dy, kGreen)) << dy;
  EXPECT_TRUE(IsColour(img, std::min(sx1, sx2) + 2, y, kBlack));
  EXPECT_TRUE(IsColour(img, std::max(sx1, sx2) - 2, y, kBlack));
  // The margins of 2 inside and 3 outside absorb integer rounding. On a line from 0 to 30 the
  // middle is 15 and the third 10, so 12 and 18 must be green, 7 and 23 black.
  EXPECT_TRUE(IsColour(img, mid - third / 2 + 2, y, kGreen));
  EXPECT_TRUE(IsColour(img, mid + third / 2 - 2, y, kGreen));
  EXPECT_TRUE(IsColour(img, mid - third / 2 - 3, y, kBlack));
  EXPECT_TRUE(IsColour(img, mid + third / 2 + 3, y, kBlack));
  EXPECT_TRUE(IsColour(img, mid, d.ScreenY[0], kBlack));  // the ring edge stays black
}

// For a filled wedge both colours are the same; the open one, stereo 4, has a white inside.
struct WedgeCase {
  int stereo;
  QColor outline, inside;
};

TEST(DrawBonds, WedgesPointFromTheFirstAtomWithTheirColours) {
  for (const WedgeCase& c : {WedgeCase{1, kBlack, kBlack}, WedgeCase{6, kSilver, kSilver},
                             WedgeCase{4, kBlack, QColor(255, 255, 255)}}) {
    TMolDrawing d;
    const QImage& img = testing::Render(d, MolBlock({{0, 0}, {1.5, 0}}, {{1, 2, 1, c.stereo}}));
    // Tip at (33, 163), wide end from y 160 to 166 at x 352.
    EXPECT_TRUE(IsColour(img, 33, 163, c.outline)) << c.stereo;
    EXPECT_TRUE(IsWhite(img, 33, 162)) << c.stereo;
    for (int y = 160; y <= 166; ++y)
      EXPECT_TRUE(IsColour(img, 352, y, c.outline)) << c.stereo;
    EXPECT_TRUE(IsWhite(img, 352, 159)) << c.stereo;
    EXPECT_TRUE(IsWhite(img, 352, 167)) << c.stereo;
    EXPECT_TRUE(IsColour(img, 348, 163, c.inside)) << c.stereo;
    // At x 200 the wedge is just over half way along, about 1.6 pixels either side of the axis, so
    // the centre row already lies between the outlines.
    EXPECT_TRUE(IsColour(img, 200, 163, c.inside)) << c.stereo;
    // Nothing but the wedge's two colours.
    const int ink = testing::CountNonWhite(img, 0, 0, 427, 361);
    const int own = CountColour(img, c.outline, 0, 0, 427, 361);
    // An open wedge's white inside does not count as ink, so the outline colour alone must account
    // for the total in all three cases.
    EXPECT_EQ(ink, own) << c.stereo;
  }
}

TEST(DrawBonds, OpenWedgeOnAVerticalBond) {
  TMolDrawing d;
  const QImage& img = testing::Render(d, MolBlock({{0, 0}, {0, 1}}, {{1, 2, 1, 4}}));
  const int x = d.ScreenX[1], y = d.ScreenY[1];
  for (int dx = -3; dx <= 3; ++dx)
    EXPECT_TRUE(IsColour(img, x + dx, y, kBlack)) << dx;
  EXPECT_TRUE(IsWhite(img, x - 4, y));
  // The wide end is at the upper atom, so 4 rows further down is inside the wedge, towards the
  // tip.
  EXPECT_TRUE(IsWhite(img, x, y + 4));  // inside, near the wide end
}

TEST(DrawBonds, CodesOutsideTheTableDrawNothingButLabelsStay) {
  for (int code : {0, 10, 99}) {
    TMolDrawing d;
    const QImage& img = testing::Render(d, MolBlock({{0, 0, "N"}, {1.5, 0, "O"}}, {{1, 2, code}}));
    // Columns 60 to 320 lie between the two labels, so any ink there could only come from the
    // bond.
    EXPECT_EQ(testing::CountNonWhite(img, 60, 140, 320, 190), 0) << code;
    EXPECT_GT(CountColour(img, QColor(0, 0, 255), 20, 150, 50, 180), 0) << code;
    EXPECT_GT(CountColour(img, QColor(255, 0, 0), 340, 150, 370, 180), 0) << code;
  }
}

TEST(DrawBonds, TripleAndQueryTypesOnAHorizontalBond) {
  struct Case {
    int type;
    std::vector<int> rows;  // offsets from the axis with ink at the midpoint column
    QColor colour;
    bool dashed;
  } cases[] = {
      {3, {-5, 0, 5}, kBlack, false}, {7, {-5, 0, 5}, kBlack, true}, {5, {0}, kBlack, true},
      {8, {0}, kSilver, true},        {9, {0}, kSilver, true},       {1, {0}, kBlack, false},
  };
  for (const Case& c : cases) {
    TMolDrawing d;
    const QImage& img = testing::Render(d, MolBlock({{0, 0}, {1.5, 0}}, {{1, 2, c.type}}));
    // The range goes one row past the outermost lines at -5 and 5, and unexpected rows must be
    // blank in any colour, not just in c.colour.
    for (int off = -6; off <= 6; ++off) {
      bool expected = std::find(c.rows.begin(), c.rows.end(), off) != c.rows.end();
      int ink = CountColour(img, c.colour, 40, 163 + off, 345, 163 + off);
      if (!expected) {
        EXPECT_EQ(testing::CountNonWhite(img, 40, 163 + off, 345, 163 + off), 0)
            << c.type << " row " << off;
      } else if (c.dashed) {
        EXPECT_GT(ink, 50) << c.type << " row " << off;
        EXPECT_LT(ink, 250) << c.type << " row " << off;
      } else {
        // A solid line fills the whole window: 345 - 40 + 1 = 306 pixels.
        EXPECT_EQ(ink, 306) << c.type << " row " << off;
      }
    }
  }
}

TEST(DrawBonds, DoubleBondMarksOnTheRightLines) {
  // Terminal double bonds (centred form) on a horizontal axis: the second
  // line is the upper one, the first the lower one.
  struct Case {
    int type;
    bool greenUp, redUp, redDown;
  } cases[] = {{12, true, false, false}, {21, false, true, false}, {28, false, true, true}};
  for (const Case& c : cases) {
    TMolDrawing d;
    const QImage& img = testing::Render(d, MolBlock({{0, 0}, {1.5, 0}}, {{1, 2, c.type}}));
    EXPECT_EQ(IsColour(img, 192, 161, kGreen), c.greenUp) << c.type;
    // The lines are on rows 161 and 165 and a bar reaches 4 pixels each way, so bars on them would
    // overlap between 161 and 165. Only the far ends, 157 and 169, tell which line carries one.
    EXPECT_EQ(IsColour(img, 192, 161 - 4, kRed), c.redUp) << c.type;
    EXPECT_EQ(IsColour(img, 192, 165 + 4, kRed), c.redDown) << c.type;
  }
}

TEST(DrawBonds, CoincidentAtomsWarnOnceAndStopTheBonds) {
  TMolDrawing d;
  RecordingSink sink;
  d.SetMessageSink(&sink);
  auto lines =
      MolBlock({{0, 0}, {1, 0, "O"}, {1, 0, "N"}, {2, 1}}, {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}});
  const QImage& img = testing::Render(d, lines);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].kind, MessageSink::Kind::Warning);
  // The numbers in the message count from 0: the O is the second atom of the block but "no. 1".
  EXPECT_EQ(sink.messages[0].text, "Two atoms O(no. 1) and N(no. 2) occupy equal position");
  // The bond before is drawn, the one after is not.
  const int y0 = d.ScreenY[0];
  EXPECT_TRUE(IsColour(img, (d.ScreenX[0] + d.ScreenX[1]) / 2, y0, kBlack));
  EXPECT_TRUE(IsWhite(img, (d.ScreenX[2] + d.ScreenX[3]) / 2, (d.ScreenY[2] + d.ScreenY[3]) / 2));

  // Repaints do not repeat the warning; a new load may warn again.
  d.RebuildBuffer(428, 362);
  d.RebuildBuffer(428, 362);
  EXPECT_EQ(sink.messages.size(), 1u);
  testing::Render(d, lines);
  EXPECT_EQ(sink.messages.size(), 2u);
}

TEST(DrawBonds, BondsNamingMissingAtomsAreSkipped) {
  TMolDrawing d;
  RecordingSink sink;
  d.SetMessageSink(&sink);
  // Atom 7 is past the end, and 0 and -3 are below the first number, 1. The valid bond comes last
  // to show that a skipped bond does not stop the ones after it, unlike coincident atoms.
  const QImage& img = testing::Render(
      d, MolBlock({{0, 0}, {1.5, 0}}, {{1, 7, 2}, {0, 2, 1}, {-3, 1, 3}, {1, 2, 1}}));
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_TRUE(IsColour(img, 192, 163, kBlack));  // the valid bond after them
  // One row from x 33 to 352 is 320 pixels, so the skipped bonds left no ink at all.
  EXPECT_EQ(testing::CountNonWhite(img, 0, 0, 427, 361), 320);
}

}  // namespace
}  // namespace korvane
