// What the commands read and write when names lead somewhere unexpected: an
// output that is an input, links, streams, interrupted runs, read-only
// folders, damaged files.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

namespace fs = std::filesystem;

using SafeFiles = ScratchFolder;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(SafeFiles, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  const std::string sdf = Fixture("clean_six.sdf");
  fs::copy_file(kData + "/clean_six.sdf", dir_ / "z.SMF");
  fs::create_symlink("clean_six.sdf", dir_ / "link.sdf");
  const std::string original = ReadBytes(Path(sdf));
  const std::vector<std::string> before = Listing();
  struct Case {
    std::vector<std::string> args;
    std::string output;  // as named in the message
    std::string input;
  };
  // The names reach the input in several ways: as the same text, as a derived default, through a
  // link, and through a folder step that has to be folded, since the system itself could not walk
  // through the absent none.
  for (const Case& c : std::vector<Case>{
           {{"smf", sdf, "--out", sdf}, sdf, sdf},
           {{"fragments", sdf, "--out", sdf}, sdf, sdf},
           {{"clean", sdf, "--delete", "1", "--out", sdf}, sdf, sdf},
           // The SMF path derived from an SD file called *.SMF is the file itself.
           {{"smf", "z.SMF"}, "z.SMF", "z.SMF"},
           // Another spelling, through a folder that does not exist, and a link.
           {{"clean", sdf, "--delete", "1", "--out", "./none/../clean_six.sdf"},
            "./none/../clean_six.sdf",
            sdf},
           {{"clean", sdf, "--delete", "1", "--out", "link.sdf"}, "link.sdf", sdf},
           {{"find", sdf, "--list", sdf}, sdf, sdf},
           {{"find", sdf, "--smf", "link.sdf"}, "link.sdf", sdf},
           {{"clean", sdf, "--keep-first", "--out", "x.SDF", "--frags", sdf}, sdf, sdf},
           {{"depict", sdf, "1", "--out", sdf}, sdf, sdf},
       }) {
    const CliResult r = Run(c.args);
    const std::string what = c.args[0] + " " + c.args[1] + " ... " + c.args.back();
    EXPECT_EQ(r.status, 1) << what << ": " << r.err;
    EXPECT_TRUE(Contains(r.err, "Refused to write " + c.output + ": it is the input file " +
                                    c.input + ". Nothing was written."))
        << what << ": " << r.err;
    EXPECT_EQ(ReadBytes(Path(sdf)), original) << what;
    EXPECT_EQ(ReadBytes(Path("z.SMF")), original) << what;
    // In the --frags row x.SDF is a name that could be written; the unchanged listing shows that
    // it was not made before the refusal.
    EXPECT_EQ(Listing(), before) << what;
    EXPECT_TRUE(TmpEmpty()) << what;
  }
}

TEST_F(SafeFiles, ADescriptorFileShorterThanItsCountsLineIsRefused) {
  const std::string sdf = Fixture("find_pair_3_8.sdf");
  // The SMF of ten compounds cut after its eighth row, and a table that holds
  // only its counts line.
  std::string smf = ReadBytes(kData + "/find_pair_3_8.SMF");
  // Removes the last row twice. The search starts at size - 2 to step over the final newline: in
  // "a\nb\n" it starts at 2, finds the newline at 1 and erases from 2 on, leaving "a\n". This
  // needs a file that ends with a newline.
  for (int i = 0; i < 2; ++i)
    smf.erase(smf.rfind('\n', smf.size() - 2) + 1);
  std::ofstream(Path("cut.SMF"), std::ios::binary) << smf;
  std::ofstream(Path("counts.txt"), std::ios::binary) << "10 3\r\n";
  const std::vector<std::string> before = Listing();

  const CliResult find = Run({"find", sdf, "--descriptors", "cut.SMF", "--kind", "smf"});
  EXPECT_EQ(find.status, 1);
  EXPECT_EQ(find.err,
            "cut.SMF: the counts line promises 10 compounds, but the file holds only 8 compound "
            "rows; nothing was loaded.\n");
  EXPECT_EQ(find.out, "");

  const CliResult clean = Run({"clean", sdf, "--keep-first", "--descriptors", "counts.txt",
                               "--kind", "txt", "--out", "cleaned.SDF"});
  EXPECT_EQ(clean.status, 1);
  EXPECT_EQ(clean.err,
            "counts.txt: the counts line promises 10 compounds, but the file holds only 0 "
            "compound rows; nothing was loaded.\n");
  EXPECT_EQ(Listing(), before);
}

TEST_F(SafeFiles, OutputsGoThroughLinksToTheirTargets) {
  const std::string sdf = Fixture("clean_six.sdf");
  const std::string expected = ReadBytes(kData + "/clean_six_without_2_5.SDF");
  fs::create_directories(dir_ / "real");
  std::ofstream(dir_ / "real" / "old.SDF", std::ios::binary) << "earlier\r\n";
  // 0640 is neither the 0644 of a new file under the common umask 022 nor the 0600 of mkstemp, so
  // a mode that was not carried over shows.
  fs::permissions(dir_ / "real" / "old.SDF", fs::perms(0640));
  // Link targets are relative to the folder of the link. The first leads to a file, the second to
  // a name that the run has to create.
  fs::create_symlink("real/old.SDF", dir_ / "link.SDF");
  fs::create_symlink("real/new.SDF", dir_ / "dangling.SDF");

  for (const char* link : {"link.SDF", "dangling.SDF"}) {
    const CliResult r = Run({"clean", sdf, "--delete", "2,5", "--out", link});
    EXPECT_EQ(r.status, 0) << link << ": " << r.err;
    // Renaming a finished file onto the link itself would turn the link into a plain file and
    // leave the target as it was.
    EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
  }
  EXPECT_EQ(ReadBytes(dir_ / "real" / "old.SDF"), expected);
  EXPECT_EQ(ReadBytes(dir_ / "real" / "new.SDF"), expected);
  // A replaced file keeps its permissions; nothing is left beside it.
  EXPECT_EQ(fs::status(dir_ / "real" / "old.SDF").permissions() & fs::perms::all, fs::perms(0640));
  std::vector<std::string> real;
  for (const auto& e : fs::directory_iterator(dir_ / "real"))
    real.push_back(e.path().filename().string());
  std::sort(real.begin(), real.end());
  EXPECT_EQ(real, (std::vector<std::string>{"new.SDF", "old.SDF"}));
}

TEST_F(SafeFiles, StreamsAreWrittenDirectly) {
  const std::string sdf = Fixture("clean_six.sdf");
  const std::string expected = ReadBytes(kData + "/clean_six_without_2_5.SDF");

  // "-": the cleaned file on standard output, the deleted list on stderr.
  CliResult r = Run({"clean", sdf, "--delete", "2,5", "--out", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err.rfind("List of deleted compounds:\nCompound 2\nCompound 5\n", 0), 0u) << r.err;

  // A FIFO stays a FIFO, its reader gets the file.
  ASSERT_EQ(::mkfifo(Path("out.fifo").c_str(), 0600), 0);
  // Opening a FIFO waits for the other end, so the reader is started in the background first. The
  // final wait lets cat finish got.SDF before it is compared.
  r = RunShell("{ cat out.fifo > got.SDF & } ; ",
               {"clean", sdf, "--delete", "2,5", "--out", "out.fifo"}, "; wait");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(Path("got.SDF")), expected);
  struct stat st {};
  // lstat looks at the name itself; a temporary file renamed over it would show as a regular file.
  ASSERT_EQ(::lstat(Path("out.fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // Every output option takes "-".
  r = Run({"find", Fixture("find_pair_3_8.sdf"), "--list", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("LIST OF DUPPLICATES FOUND IN  :\r\n", 0), 0u) << r.out;
  r = Run({"smf", sdf, "--out", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("All fragments\r\n6 ", 0), 0u) << r.out.substr(0, 40);
  EXPECT_TRUE(Contains(r.err, "SMF File loaded. 6 compounds;")) << r.err;
  r = Run({"depict", sdf, "1", "--out", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The first four bytes of the PNG signature. The escape \x89 ends before the P, which is no hex
  // digit.
  EXPECT_EQ(r.out.substr(0, 4), "\x89PNG");
  EXPECT_FALSE(fs::exists(Path("-")));
  EXPECT_TRUE(TmpEmpty());
}

TEST_F(SafeFiles, InputsFromStreamsGiveTheSameResultsAsTheFile) {
  const std::string sdf = Fixture("find_pair_3_8.sdf");
  const CliResult fromFile = Run({"find", sdf, "--property", "MW"});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  // Without this, two empty outputs would pass as equal below.
  ASSERT_FALSE(fromFile.out.empty());

  const CliResult piped = RunShell("cat " + sdf + " | ", {"find", "-", "--property", "MW"}, "");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, fromFile.out);

  ASSERT_EQ(::mkfifo(Path("in.fifo").c_str(), 0600), 0);
  const CliResult fifo = RunShell("{ cat " + sdf + " > in.fifo & } ; ",
                                  {"find", "in.fifo", "--property", "MW"}, "; wait");
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_EQ(fifo.out, fromFile.out);

  Fixture("clean_six.sdf");
  const CliResult clean =
      RunShell("cat clean_six.sdf | ", {"clean", "-", "--delete", "2,5", "--out", "c.SDF"}, "");
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(ReadBytes(Path("c.SDF")), ReadBytes(kData + "/clean_six_without_2_5.SDF"));

  // A stream has no folder for a default output name.
  const CliResult noOut = RunShell("cat clean_six.sdf | ", {"clean", "-", "--delete", "2"}, "");
  EXPECT_EQ(noOut.status, 2);
  EXPECT_TRUE(Contains(noOut.err, "needs --out")) << noOut.err;

  // Errors name standard input as "<stdin>", with the line.
  Fixture("find_bad_no_mend.sdf");
  const CliResult fromBadFile = Run({"find", "find_bad_no_mend.sdf"});
  const CliResult bad = RunShell("cat find_bad_no_mend.sdf | ", {"find", "-"}, "");
  EXPECT_EQ(bad.status, 1);
  // Has to hold before the file name is cut off: the rest of the message, line number included,
  // must be the same for a stream.
  ASSERT_EQ(fromBadFile.err.rfind("find_bad_no_mend.sdf:", 0), 0u) << fromBadFile.err;
  EXPECT_EQ(bad.err,
            "<stdin>" + fromBadFile.err.substr(std::string("find_bad_no_mend.sdf").size()));
  EXPECT_TRUE(TmpEmpty());
}

// Starts the tool with `args` in the folder and TMPDIR set, its standard
// input from `stdinFd` (or /dev/null), and returns its pid.
pid_t Start(const std::string& dir, const std::string& tmp, const std::vector<std::string>& args,
            int stdinFd) {
  // Unlike Run, this returns while the tool is still at work, so that a test can signal it; the
  // caller has to collect the child with waitpid.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child leaves with _exit, which skips the exit handlers and stream buffers it has as
    // copies from the test program. 99 means the folder could not be entered, 98 that the tool
    // could not be started.
    if (::chdir(dir.c_str()) != 0)
      ::_exit(99);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    if (stdinFd >= 0)
      ::dup2(stdinFd, STDIN_FILENO);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, STDOUT_FILENO);
    ::dup2(devnull, STDERR_FILENO);
    // execv wants a null-ended array of char pointers. They point into `args`, which stays alive
    // until the tool takes over; execv does not change the strings, so the casts do no harm.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(KORVANE_DUPES_EXE));
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KORVANE_DUPES_EXE, argv.data());
    ::_exit(98);
  }
  return pid;
}

// Waits up to 20 s for `found` to hold.
template <class F>
bool WaitFor(F found) {
  // The first look comes before any sleep. 20000 sleeps of 1 ms make 20 s the least wait before
  // giving up, as the time in found() adds to it; the short step helps to catch files that exist
  // briefly.
  for (int i = 0; i < 20000; ++i) {
    if (found())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool HasFileWith(const fs::path& dir, const std::string& part) {
  // With ec a folder that cannot be opened counts as empty instead of throwing, so polling can go
  // on.
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    if (e.path().filename().string().find(part) != std::string::npos)
      return true;
  }
  return false;
}

TEST_F(SafeFiles, ASignalRemovesTemporaryAndWorkingFiles) {
  // A run reading standard input waits for it while its copy lies in the
  // working folder.
  int pipeFds[2];
  // The write end stays open past the kill, so the tool does not reach the end of its input and
  // finish before the signal.
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t pid = Start(dir_.string(), tmp_, {"smf", "-", "--out", "x.SMF"}, pipeFds[0]);
  ::close(pipeFds[0]);
  // 500 bytes stay below the 512 that POSIX lets a pipe take in one piece, so the write can return
  // in full before the tool reads.
  const std::string part = ReadBytes(kData + "/clean_six.sdf").substr(0, 500);
  ASSERT_EQ(::write(pipeFds[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
  // The signal must wait for the copy to exist; sent earlier, it could find nothing to remove and
  // the test would prove nothing.
  ASSERT_TRUE(WaitFor([&] { return HasFileWith(tmp_, "input.sdf"); }));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(pipeFds[1]);
  // The process has to die of the signal itself. Cleaning up and then exiting with 143 would make
  // WIFSIGNALED false.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(TmpEmpty());

  // A fragment list being written under its temporary name: enough records
  // that the write lasts.
  const std::string six = ReadBytes(kData + "/clean_six.sdf");
  {
    // The inner block closes the stream, so all 4000 x 6 = 24000 records are written out before
    // the tool starts.
    std::ofstream big(Path("big.sdf"), std::ios::binary);
    for (int i = 0; i < 4000; ++i)
      big << six;
  }
  const std::vector<std::string> before = Listing();
  pid = Start(dir_.string(), tmp_, {"fragments", "big.sdf", "--out", "list.txt", "--threads", "1"},
              -1);
  ASSERT_TRUE(WaitFor([&] { return HasFileWith(dir_, "list.txt.tmp-"); }));
  ::kill(pid, SIGINT);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(Listing(), before);
  EXPECT_TRUE(TmpEmpty());
}

TEST_F(SafeFiles, AnSdFileInAReadOnlyFolderIsSearchedAndCleanedLeavingNothingBehind) {
  fs::create_directories(dir_ / "ro");
  fs::copy_file(kData + "/clean_six.sdf", dir_ / "ro" / "six.sdf");
  // The folder can be read and entered, but nothing created in it. Root is not bound by these
  // bits; the listing checks below still show leftovers then.
  fs::permissions(dir_ / "ro", fs::perms(0555));
  const CliResult find = Run({"find", "ro/six.sdf"});
  EXPECT_EQ(find.status, 0) << find.err;
  EXPECT_EQ(Lines(find.out),
            (std::vector<std::string>{"CPD=1  PROP=  CPD=6  PROP=", "CPD=6  PROP=  CPD=1  PROP="}));
  const CliResult clean = Run({"clean", "ro/six.sdf", "--keep-first", "--out", "first.SDF"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(ReadBytes(Path("first.SDF")), ReadBytes(kData + "/clean_six_keep_first.SDF"));
  // Write permission has to come back, or six.sdf could not be deleted with the scratch folder.
  fs::permissions(dir_ / "ro", fs::perms(0755));
  std::vector<std::string> ro;
  for (const auto& e : fs::directory_iterator(dir_ / "ro"))
    ro.push_back(e.path().filename().string());
  EXPECT_EQ(ro, std::vector<std::string>{"six.sdf"});
  EXPECT_EQ(Listing(), (std::vector<std::string>{"first.SDF", "ro"}));
  EXPECT_TRUE(TmpEmpty());
}

TEST_F(SafeFiles, EveryCommandRefusesADamagedSdFileWithTheSameLine) {
  std::ofstream(Path("dollars.sdf"), std::ios::binary) << "$$$$\r\n$$$$\r\n";
  // Three whole records come before the damage, a header with no counts line, so a command that
  // wrote as it read would have output to leave behind.
  std::ofstream(Path("header_only.sdf"), std::ios::binary)
      << ReadBytes(kData + "/three_records.sdf") << "title\r\n  prog\r\n\r\n$$$$\r\n";
  for (const std::string& sdf : {Fixture("find_bad_no_mend.sdf"), Fixture("find_bad_truncated.sdf"),
                                 std::string("dollars.sdf"), std::string("header_only.sdf")}) {
    const std::vector<std::string> before = Listing();
    // Holds the message of find, the first command run on each file, as the measure for the other
    // four.
    std::string first;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"find", sdf},
             {"clean", sdf, "--delete", "1", "--out", "c.SDF"},
             {"clean", sdf, "--keep-first", "--out", "c.SDF"},
             {"smf", sdf, "--out", "s.SMF"},
             {"fragments", sdf, "--out", "f.txt"},
         }) {
      const CliResult r = Run(args);
      EXPECT_EQ(r.status, 1) << sdf << " " << args[0];
      EXPECT_EQ(r.err.rfind(sdf + ":", 0), 0u) << sdf << " " << args[0] << ": " << r.err;
      // The same message, but for the way past a bad record, which only the
      // commands with --skip-bad offer.
      std::string message = r.err;
      // The hint is cut with its newline and a newline put back, so a message that had it can
      // equal one that did not.
      const std::string hint = "; use --skip-bad to go on past it\n";
      if (message.ends_with(hint))
        message.replace(message.size() - hint.size(), hint.size(), "\n");
      // Two truth values are compared, so a missing hint fails as much as one too many: it belongs
      // to a missing "M  END" in the commands here other than fragments.
      EXPECT_EQ(r.err.ends_with(hint), args[0] != "fragments" &&
                                           message.find("no \"M  END\"") != std::string::npos)
          << r.err;
      if (first.empty())
        first = message;
      EXPECT_EQ(message, first) << sdf << " " << args[0];
      EXPECT_EQ(Listing(), before) << sdf << " " << args[0];
    }
  }
  EXPECT_TRUE(TmpEmpty());
}

}  // namespace
}  // namespace korvane::clitest
