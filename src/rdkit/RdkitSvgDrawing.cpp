// The review page's drawings, made by RDKit's SVG drawer.
#include "rdkit/RdkitSvgDrawing.h"

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/MolDraw2D/MolDraw2DSVG.h>
#include <GraphMol/MolDraw2D/MolDraw2DUtils.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <RDGeneral/RDLog.h>

#include <cmath>
#include <exception>
#include <regex>
#include <string_view>

#include "rdkit/RdkitLayout.h"
#include "rdkit/RdkitMolBlock.h"

namespace korvane {

struct RdkitSvgDrawing::QuietLogs {
  RDLog::LogStateSetter disabled;
};

RdkitSvgDrawing::RdkitSvgDrawing() : quietLogs_(std::make_unique<QuietLogs>()) {}

RdkitSvgDrawing::~RdkitSvgDrawing() = default;

namespace {

// RDKit's reading errors name the block's line as "on line 5"; the caller
// turns it into a line of the file.
int LineNamed(const std::string& problem) {
  static const std::regex kLine("line ([0-9]{1,9})");
  std::smatch match;
  if (std::regex_search(problem, match, kLine))
    return std::stoi(match[1].str());
  return 0;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, at)) {
    out.append(text, at, hit - at);
    out.append(to);
    at = hit + from.size();
  }
  out.append(text, at, std::string::npos);
  text = std::move(out);
}

// The drawer spells out every default on every line and names the atoms
// and bonds of each piece; a page of a few thousand drawings is a third the
// size without them, and draws the same.
void Compact(std::string& svg) {
  ReplaceAll(svg, "fill:none;fill-rule:evenodd;", "fill:none;");
  ReplaceAll(svg, ";stroke-linecap:butt;stroke-linejoin:miter;stroke-opacity:1", "");
  ReplaceAll(svg,
             "font-style:normal;font-weight:normal;fill-opacity:1;stroke:none;"
             "font-family:sans-serif;text-anchor:start;",
             "font-family:sans-serif;");
  ReplaceAll(svg, "\n", " ");
  ReplaceAll(svg, "  ", " ");
  ReplaceAll(svg, "  ", " ");
  std::string out;
  out.reserve(svg.size());
  std::size_t at = 0;
  for (std::size_t hit = svg.find(" class='"); hit != std::string::npos;
       hit = svg.find(" class='", at)) {
    const std::size_t end = svg.find('\'', hit + 8);
    if (end == std::string::npos)
      break;
    out.append(svg, at, hit - at);
    at = end + 1;
  }
  out.append(svg, at, std::string::npos);
  svg = std::move(out);
}

}  // namespace

RdkitSvgDrawing::Result RdkitSvgDrawing::Draw(std::span<const std::string> molLines, int width,
                                              int height, bool layout2d) const {
  Result result;
  try {
    std::unique_ptr<RDKit::RWMol> mol = MolFromLines(molLines, false);
    if (!mol) {
      result.problem = "RDKit could not read the structure";
      return result;
    }
    // Hydrogens on carbon would crowd a small box; those on heteroatoms go
    // into their labels. Those fixing stereo or an isotope stay as atoms.
    RDKit::MolOps::removeHs(*mol);
    if (mol->getNumAtoms() == 0) {
      result.problem = "the structure has no atoms";
      return result;
    }
    if (mol->getNumConformers() != 0) {
      const RDKit::Conformer& conformer = mol->getConformer();
      for (unsigned i = 0; i < mol->getNumAtoms(); ++i) {
        const RDGeom::Point3D& p = conformer.getAtomPos(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
          result.problem = "atom " + std::to_string(i + 1) + " has coordinates that are not numbers";
          return result;
        }
      }
    }
    if (layout2d) {
      if (mol->getNumAtoms() > RdkitLayout::kMaxAtoms) {
        result.problem = std::to_string(mol->getNumAtoms()) + " atoms, more than the " +
                         std::to_string(RdkitLayout::kMaxAtoms) +
                         " laid out afresh: drawn as written";
      } else {
        RDDepict::compute2DCoords(*mol);
        result.laidOut = true;
      }
    }
    // Labels as SVG text rather than glyph outlines: a fifth of the size,
    // and the browser's own fonts keep them crisp at any zoom.
    RDKit::MolDraw2DSVG drawer(width, height, -1, -1, true);
    RDKit::MolDrawOptions& options = drawer.drawOptions();
    // Labels a reader can read at the box size; RDKit shrinks them with the
    // molecule otherwise.
    options.minFontSize = 11;
    options.bondLineWidth = 1.5;
    options.padding = 0.06;
    RDKit::MolDraw2DUtils::prepareAndDrawMolecule(drawer, *mol);
    drawer.finishDrawing();
    std::string svg = drawer.getDrawingText();
    // Inside a page the XML declaration is out of place.
    const std::size_t start = svg.find("<svg");
    if (start != std::string::npos)
      svg.erase(0, start);
    Compact(svg);
    result.svg = std::move(svg);
    result.drawn = true;
  } catch (const std::exception& e) {
    result.problem = e.what();
    result.line = LineNamed(result.problem);
  } catch (...) {
    result.problem = "RDKit could not draw the structure";
  }
  return result;
}

}  // namespace korvane
