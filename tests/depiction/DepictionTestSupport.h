/*
 * Writes small V2000 MOL blocks from atom and bond lists, renders them through a TMolDrawing and
 * reads pixels back, so a depiction test can state a molecule in one expression and check its
 * picture. MolBlock supplies the lines that Render loads, and the pixel helpers work on the image
 * Render returns. RecordingSink keeps messages in arrival order in place of displaying them.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <cstdio>
#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "depiction/TMolDrawing.h"

namespace korvane::testing {

struct AtomSpec {
  double x, y;
  std::string symbol = "C";
  int charge = 0;
  int hcount = 0;
};

// `a` and `b` are atom numbers as the file has them, counted from 1: {1, 2, 1} joins the first two
// atoms by a bond of type 1.
struct BondSpec {
  int a, b, type;
  int stereo = 0;
};

// A V2000 MOL block: three header lines, the counts line, atoms, bonds, END.
inline std::vector<std::string> MolBlock(const std::vector<AtomSpec>& atoms,
                                         const std::vector<BondSpec>& bonds) {
  std::vector<std::string> lines = {"test", "  korvane-tests", ""};
  char buf[128];
  std::snprintf(buf, sizeof buf, "%3d%3d  0  0  0  0  0  0  0  0999 V2000",
                static_cast<int>(atoms.size()), static_cast<int>(bonds.size()));
  lines.push_back(buf);
  for (const AtomSpec& a : atoms) {
    // The columns are fixed, so a value wider than its field shifts what follows. Charge and
    // hydrogen count go in as raw column codes, not as a formal charge or a number of hydrogens.
    std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s 0%3d  0%3d  0  0  0  0  0  0  0  0",
                  a.x, a.y, 0.0, a.symbol.c_str(), a.charge, a.hcount);
    lines.push_back(buf);
  }
  for (const BondSpec& b : bonds) {
    std::snprintf(buf, sizeof buf, "%3d%3d%3d%3d", b.a, b.b, b.type, b.stereo);
    lines.push_back(buf);
  }
  lines.push_back("M  END");
  return lines;
}

struct Message {
  MessageSink::Kind kind;
  std::string caption;
  std::string text;
};

class RecordingSink : public MessageSink {
 public:
  void Show(Kind kind, const std::string& caption, const std::string& text) override {
    messages.push_back({kind, caption, text});
  }
  std::vector<Message> messages;
};

// Loads the block into `d` and renders it at the given size.
inline const QImage& Render(TMolDrawing& d, const std::vector<std::string>& lines, int width = 428,
                            int height = 362) {
  d.LoadFromLines(lines);
  d.RebuildBuffer(width, height);
  // The reference belongs to `d`; take a copy() before `d` is rebuilt or goes out of scope.
  return d.Buffer();
}

inline QColor At(const QImage& img, int x, int y) {
  return QColor(img.pixel(x, y));
}

inline bool IsWhite(const QImage& img, int x, int y) {
  return img.pixel(x, y) == qRgb(255, 255, 255);
}

inline bool IsColour(const QImage& img, int x, int y, const QColor& c) {
  return img.pixel(x, y) == c.rgb();
}

// Number of pixels of exactly colour `c` in the rectangle [x0, x1] x [y0, y1].
inline int CountColour(const QImage& img, const QColor& c, int x0, int y0, int x1, int y1) {
  int n = 0;
  // Both corners are inclusive and clipped to the image, so x1 = 500 on a 428 pixel wide image
  // stops at 427.
  for (int y = std::max(y0, 0); y <= std::min(y1, img.height() - 1); ++y) {
    for (int x = std::max(x0, 0); x <= std::min(x1, img.width() - 1); ++x) {
      if (img.pixel(x, y) == c.rgb())
        ++n;
    }
  }
  return n;
}

inline int CountNonWhite(const QImage& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(y0, 0); y <= std::min(y1, img.height() - 1); ++y) {
    for (int x = std::max(x0, 0); x <= std::min(x1, img.width() - 1); ++x) {
      if (img.pixel(x, y) != qRgb(255, 255, 255))
        ++n;
    }
  }
  return n;
}

// An image without pixels also passes, so check its size separately where that matters.
inline bool AllWhite(const QImage& img) {
  return CountNonWhite(img, 0, 0, img.width() - 1, img.height() - 1) == 0;
}

}  // namespace korvane::testing
