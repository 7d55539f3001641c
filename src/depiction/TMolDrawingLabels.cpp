// Atom labels of TMolDrawing: element symbols, hydrogen marks with their
// counts, terminal CH3/CH4 groups, charge marks and isotope mass numbers, all
// in opaque white cells that also hide the bond ends under each label.
#include <QPainter>
#include <cstring>

#include "core/Rounding.h"
#include "depiction/TMolDrawing.h"
#include "depiction/TMolDrawingMeasures.h"

namespace korvane {

namespace {

int Round(double v) {
  return static_cast<int>(RoundHalfEven(v));
}

// Symbols that get a label with hydrogens; the match is exact, so "CL" is
// not chlorine here.
bool LabelledElement(const std::string& s, QColor& colour) {
  struct Entry {
    const char* symbol;
    QColor colour;
  };
  static const Entry kTable[] = {
      {"N", QColor(0, 0, 255)},   {"O", QColor(255, 0, 0)}, {"S", QColor(128, 128, 0)},
      {"P", QColor(255, 0, 255)}, {"F", QColor(0, 128, 0)}, {"Cl", QColor(0, 128, 0)},
      {"Br", QColor(0, 128, 0)},  {"I", QColor(0, 128, 0)}, {"H", QColor(0, 128, 128)},
  };
  for (const Entry& e : kTable) {
    if (s == e.symbol) {
      colour = e.colour;
      return true;
    }
  }
  return false;
}

const char* ChargeText(int code) {
  switch (code) {
    case 1:
      return "3+";
    case 2:
      return "2+";
    case 3:
      return "+";
    case 4:
      return ".";
    case 5:
      return "-";
    case 6:
      return "2-";
    case 7:
      return "3-";
    default:
      return "";
  }
}

}  // namespace

void TMolDrawing::DrawText(QPainter& p, int x, int y, const QString& text, const QColor& color) {
  if (text.isEmpty())
    return;
  const TextMeasures& m = Measures();
  // Opaque cell: a white rectangle the size of the text extent, then the text.
  p.fillRect(QRect(x, y, m.Width(text), m.Height()), Qt::white);
  QPen pen(color);
  pen.setCosmetic(true);
  p.setPen(pen);
  p.setFont(m.font);
  p.drawText(QPoint(x, y + m.metrics.ascent()), text);
}

void TMolDrawing::DrawAtomLabels(QPainter& p) {
  const TextMeasures& m = Measures();
  const QColor black(0, 0, 0);
  const std::int32_t n = mol_.AtomCount;
  if (static_cast<std::int32_t>(ScreenX.size()) < n)
    return;  // no layout yet
  for (std::int32_t i = 0; i < n; ++i) {
    const int X = ScreenX[i], Y = ScreenY[i];
    const std::string& symbol = mol_.AtomSymbol[i];
    const QString text = QString::fromLatin1(symbol.data(), static_cast<int>(symbol.size()));
    QColor colour;
    const std::int32_t mass =
        static_cast<std::int32_t>(mol_.AtomMass.size()) > i ? mol_.AtomMass[i] : 0;
    if (LabelledElement(symbol, colour)) {
      DrawText(p, X - m.wW, Y - m.hH, text, colorAtoms_ ? colour : black);
      DrawHydrogenMark(p, i);
      DrawMassMark(p, i, mass);
    } else if (symbol == "C") {
      // Only charged or isotopic carbons and terminal CH3/CH4 groups get a
      // label; the bonds of every other carbon simply meet at the vertex.
      const int h = mol_.AtomHCount[i];
      if (mol_.AtomCharge[i] != 0 || h == 3 || h == 4 || mass != 0) {
        // A 13C is no carbon of the skeleton: its label says so even
        // without terminal groups.
        if (TerminalGroups() || mass != 0)
          DrawText(p, X - m.wW, Y - m.hH, text, black);
        DrawHydrogenMark(p, i);
        DrawMassMark(p, i, mass);
      }
    } else {
      DrawText(p, X - m.wW, Y - m.hH, text, black);
      DrawChargeMark(p, i, false);
      DrawMassMark(p, i, mass);
    }
  }
}

void TMolDrawing::DrawMassMark(QPainter& p, std::int32_t i, std::int32_t mass) {
  if (mass <= 0 || i < 0 || static_cast<std::int32_t>(ScreenX.size()) <= i)
    return;
  const TextMeasures& m = Measures();
  // Raised before the symbol as the charge mark is raised after it.
  const QString text = QString::number(mass);
  const int x = ScreenX[i] - m.wW - m.Width(text);
  const int y = ScreenY[i] - m.hH - Round(0.4 * m.Height());
  DrawText(p, x, y, text, QColor(0, 0, 0));
}

void TMolDrawing::DrawHydrogenMark(QPainter& p, std::int32_t i) {
  if (i < 0 || i >= mol_.AtomCount || static_cast<std::int32_t>(ScreenX.size()) <= i)
    return;
  const TextMeasures& m = Measures();
  const QColor black(0, 0, 0);
  const int h = mol_.AtomHCount[i];
  const int X = ScreenX[i], Y = ScreenY[i];
  const std::string& symbol = mol_.AtomSymbol[i];
  const int sW = m.Width(QString::fromLatin1(symbol.data(), static_cast<int>(symbol.size())));

  // Bond ends at this atom, and the atom at the far end of the last one.
  int ends = 0;
  int other = -1;
  const int number = i + 1;
  for (std::int32_t k = 0; k < mol_.BondCount; ++k) {
    if (!mol_.BondInTable(k))
      continue;
    if (mol_.BondAtom1[k] == number) {
      ++ends;
      other = mol_.BondAtom2[k] - 1;
    }
    if (mol_.BondAtom2[k] == number) {
      ++ends;
      other = mol_.BondAtom1[k] - 1;
    }
  }

  int hx = X + Round(0.6 * sW);
  const int hy = Y - m.hH;
  int nx = hx + Round(0.9 * m.HW) + 1;
  const int ny = hy + Round(0.3 * m.HT);
  bool onRight = true;
  // A group whose one bond leaves to the right is written H3C.
  const bool leftSide = ends == 1 && ScreenX[other] > X && h > 1;
  if (leftSide) {
    hx = X - Round(2.3 * m.HW);
    nx = hx + Round(0.9 * m.HW) + 1;
    onRight = false;
  }
  if (hydrogensFromLayout_) {
    // Hydrogens a fresh layout put in the label sit beside the whole symbol
    // (the marks of drawings as written overlap its last column, which
    // turns an O into a C at this size).
    const int digits = h > 1 ? m.Width(QString::number(h)) : 0;
    hx = leftSide ? X - m.wW - m.HW - digits - 1 : X - m.wW + sW + 1;
    nx = hx + m.HW;
  }

  if (h == 0) {
    if (mol_.AtomCharge[i] != 0)
      DrawChargeMark(p, i, false);
  }
  if (h > 0) {
    if (TerminalGroups()) {
      // The blank cell clears the bond line just before the H.
      DrawText(p, hx - 1, hy, QStringLiteral(" "), black);
      DrawText(p, hx, hy, QStringLiteral("H"), black);
    }
    if (mol_.AtomCharge[i] != 0)
      DrawChargeMark(p, i, onRight);
  }
  if (h > 1) {
    if (TerminalGroups())
      DrawText(p, nx, ny, QString::number(h), black);
  }
}

void TMolDrawing::DrawChargeMark(QPainter& p, std::int32_t i, bool afterH) {
  if (i > mol_.AtomCount - 1 || i < 0 || static_cast<std::int32_t>(ScreenX.size()) <= i) {
    messages_->Show(MessageSink::Kind::Plain, "", "ERREUR CHANGE DRAW");
    return;
  }
  const TextMeasures& m = Measures();
  const std::string& symbol = mol_.AtomSymbol[i];
  const int sW = m.Width(QString::fromLatin1(symbol.data(), static_cast<int>(symbol.size())));
  const int sT = m.Height();
  int x = ScreenX[i] - Round(0.5 * m.wW) + sW + (afterH ? m.HW : 0);
  if (hydrogensFromLayout_ && afterH) {
    // After the whole "NH3" that a fresh layout's label spells out.
    const int h = mol_.AtomHCount[i];
    x = ScreenX[i] - m.wW + sW + 1 + m.HW + (h > 1 ? m.Width(QString::number(h)) : 0);
  }
  const int y = ScreenY[i] - m.hH - Round(0.4 * sT);
  DrawText(p, x, y, QString::fromLatin1(ChargeText(mol_.AtomCharge[i])), QColor(0, 0, 0));
}

}  // namespace korvane
