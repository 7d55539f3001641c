#include "cli/Commands.h"

namespace korvane::cli {

const char* UsageText() {
  return R"(korvane-dupes: find duplicate compounds in SD files, without the window.

Usage:
  korvane-dupes fragments <sdf> [--out <file>]
      Write the fragment-list file (default ./Mols_Frags.tmp).
  korvane-dupes smf <sdf> [--out <smf>] [--frags <file>]
      Write the fragment-list file and the SMF file (default: beside the SD
      file, extension .SMF), then load it back and report its size.
  korvane-dupes find <sdf> [--descriptors <file> --kind txt|dragon|smf]
                     [--threshold <t>] [--property <name>]
                     [--list <file>] [--cleaned-list <file>]
      Print every duplicate pair as the window's automatic search logs it.
  korvane-dupes clean <sdf> (--delete <n,m,...> | --keep-first) [--out <file>]
      Write the SD file without the given compounds (default <sdf>_cleaned.SDF).
  korvane-dupes depict <sdf> <n> [--out <png>] [--size WxH]
      Draw compound n (from 1) as the window does, into a PNG file (default
      <sdf name>_<n>.png in the current folder; size default 428x362).
  korvane-dupes --help
      This text.

Exit status: 0 done, 1 failed on its input, 2 bad usage.
)";
}

}  // namespace korvane::cli
