/*
 * Checks that the command line treats V3000 records as it treats V2000 ones, by running commands
 * on two files of the same ten structures and comparing the output bytes or the decoded pictures.
 * The fixture puts both files in the scratch folder before each test, and BothForms runs a command
 * on one and then the other and hands back the two results. The last two tests write their own
 * input there instead: a molecule of 1200 atoms, and hand-written records broken at a known line.
 * Those are checked against fixed answers and messages, not against a V2000 twin.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <string>
#include <vector>

#include "support/CliHarness.h"
#include "support/LargeV3000Record.h"

namespace korvane::clitest {
namespace {

// The ten structures of tests/data as V2000 and as V3000 records (record 10
// is record 2 drawn elsewhere).
class V3000Records : public ScratchFolder {
 protected:
  // BothForms and the tests name the two files without a folder, so both must lie in the scratch
  // folder before a test body starts.
  void SetUp() override {
    ScratchFolder::SetUp();
    Fixture("ten_structures_v2000.sdf");
    Fixture("ten_structures_v3000.sdf");
  }

  // Runs the command on both files; each writes `out`, whose bytes are
  // returned as {V2000, V3000}.
  std::pair<std::string, std::string> BothForms(const std::vector<std::string>& command,
                                                const std::string& out) {
    // The file name goes in right after the command word, so {"depict", "3"} becomes depict
    // ten_structures_v2000.sdf 3 --out picture.png. The command must therefore hold at least one
    // word.
    std::vector<std::string> outputs;
    for (const char* form : {"v2000", "v3000"}) {
      std::vector<std::string> args = command;
      args.insert(args.begin() + 1, std::string("ten_structures_") + form + ".sdf");
      args.insert(args.end(), {"--out", out});
      const CliResult r = Run(args);
      EXPECT_EQ(r.status, 0) << form << ": " << r.err;
      // A warning on stderr fails the check too, even when the exit status is 0.
      EXPECT_EQ(r.err, "") << form;
      outputs.push_back(ReadBytes(dir_ / out));
      // Both runs write the same name; without the removal, a second run that wrote nothing would
      // be judged by the first run's file.
      std::filesystem::remove(dir_ / out);
    }
    return {outputs[0], outputs[1]};
  }

  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
};

// The comparison is with opaque white, so a transparent pixel counts as drawn, and so does a pale
// edge pixel.
int NonWhitePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      count += image.pixel(x, y) != qRgb(255, 255, 255);
  }
  return count;
}

std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

TEST_F(V3000Records, FragmentListsAndSmfFilesAreTheBytesOfTheV2000Records) {
  const std::vector<std::vector<std::string>> commands = {
      {"fragments"}, {"smf"}, {"fragments", "--normalize"}, {"smf", "--normalize"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : ""));
    const auto [fromV2000, fromV3000] = BothForms(command, "out.txt");
    // Two empty outputs would be equal as well; the size rules that out.
    EXPECT_GT(fromV2000.size(), 1000u);
    EXPECT_TRUE(fromV3000 == fromV2000);
  }

  // The one pair of duplicates, and the one compound clean removes.
  for (const char* form : {"v2000", "v3000"}) {
    const std::string sdf = std::string("ten_structures_") + form + ".sdf";
    CliResult r = Run({"find", sdf});
    EXPECT_EQ(r.status, 0) << r.err;
    // The pair is listed from both sides, so one pair of duplicates gives two lines.
    EXPECT_EQ(r.out, "CPD=2  PROP=  CPD=10  PROP=\nCPD=10  PROP=  CPD=2  PROP=\n") << form;
    r = Run({"clean", sdf, "--keep-first", "--out", "cleaned.sdf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "List of deleted compounds:\nCompound 10\n") << form;
  }
}

TEST_F(V3000Records, DepictDrawsThePicturesOfTheV2000Records) {
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE("compound " + std::to_string(n));
    const auto [fromV2000, fromV3000] = BothForms({"depict", std::to_string(n)}, "picture.png");
    QImage expected, drawn;
    ASSERT_TRUE(expected.loadFromData(reinterpret_cast<const uchar*>(fromV2000.data()),
                                      static_cast<int>(fromV2000.size()), "PNG"));
    ASSERT_TRUE(drawn.loadFromData(reinterpret_cast<const uchar*>(fromV3000.data()),
                                   static_cast<int>(fromV3000.size()), "PNG"));
    // The decoded pixels are compared, not the PNG bytes. Two blank pictures would pass this,
    // hence the pixel count after it.
    EXPECT_TRUE(drawn == expected);
    EXPECT_GT(NonWhitePixels(drawn), 100);
  }
}

TEST_F(V3000Records, AMoleculeOf1200AtomsIsFoundTwiceAndDrawn) {
  // The molecule, another small one, and the molecule again drawn elsewhere.
  const std::string ten = ReadBytes(dir_ / "ten_structures_v3000.sdf");
  // Adding 6 to the position takes the first record together with its "$$$$\r\n", which is six
  // bytes long. The small molecule becomes compound 2, so the pair expected below is 1 and 3.
  WriteText("large.sdf", Text(testing::LargeV3000Block(1200, "first")) + "$$$$\r\n" +
                             ten.substr(0, ten.find("$$$$\r\n") + 6) +
                             Text(testing::LargeV3000Block(1200, "again", 50.0)) + "$$$$\r\n");
  CliResult r = Run({"find", "large.sdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CPD=1  PROP=  CPD=3  PROP=\nCPD=3  PROP=  CPD=1  PROP=\n");
  // Sequences stop at 255 atoms, and say so; atom-centred fragments remain.
  EXPECT_NE(r.err.find("Too many atoms for sequence fragments: > 255"), std::string::npos) << r.err;

  r = Run({"depict", "large.sdf", "3", "--out", "large.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "large.png: compound 3, 1200 atoms, 1239 bonds, 428x362\n");
  // A file that is missing or cannot be decoded leaves the image null.
  QImage drawn(QString::fromStdString((dir_ / "large.png").string()));
  ASSERT_FALSE(drawn.isNull());
  EXPECT_GT(NonWhitePixels(drawn), 2000);
}

TEST_F(V3000Records, RecordsThatCannotBeReadAreRefusedWithTheFileAndLine) {
  // Record 1 is good; record 2 starts on line 19 of the file.
  const std::vector<std::string> ethanol = {"ethanol",
                                            "  hand-written",
                                            "",
                                            "  0  0  0     0  0            999 V3000",
                                            "M  V30 BEGIN CTAB",
                                            "M  V30 COUNTS 3 2 0 0 0",
                                            "M  V30 BEGIN ATOM",
                                            "M  V30 1 C 0 0 0 0",
                                            "M  V30 2 C 1.5 0 0 0",
                                            "M  V30 3 O 2.25 1.299 0 0",
                                            "M  V30 END ATOM",
                                            "M  V30 BEGIN BOND",
                                            "M  V30 1 1 1 2",
                                            "M  V30 2 1 2 3",
                                            "M  V30 END BOND",
                                            "M  V30 END CTAB",
                                            "M  END"};
  auto secondRecord = [&](std::vector<std::string> lines) {
    return Text(ethanol) + "$$$$\r\n" + Text(lines) + "$$$$\r\n";
  };
  // Changes a copy, so ethanol stays good for the first record and for the other cases.
  auto with = [&](std::size_t index, const char* text) {
    std::vector<std::string> lines = ethanol;
    lines[index] = text;
    return lines;
  };
  std::vector<std::string> noCtab(ethanol.begin(), ethanol.begin() + 4);
  noCtab.push_back("M  END");
  std::vector<std::string> truncated(ethanol.begin(), ethanol.begin() + 13);
  truncated.push_back("M  END");
  const struct {
    const char* name;
    std::string text;
    int line;
    const char* message;
  } cases[] = {
      {"missing CTAB", secondRecord(noCtab), 23,
       "V3000 CTAB: the counts line says V3000, but no \"M  V30 BEGIN CTAB\" line follows it"},
      {"truncated CTAB", secondRecord(truncated), 32,
       "V3000 CTAB: \"M  END\" comes before \"M  V30 END CTAB\""},
      {"bad atom index", secondRecord(with(13, "M  V30 2 1 2 4")), 32,
       "V3000 CTAB: bond 2: it joins atoms 2 and 4, but the atoms go from 1 to 3"},
      {"refused feature", secondRecord(with(8, "M  V30 2 Polymer 1.5 0 0 0")), 27,
       "V3000 CTAB: atom 2: the type 'Polymer' is not a symbol of 1 to 3 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText("bad.sdf", c.text);
    const std::string at = "bad.sdf:" + std::to_string(c.line) + ": ";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"smf", "bad.sdf"}, {"smf", "bad.sdf", "--normalize"}}) {
      const CliResult r = Run(args);
      EXPECT_EQ(r.status, 1);
      const std::vector<std::string> err = Lines(r.err);
      ASSERT_FALSE(err.empty());
      // The refusal must be the last line of stderr; lines before it are not checked.
      EXPECT_EQ(err.back(),
                at + "compound 2 (ethanol): " + c.message + "; use --skip-bad to go on past it");
      EXPECT_FALSE(std::filesystem::exists(dir_ / "bad.SMF"));
    }
    const CliResult r = Run({"depict", "bad.sdf", "2"});
    EXPECT_EQ(r.status, 1);
    // Here the whole of stderr must match: depict leaves out the title and the --skip-bad advice.
    EXPECT_EQ(r.err, at + "compound 2: " + c.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "bad_2.png"));
  }
}

}  // namespace
}  // namespace korvane::clitest
