#pragma once

#include <QFont>
#include <QFontMetrics>

#include "core/Rounding.h"
#include "depiction/TMolDrawing.h"

namespace korvane {

// Text measures of the label font, taken once per drawing: the width of "W"
// sets the horizontal offset of labels and charge marks, the height of "H"
// their vertical offset.
struct TMolDrawing::TextMeasures {
  explicit TextMeasures(const QFont& f)
      : font(f),
        metrics(f),
        wW(static_cast<int>(RoundHalfEven(0.33 * metrics.horizontalAdvance(QStringLiteral("W"))))),
        hH(static_cast<int>(RoundHalfEven(0.5 * metrics.height()))),
        HW(metrics.horizontalAdvance(QStringLiteral("H"))),
        HT(metrics.height()) {}

  int Width(const QString& text) const { return metrics.horizontalAdvance(text); }
  // Every string has the font's full cell height (ascent + descent).
  int Height() const { return metrics.height(); }

  QFont font;
  QFontMetrics metrics;
  int wW;  // Round(0.33 * width of "W")
  int hH;  // Round(0.5 * height of "H")
  int HW;  // width of "H"
  int HT;  // height of "H"
};

}  // namespace korvane
