/*
 * Serves the fragments subcommand as a thin entry point that holds its help text and hands
 * everything else to the shared RunFragmentCommand, whose return value becomes its own.
 */
#include "cli/Commands.h"
#include "cli/FragmentCommand.h"

namespace korvane::cli {

int RunFragments(const std::vector<std::string>& args) {
  static constexpr char kUsage[] =
      "usage: korvane-dupes fragments <sdf> [--out <file>] [--threads <n>]\n"
      "                               [--as-written | --normalize | --parent]\n"
      "  Lists each compound's fragments (sequences of 2 to 8 atoms, then typed\n"
      "  atom-centred fragments), each block closed by a \"$$$$\" line.\n"
      "  <sdf>      the SD file, or a SMILES file or table (--smiles-column and\n"
      "             --title-column name its columns: see korvane-dupes --help);\n"
      "             - reads standard input\n"
      "  --out      the fragment-list file (default ./Mols_Frags.tmp; - writes\n"
      "             it to standard output)\n"
      "  --threads  threads that generate fragments (default: one per core)\n"
      "  --as-written, --normalize (the default), --parent  the matching level:\n"
      "             the records as written, as structures (atom order, drawn\n"
      "             hydrogens and Kekule form do not matter) or as their parents\n"
      "             (see find --help)\n";
  // No argument is parsed here, so an option described in kUsage exists only as far as
  // RunFragmentCommand accepts it: change the two together. kUsage is static, so its characters
  // outlive this call.
  return RunFragmentCommand({"fragments", kUsage, false}, args);
}

}  // namespace korvane::cli
