#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliHarness.h"

// The three matching levels on records made with RDKit by
// tests/data/make_same_compound.py: one structure written six ways, and a
// set of parents beside their salts, charge forms and tautomers.

namespace korvane::clitest {
namespace {

using MatchingLevels = ScratchFolder;

TEST_F(MatchingLevels, OneStructureWrittenSixWaysIsOneGroupAtTheStructureLevel) {
  // Atoms renumbered, hydrogens drawn, 3D with hydrogens, aromatic bonds,
  // charges in the atom block instead of CHG lines; then 3-nitrophenol.
  const std::string sdf = Fixture("same_compound_forms.sdf");
  const CliResult structure = Run({"find", sdf, "--relation"});
  ASSERT_EQ(structure.status, 0) << structure.err;
  std::vector<std::string> expected;
  for (int a = 1; a <= 6; ++a)
    for (int b = a + 1; b <= 6; ++b)
      expected.push_back(std::to_string(a) + "\t" + std::to_string(b) + "\tsame");
  EXPECT_EQ(Lines(structure.out), expected);
  EXPECT_NE(structure.err.find("15 pairs in 1 group (15 same); 5 compounds that clean "
                               "--keep-first would remove (structure level, "),
            std::string::npos)
      << structure.err;

  // As written, the drawings keep most of the copies apart.
  const CliResult asWritten = Run({"find", sdf, "--relation", "--as-written"});
  ASSERT_EQ(asWritten.status, 0) << asWritten.err;
  EXPECT_LT(Lines(asWritten.out).size(), 6u);
  EXPECT_NE(asWritten.err.find("(as written, "), std::string::npos) << asWritten.err;
}

TEST_F(MatchingLevels, SaltsChargesAndTautomersAreNamedAndPairedAtTheParentLevelOnly) {
  const std::string sdf = Fixture("parent_forms.sdf");
  const CliResult parent = Run({"find", sdf, "--parent", "--relation"});
  ASSERT_EQ(parent.status, 0) << parent.err;
  const std::vector<std::string> lines = Lines(parent.out);
  for (const char* pair : {
           "1\t2\tsalt-forms",                          // amine, its HCl salt
           "1\t3\tsalt-forms\tcharges differ too",      // amine, ionic hydrochloride
           "1\t4\tsalt-forms",                          // amine, hydrate
           "2\t3\tcharge-forms",                        // HCl salt drawn ionic
           "5\t6\tsalt-forms\tcharges differ too",      // acid, sodium salt
           "5\t7\tcharge-forms",                        // acid, carboxylate
           "8\t9\tcharge-forms",                        // glycine, zwitterion
           "10\t11\ttautomers",                        // 2-pyridone, 2-hydroxypyridine
           "12\t13\ttautomers",                         // keto, enol
           "14\t15\ttautomers\tsalts differ too",       // metformin, HCl of a tautomer
           "16\t17\tisotopologues",                     // CHCl3, CDCl3 written "D"
           "18\t19\tunknown",                           // two records without atoms
       }) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), pair), lines.end()) << pair << "\n"
                                                                        << parent.out;
  }

  // At the structure level, only what counts alike pairs, with the same words.
  const CliResult structure = Run({"find", sdf, "--relation"});
  ASSERT_EQ(structure.status, 0) << structure.err;
  EXPECT_EQ(Lines(structure.out),
            (std::vector<std::string>{"2\t3\tcharge-forms", "5\t7\tcharge-forms",
                                      "8\t9\tcharge-forms", "16\t17\tisotopologues",
                                      "18\t19\tunknown"}));
}

TEST_F(MatchingLevels, KeepFirstRemovesOnlyTheSameUnlessAFormIsMerged) {
  const std::string sdf = Fixture("parent_forms.sdf");
  const CliResult plain = Run({"clean", sdf, "--keep-first", "--parent", "--out", "a.sdf"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, "List of deleted compounds:\n");

  const CliResult merged =
      Run({"clean", sdf, "--keep-first", "--parent", "--merge-salts", "--merge-charges",
           "--merge-tautomers", "--merge-isotopes", "--out", "b.sdf", "--quiet"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  // Of each parent the first record stays; the two empty records are never
  // one compound, so both stay.
  EXPECT_EQ(merged.out,
            "List of deleted compounds:\nCompound 2\nCompound 3\nCompound 4\nCompound 6\n"
            "Compound 7\nCompound 9\nCompound 11\nCompound 13\nCompound 15\nCompound 17\n");

  const CliResult salts = Run(
      {"clean", sdf, "--keep-first", "--parent", "--merge-salts", "--out", "c.sdf", "--quiet"});
  ASSERT_EQ(salts.status, 0) << salts.err;
  // Benzoate goes as a salt form of sodium benzoate (6, 7), which goes as one
  // of benzoic acid: the salts differ, not the charges of the parent.
  EXPECT_EQ(salts.out,
            "List of deleted compounds:\nCompound 2\nCompound 3\nCompound 4\nCompound 6\n"
            "Compound 7\n");
}

TEST_F(MatchingLevels, LevelsExcludeEachOtherAndGoWithGeneratedFragmentsOnly) {
  const std::string sdf = Fixture("parent_forms.sdf");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"find", sdf, "--parent", "--as-written"},
        {"smf", sdf, "--normalize", "--parent"},
        {"find", sdf, "--parent", "--descriptors", "x.SMF", "--kind", "smf"}}) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 2) << r.err;
  }
}

}  // namespace
}  // namespace korvane::clitest
