// The fragment entry: one record in, the fragments of the type asked for
// out, and what a call leaves in Output and ErrorFlag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MolText.h"
#include "fragments/TFragment.h"
#include "fragments/TFragmentException.h"

namespace korvane {
namespace {

using testing::Atoms;
using testing::MolLines;
using testing::RecordingSink;
using testing::TestAtom;
using testing::TestBond;

using Strings = std::vector<std::string>;

const auto kEthanol = MolLines(Atoms({"C", "C", "O"}), {{1, 2, 1}, {2, 3, 1}});
// Atom 2 is bonded to carbon 1, by a double bond to oxygen 3 and by a single bond to oxygen 4. The
// expected "C(-C'-O'=O')" names oxygen 4 before 3, which shows that neighbours are sorted and not
// taken by atom number.
const auto kAceticAcid = MolLines(Atoms({"C", "C", "O", "O"}), {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});

// Types 1 to 3 write the path between two atoms as atoms, bonds or both. Types 4 to 7 write one
// entry per atom with its neighbours in brackets, and type 7 replaces symbols by typed labels such
// as CO.
TEST(GenerateFragments, EachTypeGivesItsOwnForm) {
  struct Case {
    int type;
    const std::vector<std::string>& lines;
    Strings expected;
  } cases[] = {
      {1, kEthanol, {"CC", "CO", "CCO"}},
      {2, kEthanol, {"-", "-", "--"}},
      {3, kEthanol, {"C-C", "C-O", "C-C-O"}},
      {4, kAceticAcid, {"C(C')", "C(C'O'O')", "O(C')", "O(C')"}},
      {5, kAceticAcid, {"C(-')", "C(-'-'=')", "O(=')", "O(-')"}},
      {6, kAceticAcid, {"C(-C')", "C(-C'-O'=O')", "O(=C')", "O(-C')"}},
      {7, kAceticAcid, {"C(CO')", "CO(C'O'O')", "O(CO')", "O(CO')"}},
  };
  RecordingSink sink;
  TFragment fragment(sink);
  for (const Case& c : cases) {
    FragmentList out;
    // An entry put in beforehand shows that a call replaces the list instead of adding to it.
    out.Add("before");
    fragment.GenerateFragments(c.lines, out, c.type, 2, 8, false);
    EXPECT_EQ(out.ToVector(), c.expected) << "type " << c.type;
  }
  EXPECT_TRUE(sink.messages.empty());
}

TEST(GenerateFragments, MarkedOnlyReachesBothKinds) {
  // Only atom 2 is marked. Sequences need it at one end, which leaves the pairs (2,1), (3,2) and
  // (4,2); C-N-C-O passes through it but ends on neither side there. For type 7 the mark selects
  // the centre, and its unmarked neighbours are still listed.
  std::vector<TestAtom> atoms = {{"C", 0}, {"N", 7}, {"C", 0}, {"O", 0}};
  auto lines = MolLines(atoms, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  RecordingSink sink;
  TFragment fragment(sink);
  FragmentList out;
  fragment.GenerateFragments(lines, out, 3, 2, 8, true);
  EXPECT_EQ(out.ToVector(), (Strings{"C-N", "C-N", "N-C-O"}));
  fragment.GenerateFragments(lines, out, 7, 2, 8, true);
  EXPECT_EQ(out.ToVector(), (Strings{"N(C'C')"}));
}

// No lines, a header without a counts line, and counts of zero all end in no atoms, with neither
// an exception nor a message.
TEST(GenerateFragments, ShortOrEmptyRecordsGiveNoFragments) {
  RecordingSink sink;
  for (auto lines : std::vector<std::vector<std::string>>{
           {},
           {"name", "program", ""},
           {"name", "program", "", "      0  0  0     0  0            999 V2000"},
       }) {
    TFragment fragment(sink);
    FragmentList out;
    fragment.GenerateFragments(lines, out, 3, 2, 8, false);
    EXPECT_TRUE(out.Empty());
    EXPECT_EQ(fragment.AtomCount(), 0);
  }
  EXPECT_TRUE(sink.messages.empty());
}

// After catching the exception a caller still holds the fragments of the record before, and must
// not take them for those of the failed one.
TEST(GenerateFragments, ReadingErrorLeavesOutputUnchanged) {
  RecordingSink sink;
  TFragment fragment(sink);
  FragmentList out;
  out.Add("before");
  EXPECT_THROW(fragment.GenerateFragments(MolLines(Atoms({"Q"}), {}), out, 3, 2, 8, false),
               TFragmentException);
  EXPECT_EQ(out.ToVector(), std::vector<std::string>{"before"});
}

TEST(GenerateFragments, UnknownTypeLeavesOutputAlone) {
  RecordingSink sink;
  TFragment fragment(sink);
  FragmentList out;
  out.Add("kept");
  // The valid types are 1 to 7, so 0 and 8 lie just outside. Such a call reports nothing and keeps
  // the old list, so the output alone does not show that the type was refused.
  for (int type : {0, 8, 200}) {
    fragment.GenerateFragments(kEthanol, out, type, 2, 8, false);
    EXPECT_EQ(out.ToVector(), Strings{"kept"});
  }
  EXPECT_EQ(fragment.AtomCount(), 3);  // the molecule was read all the same
}

TEST(GenerateFragments, ReplacesOutputAndReusesOneObjectPerRecord) {
  RecordingSink sink;
  TFragment fragment(sink);
  FragmentList out;
  fragment.GenerateFragments(kAceticAcid, out, 3, 2, 8, false);
  fragment.GenerateFragments(kAceticAcid, out, 7, 2, 8, false);
  EXPECT_EQ(out.ToVector(), (Strings{"C(CO')", "CO(C'O'O')", "O(CO')", "O(CO')"}));
  // The typed codes of the type 7 call are gone at the next read.
  fragment.Reset();
  fragment.GenerateFragments(kEthanol, out, 3, 2, 8, false);
  EXPECT_EQ(out.ToVector(), (Strings{"C-C", "C-O", "C-C-O"}));
  EXPECT_TRUE(sink.messages.empty());
}

TEST(GenerateFragments, TooManyPairsEmptyTheOutputAndSetTheFlagForThatCallOnly) {
  // A star of 109 leaves around one carbon (109 + 5886 pairs within two
  // bonds) and a chain of four oxygens (6 pairs): 6001 pairs.
  std::vector<TestAtom> atoms(110, TestAtom{"C", 0});
  std::vector<TestBond> bonds;
  for (int k = 2; k <= 110; ++k)
    bonds.push_back({1, k, 1});
  for (int k = 111; k <= 114; ++k) {
    atoms.push_back({"O", 0});
    // Atom 111 gets no bond, which keeps the chain apart from the star. Its pairs are then 3 + 2 +
    // 1 = 6, and a link to the star would add more.
    if (k > 111)
      bonds.push_back({k - 1, k, 1});
  }
  auto over = MolLines(atoms, bonds);
  RecordingSink sink;
  TFragment fragment(sink);
  FragmentList out;
  out.Add("old");
  fragment.GenerateFragments(over, out, 3, 2, 8, false);
  // One pair over the limit drops the whole list, the old entry included, rather than cutting it
  // at 6000. The call does not throw, so the flag and the message are the signs of it.
  EXPECT_TRUE(out.Empty());
  EXPECT_EQ(fragment.ErrorFlag(), 1);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Too many molecular fragments: > 6000");

  // The typed fragments of the same record are not affected.
  fragment.GenerateFragments(over, out, 7, 2, 8, false);
  // Atom-centred fragments come one per atom, 110 + 4 = 114, so the number of pairs does not
  // matter to them.
  EXPECT_EQ(out.Count(), 114u);
  EXPECT_EQ(fragment.ErrorFlag(), 0);  // reading again clears it
}

TEST(GenerateFragments, MoleculesBeyondTheSequenceLimitStillGetAtomCentredFragments) {
  std::vector<TestAtom> atoms(256, TestAtom{"C", 0});
  std::vector<TestBond> bonds;
  // A plain chain stays far below the pair limit: distances 1 to 7 give 255 + 254 + ... + 249 =
  // 1764 pairs. The warning can therefore come only from the 256th atom.
  for (int k = 1; k < 256; ++k)
    bonds.push_back({k, k + 1, 1});
  auto lines = MolLines(atoms, bonds);
  RecordingSink sink;
  TFragment fragment(sink);
  FragmentList out;
  fragment.GenerateFragments(lines, out, 3, 2, 8, false);
  EXPECT_TRUE(out.Empty());
  EXPECT_EQ(fragment.ErrorFlag(), 1);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Too many atoms for sequence fragments: > 255");
  fragment.GenerateFragments(lines, out, 7, 2, 8, false);
  EXPECT_EQ(out.Count(), 256u);
}

}  // namespace
}  // namespace korvane
