/*
 * Draws one numbered record of an SD or SMILES input as a PNG picture. The arguments are read by
 * hand first, so a usage mistake is thrown before a GUI application is made or the input is
 * opened. The record's MOL block then passes through an optional RDKit layout, the drawing and an
 * in-memory PNG to the output. CommandFiles gives the path to read and refuses an output that is
 * also an input, so the input has to be registered first.
 */
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/CommandFiles.h"
#include "cli/Commands.h"
#include "cli/GuiApplication.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/StderrMessageSink.h"
#include "core/TextFileWriter.h"
#include "sdf/ECtabError.h"
#include "depiction/TMolDrawing.h"
#include "sdf/SdfFile.h"
#include "rdkit/RdkitLayout.h"

namespace korvane::cli {

namespace {

// Bounds each side on its own, so the largest picture accepted is 8192x8192, about 67 million
// pixels.
constexpr int kMaxSide = 8192;

constexpr const char* kDepictUsage =
    "usage: korvane-dupes depict <sdf> <n> [--out <png>] [--size WxH] [--layout 2d]\n"
    "  Draws compound n (from 1) as the window does, into a PNG file.\n"
    "  <sdf>   the SD file, or a SMILES file or table (--smiles-column and\n"
    "          --title-column name its columns: see korvane-dupes --help);\n"
    "          - reads standard input\n"
    "  --out   the picture (default <sdf name>_<n>.png in the current folder;\n"
    "          - writes it to standard output)\n"
    "  --size  width x height in pixels (default 428x362)\n"
    "  --layout 2d  fresh 2D coordinates and no hydrogens on carbon, for records\n"
    "          written in 3D (docking output); default: the coordinates as written\n";

// "428x362" -> (428, 362); each side 1 to kMaxSide pixels.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
  // A capital X works too. The search stops at the first one, so all the text behind it has to
  // parse as the height.
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos)
    return std::nullopt;
  auto w = TryStrToInt(std::string_view(text).substr(0, x));
  auto h = TryStrToInt(std::string_view(text).substr(x + 1));
  // Presence is tested before the values are used. "0x10" and "9000x10" come back empty just like
  // text without an x, and the caller has one message for all of them.
  if (!w || !h || *w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide)
    return std::nullopt;
  return std::pair{*w, *h};
}


// Returns 0 after the help text and after a written picture. Wrong arguments leave as
// CliUsageError, and an unreadable structure or a failed encoding as EInputError.
int Depict(std::vector<std::string> args, CommandFiles& files) {
  // Has to run before the loop, which refuses options it does not know, and the two column options
  // are not known there.
  files.TakeTableOptions(args);
  std::vector<std::string> positional;
  std::string out;
  int width = 428, height = 362;
  bool layout2d = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kDepictUsage, stdout);
      return 0;
    }
    if (a == "--out" || a == "--size" || a == "--layout") {
      if (i + 1 >= args.size())
        throw CliUsageError(a + " needs a value");
      // The value is taken as it stands, even with a leading dash, which is how "--out -" reaches
      // standard output.
      const std::string& value = args[++i];
      if (a == "--out") {
        out = value;
      } else if (a == "--layout") {
        if (value != "2d" && value != "as-written")
          throw CliUsageError("--layout takes 2d or as-written, not '" + value + "'");
        layout2d = value == "2d";
      } else {
        auto size = ParseSize(value);
        if (!size) {
          throw CliUsageError("--size expects WxH with sides from 1 to " + std::to_string(kMaxSide) +
                       " pixels, not '" + value + "'");
        }
        width = size->first;
        height = size->second;
      }
    } else if (a.size() > 1 && a[0] == '-' && !TryStrToInt(a)) {
      throw CliUsageError("unknown option '" + a + "'");
    } else {
      // A lone "-" and a negative number land here as well: the first means standard input, the
      // second fails the compound number check below with a message of its own.
      positional.push_back(a);
    }
  }
  if (positional.size() != 2)
    throw CliUsageError("expects an SD file and a compound number");
  const std::string& given = positional[0];
  auto n = TryStrToInt(positional[1]);
  if (!n || *n < 1)
    throw CliUsageError("the compound number must be 1 or more, not '" + positional[1] + "'");
  // The stem drops the folder, so the picture goes to the current one: "data/set.sdf" with
  // compound 3 gives "set_3.png", standard input gives "stdin_3.png".
  if (out.empty()) {
    const std::string stem =
        given == "-" ? "stdin" : std::filesystem::path(WithoutGzipExt(given)).stem().string();
    out = stem + "_" + std::to_string(*n) + ".png";
  }

  std::unique_ptr<QGuiApplication> app = EnsureGuiApplication(files);
  // Resolved outside the try block because its last handler names this path.
  const std::string sdfPath = files.Input(given, "input.sdf");
  try {
    files.Output(out);
    SdfFile sdf(sdfPath);
    std::vector<std::string> lines = sdf.ReadMolBlock(*n);
    std::vector<std::uint8_t> hydrogens;
    // A SMILES has no drawing of its own: it is always laid out.
    if (layout2d || files.Rows(sdfPath)) {
      RdkitLayout layout;
      std::vector<std::string> laidOut;
      std::string problem;
      // A failed layout is only a warning: lines is replaced on success alone, so the drawing goes
      // on with the block as read.
      if (layout.Layout(lines, laidOut, hydrogens, problem)) {
        lines = std::move(laidOut);
      } else {
        std::fprintf(stderr, "%s: compound %d: warning: no 2D layout (%s), drawn as written\n",
                     files.Shown(sdfPath).c_str(), *n, problem.c_str());
      }
    }

    // The window's settings for its two views.
    StderrMessageSink messages;
    TMolDrawing drawing;
    drawing.SetMessageSink(&messages);
    drawing.UseWindowSettings();
    try {
      drawing.LoadFromLines(lines);
      drawing.ShowHydrogens(hydrogens);
    } catch (const ECtabError& e) {
      throw EInputError(sdfPath, sdf.RecordFirstLine(*n) + e.LineIndex(),
                        "compound " + std::to_string(*n) + ": " + e.what());
    }
    // Loading can end without an exception and still give no molecule, so this is asked separately
    // before anything is encoded.
    if (!drawing.HasMolecule()) {
      throw EInputError(sdfPath, 0,
                        "compound " + std::to_string(*n) +
                            ": its structure could not be read, nothing drawn");
    }
    drawing.RebuildBuffer(width, height);

    // Encoded in memory, then written as any output is: beside the target
    // and renamed, so a failed write never leaves half a picture under the
    // requested name.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!drawing.Buffer().save(&buffer, "PNG"))
      throw EInputError(out, 0, "cannot encode the picture");
    TextFileWriter file(out);
    file.Write(std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    file.Commit();
    // The summary moves to stderr when the picture takes standard output, or its text would end up
    // among the PNG bytes.
    std::fprintf(out == "-" ? stderr : stdout, "%s: compound %d, %d atoms, %d bonds, %dx%d\n",
                 out.c_str(), *n, drawing.Mol().AtomCount, drawing.Mol().BondCount, width, height);
    return 0;
  } catch (const EConvertError& e) {
    throw EInputError(sdfPath, 0, "compound " + std::to_string(*n) + ": " + e.what());
  }
}

}  // namespace

// Depict takes its arguments by value, because it removes options from them and args is const
// here.
int RunDepict(const std::vector<std::string>& args) {
  return RunReportingErrors("depict", kDepictUsage,
                            [&](CommandFiles& files) { return Depict(args, files); });
}

}  // namespace korvane::cli
