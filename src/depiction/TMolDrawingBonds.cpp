// Bond drawing of TMolDrawing: lines, wedges, the side of the second line of
// a double bond, and the green/red bond-change marks.
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/Rounding.h"
#include "depiction/TMolDrawing.h"

namespace korvane {

namespace {

int Round(double v) {
  return static_cast<int>(RoundHalfEven(v));
}

struct Offset {
  int dx, dy;
};

// Offsets of a line parallel to an oblique pixel segment at half-spacing h,
// with the correction k: the two sides are (+dx, +dy) / (-dx, -dy) when the
// slope is negative and (+dx, -dy) / (-dx, +dy) when it is positive.
Offset ObliqueOffset(int h, double k, int x1, int y1, int x2, int y2) {
  const double m = static_cast<double>(y1 - y2) / static_cast<double>(x1 - x2);
  const double theta = std::atan(m);
  return Offset{Round(std::fabs(std::sin(theta) * (h + k)) + 0.5),
                Round(std::fabs(std::cos(theta) * (h + k)) + 0.5)};
}

bool NegativeSlope(int x1, int y1, int x2, int y2) {
  return static_cast<double>(y1 - y2) / static_cast<double>(x1 - x2) < 0;
}

struct Segment {
  int x1, y1, x2, y2;
  Segment Shifted(int dx, int dy) const { return Segment{x1 + dx, y1 + dy, x2 + dx, y2 + dy}; }
};

bool IsDoubleFamily(int t) {
  return t == 2 || t == 4 || t == 6 || t == 12 || t == 21 || t == 28;
}
bool IsTripleFamily(int t) {
  return t == 3 || t == 13 || t == 23 || t == 31 || t == 32;
}

}  // namespace

void TMolDrawing::SetPen(QPainter& p, const QColor& color, Qt::PenStyle style) {
  // Width 1 with square caps: both end points of every line are drawn, so
  // lines meet exactly at the atoms' pixels.
  QPen pen(color, 1, style, Qt::SquareCap, Qt::MiterJoin);
  pen.setCosmetic(true);
  p.setPen(pen);
}

void TMolDrawing::DrawLine(QPainter& p, int x1, int y1, int x2, int y2) {
  p.drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

// A 3-pixel line made of three 1-pixel lines side by side, so that it starts
// and ends exactly on its end points (a wide pen's caps would overshoot them).
void TMolDrawing::DrawWideLine(QPainter& p, int x1, int y1, int x2, int y2) {
  const bool alongX = std::abs(x2 - x1) >= std::abs(y2 - y1);
  for (int d = -1; d <= 1; ++d) {
    if (alongX) {
      DrawLine(p, x1, y1 + d, x2, y2 + d);
    } else {
      DrawLine(p, x1 + d, y1, x2 + d, y2);
    }
  }
}

void TMolDrawing::ShortenSegment(int& x1, int& y1, int& x2, int& y2) {
  const int cx = Round((x1 + x2) / 2.0);
  const int cy = Round((y1 + y2) / 2.0);
  x1 = cx + Round((x1 - cx) * 0.8);
  x2 = cx + Round((x2 - cx) * 0.8);
  y1 = cy + Round((y1 - cy) * 0.8);
  y2 = cy + Round((y2 - cy) * 0.8);
}

void TMolDrawing::DrawFormedMark(QPainter& p, int x1, int y1, int x2, int y2) {
  SetPen(p, kFormedColor, Qt::SolidLine);
  DrawWideLine(p, Round((x1 + 2.0 * x2) / 3.0), Round((y1 + 2.0 * y2) / 3.0),
               Round((2.0 * x1 + x2) / 3.0), Round((2.0 * y1 + y2) / 3.0));
  SetPen(p, bondColor_, Qt::SolidLine);
}

void TMolDrawing::DrawBrokenMark(QPainter& p, std::int32_t bondType, int x1, int y1, int x2,
                                 int y2) {
  const int S = doubleBoundSpace_;
  const bool shortBar = bondType == 31 || bondType == 32;
  SetPen(p, kBrokenColor, Qt::SolidLine);
  const int mx = Round((x1 + x2) / 2.0);
  const int my = Round((y1 + y2) / 2.0);
  auto verticalBar = [&](int len) {
    DrawWideLine(p, mx, my, mx, my + len);
    DrawWideLine(p, mx, my, mx, my - len);
  };
  auto horizontalBar = [&](int len) {
    DrawWideLine(p, mx, my, mx + len, my);
    DrawWideLine(p, mx, my, mx - len, my);
  };
  const int axisLen = shortBar ? S - 2 : S - 1;
  // Bars are axis-parallel; on a bond that is on one pixel both are drawn.
  if (y1 == y2)
    verticalBar(axisLen);
  if (x1 == x2)
    horizontalBar(axisLen);
  if (y1 != y2 && x1 != x2) {
    const int len = shortBar ? S - 2 : S;
    const double m = static_cast<double>(y1 - y2) / static_cast<double>(x1 - x2);
    const double perpendicular = -1.0 / m;
    if (std::fabs(perpendicular) > 1) {
      verticalBar(len);
    } else {
      horizontalBar(len);
    }
  }
  SetPen(p, bondColor_, Qt::SolidLine);
}

void TMolDrawing::ComputeCentroid() {
  const std::int32_t n = mol_.AtomCount;
  if (n <= 0)
    return;
  double sx = 0.0, sy = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    sx += mol_.AtomX[i];
    sy += mol_.AtomY[i];
  }
  CentroidX = sx / n;
  CentroidY = sy / n;
}

// Positive: the point lies below the line of bond a-b in model coordinates
// (larger y on the screen), or right of it when the bond is vertical.
double TMolDrawing::SideValue(int a, int b, double qx, double qy) const {
  const auto& X = mol_.AtomX;
  const auto& Y = mol_.AtomY;
  if (X[b] == X[a])
    return qx - X[a];
  return Y[a] - qy + (Y[b] - Y[a]) * (qx - X[a]) / (X[b] - X[a]);
}

void TMolDrawing::DrawWedge(QPainter& p, std::int32_t j, int x1, int y1, int x2, int y2) {
  const int W = stereoBoundWidth_;
  const int code = mol_.BondStereo[j];
  QColor line = bondColor_;
  QColor fill = Qt::white;
  if (code == 1) {
    fill = bondColor_;
  } else if (code == 6) {
    line = altColor_;
    fill = altColor_;
  }
  auto triangle = [&](QPoint c1, QPoint c2) {
    const QPoint tip(x1, y1);
    const QPoint pts[3] = {tip, c1, c2};
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(fill, Qt::SolidPattern));
    p.drawPolygon(pts, 3);
    // The outline is drawn as lines so that the tip and both corners are
    // part of the shape whatever the fill rule leaves out at its edges.
    SetPen(p, line, Qt::SolidLine);
    DrawLine(p, tip.x(), tip.y(), c1.x(), c1.y());
    DrawLine(p, c1.x(), c1.y(), c2.x(), c2.y());
    DrawLine(p, c2.x(), c2.y(), tip.x(), tip.y());
  };
  if (y1 == y2)
    triangle(QPoint(x2, y2 + W), QPoint(x2, y2 - W));
  if (x1 == x2)
    triangle(QPoint(x2 + W, y2), QPoint(x2 - W, y2));
  if (y1 != y2 && x1 != x2) {
    const Offset o = ObliqueOffset(Round(W / 2.0), +0.5, x1, y1, x2, y2);
    if (NegativeSlope(x1, y1, x2, y2)) {
      triangle(QPoint(x2 + o.dx, y2 + o.dy), QPoint(x2 - o.dx, y2 - o.dy));
    } else {
      triangle(QPoint(x2 + o.dx, y2 - o.dy), QPoint(x2 - o.dx, y2 + o.dy));
    }
  }
  SetPen(p, bondColor_, Qt::SolidLine);
  p.setBrush(QBrush(Qt::white, Qt::SolidPattern));
}

bool TMolDrawing::DrawDoubleBond(QPainter& p, std::int32_t j, int a, int b, int x1, int y1, int x2,
                                 int y2) {
  const int S = doubleBoundSpace_;
  const int t = mol_.BondType[j];
  const Qt::PenStyle baseStyle = t == 6 ? Qt::DotLine : Qt::SolidLine;
  SetPen(p, bondColor_, baseStyle);

  if (mol_.AtomX[a] == mol_.AtomX[b] && mol_.AtomY[a] == mol_.AtomY[b]) {
    if (!coincidenceReported_) {
      coincidenceReported_ = true;
      messages_->Show(MessageSink::Kind::Warning, "",
                      "Two atoms " + mol_.AtomSymbol[a] + "(no. " + std::to_string(a) + ") and " +
                          mol_.AtomSymbol[b] + "(no. " + std::to_string(b) +
                          ") occupy equal position");
    }
    return false;
  }

  // Which side of the bond holds more of the neighbouring atoms, and whether
  // both ends carry other bonds.
  int degA = 0, degB = 0, pos = 0, neg = 0;
  auto classify = [&](int atom) {
    const double s = SideValue(a, b, mol_.AtomX[atom], mol_.AtomY[atom]);
    if (s > 0)
      ++pos;
    if (s < 0)
      ++neg;
  };
  for (std::int32_t k = 0; k < mol_.BondCount; ++k) {
    if (!mol_.BondInTable(k))
      continue;
    const int u = mol_.BondAtom1[k] - 1;
    const int v = mol_.BondAtom2[k] - 1;
    degA += (u == a) + (v == a);
    degB += (u == b) + (v == b);
    if ((u == a || u == b) && v != a && v != b)
      classify(v);
    if ((v == a || v == b) && u != a && u != b)
      classify(u);
  }
  bool positiveWins;
  if (pos == neg) {
    ComputeCentroid();
    positiveWins = SideValue(a, b, CentroidX, CentroidY) > 0;
  } else {
    positiveWins = pos > neg;
  }

  const Segment first{x1, y1, x2, y2};
  const bool horizontal = y1 == y2;
  const bool vertical = x1 == x2;

  if (degA >= 2 && degB >= 2) {
    // Inner-line form: the second line goes to the winning side, shortened.
    const int h = S + 1;
    Segment second = first;
    if (horizontal)
      second = first.Shifted(0, positiveWins ? h : -h);
    if (vertical)
      second = first.Shifted(positiveWins ? h : -h, 0);
    if (!horizontal && !vertical) {
      const Offset o = ObliqueOffset(h, -0.5, x1, y1, x2, y2);
      if (NegativeSlope(x1, y1, x2, y2)) {
        second = positiveWins ? first.Shifted(o.dx, o.dy) : first.Shifted(-o.dx, -o.dy);
      } else {
        second = positiveWins ? first.Shifted(-o.dx, o.dy) : first.Shifted(o.dx, -o.dy);
      }
    }
    DrawLine(p, first.x1, first.y1, first.x2, first.y2);
    if (t == 28)
      DrawBrokenMark(p, t, first.x1, first.y1, first.x2, first.y2);
    if (t == 4)
      SetPen(p, bondColor_, Qt::DotLine);
    ShortenSegment(second.x1, second.y1, second.x2, second.y2);
    DrawLine(p, second.x1, second.y1, second.x2, second.y2);
    if (t == 12)
      DrawFormedMark(p, second.x1, second.y1, second.x2, second.y2);
    if (t == 21 || t == 28)
      DrawBrokenMark(p, t, second.x1, second.y1, second.x2, second.y2);
    SetPen(p, bondColor_, Qt::SolidLine);
    return true;
  }

  // Centred form: two full-length lines either side of the axis.
  const int h = Round(S / 2.0);
  auto pair = [&](const Segment& one, const Segment& two) {
    SetPen(p, bondColor_, baseStyle);
    DrawLine(p, one.x1, one.y1, one.x2, one.y2);
    if (t == 28)
      DrawBrokenMark(p, t, one.x1, one.y1, one.x2, one.y2);
    if (t == 4)
      SetPen(p, bondColor_, Qt::DotLine);
    DrawLine(p, two.x1, two.y1, two.x2, two.y2);
    if (t == 12)
      DrawFormedMark(p, two.x1, two.y1, two.x2, two.y2);
    if (t == 21 || t == 28)
      DrawBrokenMark(p, t, two.x1, two.y1, two.x2, two.y2);
    SetPen(p, bondColor_, Qt::SolidLine);
  };
  if (horizontal)
    pair(first.Shifted(0, h), first.Shifted(0, -h));
  if (vertical)
    pair(first.Shifted(-h, 0), first.Shifted(h, 0));
  if (!horizontal && !vertical) {
    const Offset o = ObliqueOffset(h, -0.5, x1, y1, x2, y2);
    if (NegativeSlope(x1, y1, x2, y2)) {
      pair(first.Shifted(-o.dx, -o.dy), first.Shifted(o.dx, o.dy));
    } else {
      pair(first.Shifted(o.dx, -o.dy), first.Shifted(-o.dx, o.dy));
    }
  }
  return true;
}

void TMolDrawing::DrawTripleBond(QPainter& p, std::int32_t t, bool dotted, int x1, int y1, int x2,
                                 int y2) {
  const int S = doubleBoundSpace_;
  const Qt::PenStyle style = dotted ? Qt::DotLine : Qt::SolidLine;
  SetPen(p, bondColor_, style);
  const Segment centre{x1, y1, x2, y2};
  DrawLine(p, x1, y1, x2, y2);
  auto outer = [&](const Segment& A, const Segment& B) {
    SetPen(p, bondColor_, style);
    DrawLine(p, A.x1, A.y1, A.x2, A.y2);
    if (t == 13 || t == 23)
      DrawFormedMark(p, A.x1, A.y1, A.x2, A.y2);
    if (t == 31 || t == 32)
      DrawBrokenMark(p, t, A.x1, A.y1, A.x2, A.y2);
    SetPen(p, bondColor_, style);
    DrawLine(p, B.x1, B.y1, B.x2, B.y2);
    if (t == 13)
      DrawFormedMark(p, B.x1, B.y1, B.x2, B.y2);
    if (t == 31)
      DrawBrokenMark(p, t, B.x1, B.y1, B.x2, B.y2);
  };
  const bool horizontal = y1 == y2;
  const bool vertical = x1 == x2;
  if (horizontal)
    outer(centre.Shifted(0, S), centre.Shifted(0, -S));
  if (vertical)
    outer(centre.Shifted(S, 0), centre.Shifted(-S, 0));
  if (!horizontal && !vertical) {
    const Offset o = ObliqueOffset(Round(S / 2.0), +0.5, x1, y1, x2, y2);
    if (NegativeSlope(x1, y1, x2, y2)) {
      outer(centre.Shifted(o.dx, o.dy), centre.Shifted(-o.dx, -o.dy));
    } else {
      outer(centre.Shifted(o.dx, -o.dy), centre.Shifted(-o.dx, o.dy));
    }
  }
  SetPen(p, bondColor_, Qt::SolidLine);
}

void TMolDrawing::DrawBonds(QPainter& p) {
  bondColor_ = kBondColor;
  altColor_ = kAltColor;
  SetPen(p, bondColor_, Qt::SolidLine);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (static_cast<std::int32_t>(ScreenX.size()) < mol_.AtomCount)
    return;  // no layout yet

  for (std::int32_t j = 0; j < mol_.BondCount; ++j) {
    // A bond naming an atom outside the table has no position to draw from.
    if (!mol_.BondInTable(j))
      continue;
    const int a = mol_.BondAtom1[j] - 1;
    const int b = mol_.BondAtom2[j] - 1;
    const int x1 = ScreenX[a], y1 = ScreenY[a], x2 = ScreenX[b], y2 = ScreenY[b];
    const int t = mol_.BondType[j];

    if (t == 1 || t == 18 || t == 81) {
      if (mol_.BondStereo[j] != 0) {
        // The wedge replaces the line and its marks.
        DrawWedge(p, j, x1, y1, x2, y2);
      } else {
        SetPen(p, bondColor_, Qt::SolidLine);
        DrawLine(p, x1, y1, x2, y2);
        if (t == 81)
          DrawFormedMark(p, x1, y1, x2, y2);
        if (t == 18)
          DrawBrokenMark(p, t, x1, y1, x2, y2);
      }
    } else if (IsDoubleFamily(t)) {
      if (!DrawDoubleBond(p, j, a, b, x1, y1, x2, y2))
        return;
    } else if (IsTripleFamily(t)) {
      DrawTripleBond(p, t, false, x1, y1, x2, y2);
    } else if (t == 5) {
      SetPen(p, bondColor_, Qt::DotLine);
      DrawLine(p, x1, y1, x2, y2);
    } else if (t == 7) {
      DrawTripleBond(p, t, true, x1, y1, x2, y2);
    } else if (t == 8 || t == 9) {
      SetPen(p, altColor_, t == 8 ? Qt::DashDotLine : Qt::DashDotDotLine);
      DrawLine(p, x1, y1, x2, y2);
      SetPen(p, bondColor_, Qt::SolidLine);
    }
    // Any other code (0, 10, ...) draws nothing.
  }
}

}  // namespace korvane
