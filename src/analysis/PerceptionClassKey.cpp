#include "analysis/PerceptionClassKey.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

// Why an equal key means an equal reading. RDKit 2022.09 builds the molecule
// from the table's text; the name, comment and program line (bar its
// dimension code) do not enter it, and coordinates enter in three places only
// (its MolFileParser, assignChiralTypesFrom3D and DetectBondStereoChemistry;
// the dimension rule tried on 2022.09 itself):
//  - the conformer is 3D as soon as one z coordinate is not zero, whatever
//    the program line says; the key holds the dimension code and whether some
//    z is not zero (a z below 0.001 but not zero is too close to call);
//  - in 3D, a centre's chiral tag is the sign of the triple product of its
//    first three neighbour vectors, with volumes under 0.1 counting as flat;
//    the key holds, for every atom and every triple of its neighbours, "+",
//    "-" or "0" with a band around 0.1 that no rounding can cross;
//  - a double bond whose ends both have another neighbour gets its
//    configuration from the torsion of one substituent per end over the bond
//    (below 90 degrees: cis), unless a substituent lies within 0.035 rad of
//    the bond's line, when RDKit turns to the end's other substituent or
//    gives up; the key holds, for every non-single bond and every
//    substituent pair, the torsion's side of 90 degrees and every in-line
//    test RDKit may make, each with a band around its threshold. An end with
//    no other neighbour stops RDKit before it measures anything.
// 2D wedges (stereo 1 or 6) fix a centre from the angles around it; such a
// block keeps its coordinates in the key, as does any block whose geometry
// falls in a band or whose table is not a plain V2000 one. Sanitizing,
// hydrogen removal and canonical SMILES read only the graph and the tags,
// which the key fixes. The bands are far wider than any difference between
// this arithmetic and RDKit's on the same numbers.
//
// One caveat, outside the key: where RDKit finds conflicting single bond
// directions between two double bonds, what it then keeps can differ from
// one reading of the same block to the next within a process; such records
// get whatever their class's reading gave.

namespace korvane {

namespace {

struct Point {
  double x = 0, y = 0, z = 0;
};

Point Minus(const Point& a, const Point& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point Cross(const Point& a, const Point& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Point& a, const Point& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A fixed-width field without the blanks around it.
std::string_view WithoutBlanks(std::string_view field) {
  while (!field.empty() && field.front() == ' ')
    field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ')
    field.remove_suffix(1);
  return field;
}

// A plain decimal as a fixed-width field holds it: spaces, an optional minus,
// digits with at most one point. Anything else is left to RDKit alone.
std::optional<double> PlainDecimal(std::string_view field) {
  field = WithoutBlanks(field);
  if (field.empty())
    return std::nullopt;
  std::size_t i = field.front() == '-' ? 1 : 0;
  bool digit = false, point = false;
  for (; i < field.size(); ++i) {
    if (field[i] >= '0' && field[i] <= '9')
      digit = true;
    else if (field[i] == '.' && !point)
      point = true;
    else
      return std::nullopt;
  }
  if (!digit)
    return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// A right-aligned whole number in columns [from, from + width); a field past
// the line's end reads as missing.
std::optional<int> FieldInt(const std::string& line, std::size_t from, std::size_t width) {
  if (line.size() <= from)
    return std::nullopt;
  std::string_view field = std::string_view(line).substr(from, width);
  field = WithoutBlanks(field);
  if (field.empty())
    return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size())
    return std::nullopt;
  return value;
}

// The key of a block whose geometry is not summed up: every line but the
// name and the comment, as written.
std::string VerbatimKey(std::span<const std::string> lines) {
  std::string key = "X";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 || i == 2)
      continue;
    key += '\n';
    key += lines[i];
  }
  return key;
}

// Thresholds of RDKit's perception and the band kept clear around each.
constexpr double kFlatVolume = 0.1;  // assignChiralTypesFrom3D
constexpr double kVolumeBand = 0.01;
constexpr double kInLineAngle = 0.035;  // double bond substituent in line
constexpr double kAngleBand = 0.001;
constexpr double kTorsionCosBand = 0.001;  // around 90 degrees
constexpr double kSmallZ = 0.001;
constexpr std::size_t kMostNeighbours = 8;

class Predicates {
 public:
  explicit Predicates(const std::vector<Point>& atoms) : atoms_(atoms) {}
  bool ok() const { return ok_; }
  const std::string& text() const { return text_; }

  void Volume(int c, int a, int b, int d) {
    const Point& p0 = atoms_[c];
    const double v = Dot(Minus(atoms_[a], p0), Cross(Minus(atoms_[b], p0), Minus(atoms_[d], p0)));
    const double size = std::fabs(v);
    if (size <= kFlatVolume - kVolumeBand)
      text_ += '0';
    else if (size >= kFlatVolume + kVolumeBand)
      text_ += v > 0 ? '+' : '-';
    else
      ok_ = false;
  }

  // Whether u and v point in opposite directions within RDKit's tolerance.
  void InLine(const Point& u, const Point& v) {
    const double lengths = std::sqrt(Dot(u, u) * Dot(v, v));
    if (!(lengths > 0)) {
      ok_ = false;
      return;
    }
    const double cosine = Dot(u, v) / lengths;
    if (cosine <= -std::cos(kInLineAngle - kAngleBand))
      text_ += 'L';
    else if (cosine >= -std::cos(kInLineAngle + kAngleBand))
      text_ += 'N';
    else
      ok_ = false;
  }

  // Which side of 90 degrees the torsion a-b=c-d lies on.
  void Torsion(int a, int b, int c, int d) {
    const Point along = Minus(atoms_[c], atoms_[b]);
    const Point first = Cross(Minus(atoms_[a], atoms_[b]), along);
    const Point second = Cross(Minus(atoms_[d], atoms_[c]), along);
    const double lengths = std::sqrt(Dot(first, first) * Dot(second, second));
    if (!(lengths > 0)) {
      ok_ = false;
      return;
    }
    const double cosine = Dot(first, second) / lengths;
    if (std::fabs(cosine) < kTorsionCosBand)
      ok_ = false;
    else
      text_ += cosine > 0 ? 'c' : 't';
  }

  void Mark(char c) { text_ += c; }

 private:
  const std::vector<Point>& atoms_;
  std::string text_;
  bool ok_ = true;
};

}  // namespace

std::string PerceptionClassKey(std::span<const std::string> lines) {
  // xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhhbbbvvvHHHrrriiimmmnnneee
  // 111222tttsssxxxrrrccc
  // aaabbblllfffcccsssxxxrrrpppiiimmmvvvvvv
  if (lines.size() < 4)
    return VerbatimKey(lines);
  const std::string& counts = lines[3];
  if (counts.find("V3000") != std::string::npos)
    return VerbatimKey(lines);
  const std::optional<int> atomCount = FieldInt(counts, 0, 3);
  const std::optional<int> bondCount = FieldInt(counts, 3, 3);
  if (!atomCount || !bondCount || *atomCount < 1 || *bondCount < 0 ||
      lines.size() <
          4 + static_cast<std::size_t>(*atomCount) + static_cast<std::size_t>(*bondCount))
    return VerbatimKey(lines);
  const std::size_t nAtoms = static_cast<std::size_t>(*atomCount);
  const std::size_t nBonds = static_cast<std::size_t>(*bondCount);

  const std::string& program = lines[1];
  std::string key = "P\n";
  key += program.size() > 20 ? program.substr(20, 2) : std::string();
  key += program.size() >= 22 ? "|\n" : "<\n";
  key += counts;

  std::vector<Point> atoms(nAtoms);
  bool anyZ = false;
  for (std::size_t i = 0; i < nAtoms; ++i) {
    const std::string& line = lines[4 + i];
    if (line.size() < 30)
      return VerbatimKey(lines);
    const std::string_view text(line);
    const std::optional<double> x = PlainDecimal(text.substr(0, 10));
    const std::optional<double> y = PlainDecimal(text.substr(10, 10));
    const std::optional<double> z = PlainDecimal(text.substr(20, 10));
    if (!x || !y || !z)
      return VerbatimKey(lines);
    if (*z != 0) {
      if (std::fabs(*z) < kSmallZ)
        return VerbatimKey(lines);
      anyZ = true;
    }
    atoms[i] = {*x, *y, *z};
    key += '\n';
    key.append(text.substr(30));
  }

  std::vector<std::vector<int>> neighbours(nAtoms);
  struct Multiple {
    int begin, end;
  };
  std::vector<Multiple> multiples;
  for (std::size_t i = 0; i < nBonds; ++i) {
    const std::string& line = lines[4 + nAtoms + i];
    const std::optional<int> a = FieldInt(line, 0, 3);
    const std::optional<int> b = FieldInt(line, 3, 3);
    const std::optional<int> order = FieldInt(line, 6, 3);
    const std::optional<int> stereo = line.size() > 9 ? FieldInt(line, 9, 3) : 0;
    if (!a || !b || !order || *a < 1 || *b < 1 || *a == *b ||
        static_cast<std::size_t>(*a) > nAtoms || static_cast<std::size_t>(*b) > nAtoms)
      return VerbatimKey(lines);
    if (!stereo || (*stereo != 0 && *stereo != 3 && *stereo != 4))
      return VerbatimKey(lines);
    neighbours[static_cast<std::size_t>(*a - 1)].push_back(*b - 1);
    neighbours[static_cast<std::size_t>(*b - 1)].push_back(*a - 1);
    if (*order != 1)
      multiples.push_back({*a - 1, *b - 1});
    key += '\n';
    key += line;
  }
  for (std::size_t i = 4 + nAtoms + nBonds; i < lines.size(); ++i) {
    key += '\n';
    key += lines[i];
  }

  Predicates p(atoms);
  p.Mark(anyZ ? 'z' : 'f');
  for (std::size_t c = 0; c < nAtoms; ++c) {
    const std::vector<int>& n = neighbours[c];
    if (n.size() > kMostNeighbours)
      return VerbatimKey(lines);
    if (!anyZ || n.size() < 3)
      continue;
    const int centre = static_cast<int>(c);
    for (std::size_t i = 0; i < n.size(); ++i)
      for (std::size_t j = i + 1; j < n.size(); ++j)
        for (std::size_t k = j + 1; k < n.size(); ++k)
          p.Volume(centre, n[i], n[j], n[k]);
    if (!p.ok())
      return VerbatimKey(lines);
  }
  p.Mark('|');
  for (const Multiple& m : multiples) {
    const int b = m.begin, c = m.end;
    const Point& pb = atoms[static_cast<std::size_t>(b)];
    const Point& pc = atoms[static_cast<std::size_t>(c)];
    const std::vector<int>& nb = neighbours[static_cast<std::size_t>(b)];
    const std::vector<int>& nc = neighbours[static_cast<std::size_t>(c)];
    // An end with no other neighbour leaves RDKit nothing to measure.
    if (nb.size() < 2 || nc.size() < 2)
      continue;
    // Both ends; where an end has a second substituent, RDKit may turn to
    // it and then measures it from the other end of the bond as well.
    auto substituents = [&](int end, const Point& near, const Point& far,
                            const std::vector<int>& around) {
      for (const int a : around) {
        if (a == end)
          continue;
        const Point& pa = atoms[static_cast<std::size_t>(a)];
        p.InLine(Minus(pa, near), Minus(far, near));
        if (around.size() > 2)
          p.InLine(Minus(pa, far), Minus(far, near));
      }
    };
    substituents(c, pb, pc, nb);
    substituents(b, pc, pb, nc);
    for (const int a : nb) {
      if (a == c)
        continue;
      for (const int d : nc) {
        if (d != b)
          p.Torsion(a, b, c, d);
      }
    }
    if (!p.ok())
      return VerbatimKey(lines);
    p.Mark(';');
  }
  key += "\n#";
  key += p.text();
  return key;
}

}  // namespace korvane
