/*
 * Picks the command from the first argument and hands the remaining arguments to the matching Run
 * function, whose result becomes the exit status. Help and version requests are answered first, on
 * stdout with status 0; a missing or unknown command is reported on stderr with status 2, the help
 * text's "bad usage".
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/CliProgress.h"
#include "cli/Commands.h"
#include "core/HeapRetention.h"
#include "core/TemporaryPaths.h"

int main(int argc, char** argv) {
  using namespace korvane::cli;
  korvane::ReturnLargeBlocksToSystem();
  // Must come before any use of argv[1], which is no readable string when no argument was given.
  if (argc < 2) {
    std::fputs("korvane-dupes: no command given; see korvane-dupes --help\n", stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0) {
    std::printf("%s\n", VersionText().c_str());
    return 0;
  }
  // An interrupted run removes its temporary and working files.
  korvane::TemporaryPaths::InstallSignalHandlers();
  std::string command = argv[1];
  // argc is at least 2 here, so the range is valid; it is empty when the command stands alone.
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "fragments")
    return RunFragments(args);
  if (command == "smf")
    return RunSmf(args);
  if (command == "depict")
    return RunDepict(args);
  if (command == "find")
    return RunFind(args);
  if (command == "clean")
    return RunClean(args);
  if (command == "report")
    return RunReport(args);
  if (command == "keys")
    return RunKeys(args);
  if (command == "near")
    return RunNear(args);
  if (command == "index")
    return RunIndex(args);
  if (command == "leaders")
    return RunLeaders(args);
  if (command == "pair-block")
    return RunPairBlock(args);
  std::fprintf(stderr, "korvane-dupes: unknown command '%s'; see korvane-dupes --help\n",
               EscapedControls(command).c_str());
  return 2;
}
