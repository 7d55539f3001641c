// Drawing cost of one structure view: the automatic search redraws both views
// for every pair it shows, so a picture must take well under a millisecond.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/MessageSink.h"
#include "depiction/TMolDrawing.h"

namespace {

void EnsureGuiApplication() {
  if (QGuiApplication::instance() != nullptr)
    return;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  static int argc = 1;
  static char name[] = "korvane-bench";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends: the benchmark main owns no Qt objects, and
  // tearing Qt down during static destruction is not worth the risk.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

std::string Fixed(double v, int width) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  std::string s(buf, end);
  if (ec != std::errc() || static_cast<int>(s.size()) > width)
    return std::string(width, ' ');
  return std::string(width - s.size(), ' ') + s;
}

std::string Int3(int v) {
  std::string s = std::to_string(v);
  return std::string(s.size() < 3 ? 3 - s.size() : 0, ' ') + s;
}

// Eight fused six-membered rings in a row (34 atoms, alternating single and
// double bonds) with six substituents: a 40-atom structure with labels,
// hydrogen counts, a charge, a wedge and a triple bond, like a busy real one.
std::vector<std::string> FortyAtomBlock() {
  struct Atom {
    double x, y;
    std::string symbol = "C";
    int charge = 0, hcount = 0;
  };
  std::vector<Atom> atoms;
  std::map<std::pair<long, long>, int> index;
  auto atomAt = [&](double x, double y) {
    auto key = std::pair{std::lround(x * 1000), std::lround(y * 1000)};
    auto it = index.find(key);
    if (it != index.end())
      return it->second;
    atoms.push_back({x, y});
    return index[key] = static_cast<int>(atoms.size());
  };
  struct Bond {
    int a, b, type, stereo;
  };
  std::vector<Bond> bonds;
  std::map<std::pair<int, int>, bool> seen;
  const double pi = std::acos(-1.0);
  for (int ring = 0; ring < 8; ++ring) {
    const double cx = ring * std::sqrt(3.0);
    int v[6];
    for (int k = 0; k < 6; ++k) {
      const double a = (30.0 + 60.0 * k) * pi / 180.0;
      v[k] = atomAt(cx + std::cos(a), std::sin(a));
    }
    for (int k = 0; k < 6; ++k) {
      int a = v[k], b = v[(k + 1) % 6];
      auto key = std::pair{std::min(a, b), std::max(a, b)};
      if (seen[key])
        continue;
      seen[key] = true;
      bonds.push_back({a, b, bonds.size() % 2 == 0 ? 2 : 1, 0});
    }
  }
  auto substituent = [&](int on, double dx, double dy, const char* symbol, int charge, int hcount,
                         int type, int stereo) {
    const Atom& base = atoms[on - 1];
    atoms.push_back({base.x + dx, base.y + dy, symbol, charge, hcount});
    bonds.push_back({on, static_cast<int>(atoms.size()), type, stereo});
    return static_cast<int>(atoms.size());
  };
  const int top0 = atomAt(0.0, 1.0), bottom2 = atomAt(2 * std::sqrt(3.0), -1.0);
  const int top4 = atomAt(4 * std::sqrt(3.0), 1.0), bottom6 = atomAt(6 * std::sqrt(3.0), -1.0);
  substituent(top0, 0.0, 1.0, "O", 0, 0, 2, 0);
  substituent(bottom2, 0.0, -1.0, "N", 3, 3, 1, 0);
  substituent(top4, 0.0, 1.0, "C", 0, 3, 1, 1);
  const int c = substituent(bottom6, 0.0, -1.0, "C", 0, 0, 1, 0);
  substituent(c, 0.0, -1.0, "N", 0, 0, 3, 0);
  substituent(atomAt(7 * std::sqrt(3.0) + std::sqrt(3.0) / 2, 0.5), 0.87, 0.5, "Cl", 0, 0, 1, 0);

  std::vector<std::string> lines = {"bench", "  KORVANE", ""};
  lines.push_back(Int3(static_cast<int>(atoms.size())) + Int3(static_cast<int>(bonds.size())) +
                  "  0  0  0  0  0  0  0  0999 V2000");
  for (const Atom& a : atoms) {
    std::string symbol = a.symbol;
    symbol.resize(3, ' ');
    lines.push_back(Fixed(a.x, 10) + Fixed(a.y, 10) + Fixed(0.0, 10) + " " + symbol + " 0" +
                    Int3(a.charge) + "  0" + Int3(a.hcount) + "  0  0  0  0  0  0  0  0");
  }
  for (const Bond& b : bonds) {
    lines.push_back(Int3(b.a) + Int3(b.b) + Int3(b.type) + Int3(b.stereo) + "  0  0  0");
  }
  lines.push_back("M  END");
  return lines;
}

void BM_Depiction_Render40Atoms(benchmark::State& state) {
  EnsureGuiApplication();
  korvane::NullMessageSink sink;
  korvane::TMolDrawing drawing;
  drawing.SetMessageSink(&sink);
  drawing.LoadFromLines(FortyAtomBlock());
  if (!drawing.HasMolecule() || drawing.Mol().AtomCount != 40) {
    state.SkipWithError("the 40-atom block did not parse");
    return;
  }
  for (auto _ : state) {
    // What every paint does: a fresh 428 x 362 picture, layout, bonds, labels.
    drawing.RebuildBuffer(428, 362);
    benchmark::DoNotOptimize(drawing.Buffer().constBits());
  }
  state.counters["atoms"] = drawing.Mol().AtomCount;
  state.counters["bonds"] = drawing.Mol().BondCount;
}
BENCHMARK(BM_Depiction_Render40Atoms)->Unit(benchmark::kMicrosecond);

void BM_Depiction_LoadAndRender40Atoms(benchmark::State& state) {
  EnsureGuiApplication();
  korvane::NullMessageSink sink;
  korvane::TMolDrawing drawing;
  drawing.SetMessageSink(&sink);
  const std::vector<std::string> lines = FortyAtomBlock();
  for (auto _ : state) {
    // Showing a new compound: parse its MOL block, then paint.
    drawing.LoadFromLines(lines);
    drawing.RebuildBuffer(428, 362);
    benchmark::DoNotOptimize(drawing.Buffer().constBits());
  }
}
BENCHMARK(BM_Depiction_LoadAndRender40Atoms)->Unit(benchmark::kMicrosecond);

}  // namespace
