/*
 * Runs the smf subcommand by giving RunFragmentCommand a name, a usage text and a flag; parsing,
 * fragment generation and writing happen there.
 */
#include "cli/Commands.h"
#include "cli/FragmentCommand.h"

namespace korvane::cli {

int RunSmf(const std::vector<std::string>& args) {
  // Static, so the pointer put in the command's shape stays valid however long it is held.
  static constexpr char kUsage[] =
      "usage: korvane-dupes smf <sdf> [--out <smf>] [--frags <file>] [--threads <n>]\n"
      "                         [--as-written | --normalize | --parent] [--skip-bad]\n"
      "  Writes the fragment-list file and the SMF file of fragment counts, loads\n"
      "  the SMF file back and reports its size.\n"
      "  <sdf>      the SD file, or a SMILES file or table (--smiles-column and\n"
      "             --title-column name its columns: see korvane-dupes --help);\n"
      "             - reads standard input (then --out is needed)\n"
      "  --out      the SMF file (default: the SD file with extension .SMF;\n"
      "             - writes it to standard output)\n"
      "  --frags    also keep the fragment-list file here (default: a working\n"
      "             file, removed at the end)\n"
      "  --threads  threads that generate fragments (default: one per core)\n"
      "  --as-written, --normalize (the default), --parent  the matching level\n"
      "             (see find --help)\n"
      "  --skip-bad   go on past a record that cannot be read: it is named on\n"
      "               stderr and gets an empty row\n";
  // The true is the shape's writeSmf: it turns on the SMF file, --frags and --skip-bad, and makes
  // the fragment list a working file unless --frags names one.
  return RunFragmentCommand({"smf", kUsage, true}, args);
}

}  // namespace korvane::cli
