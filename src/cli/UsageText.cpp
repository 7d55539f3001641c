/*
 * Holds the two texts the program prints about itself: a version string put together when asked
 * for, and a help text fixed at compile time. main answers --version and --help with them on
 * standard output and leaves with status 0 before it runs a command. VersionText returns an owned
 * string without a closing line break, which main adds, while UsageText points to text that brings
 * its own. The help text is written by hand, so a change to a command's options, defaults or exit
 * status has to be made here as well.
 */
#include "cli/Commands.h"

#include <QtGlobal>

#include "rdkit/RdkitVersion.h"

namespace korvane::cli {

// The chain starts from a std::string because + does not join two string literals; from there it
// runs left to right and each step appends to the string built so far. KORVANE_VERSION therefore
// has to be something a std::string can append, such as a string literal. With V for its value,
// the first line reads "korvane-dupes V (KORVANE/Duplicates vV)" and the second names Qt and
// RDKit. qVersion() is asked at run time, whereas the macro QT_VERSION_STR would give the version
// of the headers used for the build.
std::string VersionText() {
  // The libraries as loaded, not as built against: a bug report then names
  // what actually ran.
  return std::string("korvane-dupes ") + KORVANE_VERSION + " (KORVANE/Duplicates v" +
         KORVANE_VERSION + ")\nQt " + qVersion() + ", RDKit " + korvane::RdkitVersion();
}

// The pointer leads to a string literal, which lives as long as the program, so a caller may keep
// it and must not free or change it. The text is for fputs, as in main: puts would add an empty
// line, and as a printf format any percent sign added later would be read as a conversion. main
// looks for --help only in place of the command; "korvane-dupes find --help" goes to RunFind with
// "--help" among its arguments. A command added to main's dispatch needs its own entry here.
const char* UsageText() {
  // In this raw string literal, line breaks, quotes and backslashes are printed as typed, so the
  // indentation here is what the terminal shows. The literal ends at the first closing parenthesis
  // directly followed by a double quote; text that needs that pair calls for a delimiter after the
  // R. The reverse pair, a quote and then a parenthesis, as after "_cleaned.SDF", does not end it.
  // The text begins right after the opening parenthesis, since a line break there would print an
  // empty first line. Nothing is substituted inside, so default names and sizes quoted here must
  // be kept in step by hand.
  return R"(korvane-dupes: find duplicate compounds in SD files, without the window.

Usage:
  korvane-dupes fragments <sdf> [--out <file>] [--threads <n>] [--normalize]
      Write the fragment-list file (default ./Mols_Frags.tmp).
  korvane-dupes smf <sdf> [--out <smf>] [--frags <file>] [--threads <n>]
                    [--normalize] [--skip-bad]
      Write the SMF file (default: beside the SD file, extension .SMF) and
      report its size; --frags also keeps the fragment-list file.
      --threads: threads that generate fragments (default: one per core).
  korvane-dupes find <sdf> [--descriptors <file> --kind txt|dragon|smf]
                     [--threshold <t>] [--property <name>]
                     [--list <file>] [--cleaned-list <file>] [--normalize]
                     [--smf <file>] [--frags <file>] [--skip-bad]
                     [--relation | --no-relation]
      Print every duplicate pair as the window's automatic search logs it:
      exact duplicates, or pairs at distance <= t. Without --descriptors the
      fragments are generated; --smf and --frags keep their files.
      --relation prints instead "cpd1 cpd2 relation [detail]" per pair,
      tab-separated, each pair once, the relation computed with RDKit from
      the MOL blocks as written: same, stereoisomers, isotopologues, other
      (another constitution) or unknown (RDKit cannot read a record), and
      the summary on stderr counts the pairs by relation; without it (or
      with --no-relation) there is no RDKit pass.
      --list writes the "Dupplicates_List.txt" format, --cleaned-list the
      "Cleaned_List.txt" one (each pair once; not written when none is found).
      --property: the data item shown after PROP=, from each compound's own
      record: numbers in the general format, other values as written,
      199999999 where the record has no such item. A name that no record has
      is an error.
  korvane-dupes clean <sdf> (--delete <n,m,...> | --keep-first) [--out <file>]
                      [--descriptors <file> --kind txt|dragon|smf] [--normalize]
                      [--smf <file>] [--frags <file>] [--skip-bad]
                      [--merge-stereo] [--merge-isotopes] [--by-descriptors]
      Write the SD file without the given compounds (default: the SD path with
      its extension replaced by "_cleaned.SDF"); --keep-first removes every
      compound that duplicates one with a smaller number and is the same
      structure as it, stereo and isotopes included (RDKit); stereoisomers,
      isotopologues, other structures and unreadable records stay.
      --merge-stereo also removes stereoisomers, --merge-isotopes also
      isotopologues; --by-descriptors removes every compound that duplicates
      one with a smaller number, whatever its structure. Prints the list of
      deleted compounds.
      --normalize (fragments, smf, find, clean --keep-first): order-independent
      mode: each structure is renumbered canonically and its aromatic bonds
      written as such before fragmenting, so atom order and Kekule form do
      not matter; a structure that cannot be normalized is warned about and
      kept as written.
      --skip-bad (smf, find, clean --keep-first): a record that cannot be
      read is named on stderr and skipped (an empty SMF row, no pairs, never
      deleted) instead of stopping the run.
  korvane-dupes report <sdf> --out <html> [--max-groups <n>]
                       [--layout 2d|as-written] [find's options]
      One self-contained HTML page: each group of duplicates as a row of
      drawings with number, title, property and distance.
  korvane-dupes keys <sdf> [--range <start>:<end>] [--normalize] [--vectors]
                     [--skip-bad] [--out <file>]
      One row per record starting in the byte range: offset, title, a key
      equal exactly when exact find pairs two records (a hash of the fragment
      texts with their counts), the vector's norm [, the sparse vector].
      For the Dask driver, python3 -m korvane_dask (see the README).
  korvane-dupes near <vectors> [<vectors>] --threshold <t> [--out <file>]
      The pairs at distance <= t within one set of keys --vectors rows, or
      between two: id1 id2 distance.
  korvane-dupes leaders <pair folder> ..., korvane-dupes pair-block ...
      The Dask driver's leader clusters and output blocks of a threshold run,
      on the pair rows near --pair-blocks writes.
  korvane-dupes index <collection.sdf>... --out <collection.kdx> [--parent ...]
  korvane-dupes index --add <more.sdf>... --out <collection.kdx>
      Store a collection's fragment counts in an SQLite file, for checks of
      new records against it without reading the collection again.
  korvane-dupes find <new.sdf> --against <collection.kdx | sdf...>
                     [--threshold <t> | --similarity <s>] [--relation]
                     [--exit-status]
      Only the pairs of a new record with a collection record, one a line:
      new:<n> collection:<m> titles distance [similarity] [relation detail].
      clean <new.sdf> --against ... writes the new file without the records
      the collection already has; report <new.sdf> --against ... --out <html>
      draws each new record that matches beside its matches, those clean
      removes framed. --exit-status: 3 when any pair is found.
  korvane-dupes depict <sdf> <n> [--out <png>] [--size WxH]
      Draw compound n (from 1) as the window does, into a PNG file (default
      <sdf name>_<n>.png in the current folder; size default 428x362).
  korvane-dupes --help, korvane-dupes <command> --help
      This text, or the options of one command.
  korvane-dupes --version (-V)
      The version, and those of Qt and RDKit it runs with.

SMILES and tables: wherever an SD file is read, a SMILES file (.smi: the
SMILES, blanks, the title; "#" lines are comments) or a table (.csv, .tsv,
with a header row) may be given, gzipped or not, told by its content: each
row is a record whose MOL block RDKit writes from the SMILES, its other
columns are its data items (--property). --smiles-column <name> and
--title-column <name> (every command that reads records) choose the
columns. A row RDKit cannot read stops the run at its line, or with
--skip-bad is skipped.
clean writes the same format with the removed rows left out and the other
bytes as they were; --out x.sdf writes an SD file instead. --as-written
reads the MOL block RDKit writes.

Files: "-" as the SD file reads standard input, and as any output file
writes standard output. An output is never written over an input; it is
written under a temporary name and renamed when complete (through a
symbolic link to its target; a FIFO or device is written directly). The
working files (fragment list, SMF file) go to a private folder under
$TMPDIR that is removed at the end, also when the run is interrupted.

Exit status: 0 done, 1 failed on its input, 2 bad usage.
)";
}

}  // namespace korvane::cli
