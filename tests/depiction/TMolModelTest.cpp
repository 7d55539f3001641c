/*
 * Checks how TMolModel::ReadMolBlock turns the fixed columns of a V2000 block into atom and bond
 * tables, and how it answers bad input. There are three outcomes besides success: fewer than four
 * lines give an empty model silently, bad counts and bad atom integers give one message through
 * the sink, and bad x coordinates or bond fields raise EConvertError. In each of them HasMolecule
 * stays false. Parse covers the cases that return; the conversion cases call ReadMolBlock
 * directly.
 */
#include <gtest/gtest.h>

#include "DepictionTestSupport.h"
#include "core/EConvertError.h"
#include "depiction/TMolModel.h"

namespace korvane {
namespace {

using testing::MolBlock;
using testing::RecordingSink;

// ReadMolBlock takes its input from the model's own Lines, so these must be set first. An
// EConvertError passes straight through to the caller.
TMolModel Parse(const std::vector<std::string>& lines, RecordingSink& sink) {
  TMolModel m;
  m.Lines = lines;
  m.ReadMolBlock(sink);
  return m;
}

// Ethanol-like block written by hand, columns as files have them.
const std::vector<std::string> kEthanol = {
    "ethanol",
    "  hand-written",
    "",
    "  3  2  0  0  0  0  0  0  0  0999 V2000",
    "    0.0000    0.0000    0.5000 C   0  0  0  4  0  0  0  0  0  0  0  0",
    "    1.2990    0.7500    0.0000 C   0  0  2  3  0  0  0  0  0  0  0  0",
    "  -12.5000   -0.7500    0.0000 O   0  5  0  1  0  0  0  0  0  0  0  0",
    "  1  2  1  0  0  0  0",
    "  2  3  2  6  0  0  0",
    "M  CHG  1   3  -1",
    "M  END",
};

TEST(ReadMolBlock, FillsBothTablesFromTheFixedColumns) {
  RecordingSink sink;
  TMolModel m = Parse(kEthanol, sink);
  ASSERT_TRUE(m.HasMolecule);
  EXPECT_TRUE(sink.messages.empty());
  ASSERT_EQ(m.AtomCount, 3);
  ASSERT_EQ(m.BondCount, 2);
  EXPECT_DOUBLE_EQ(m.AtomX[1], 1.299);
  EXPECT_DOUBLE_EQ(m.AtomY[1], 0.75);
  EXPECT_DOUBLE_EQ(m.AtomZ[0], 0.5);
  EXPECT_DOUBLE_EQ(m.AtomX[2], -12.5);  // the sign in column 3 belongs to the field
  EXPECT_EQ(m.AtomSymbol[2], "O");
  // The column code is stored as it stands. The "M  CHG" line, which gives this atom -1, does not
  // change it.
  EXPECT_EQ(m.AtomCharge[2], 5);
  EXPECT_EQ(m.AtomParity[1], 2);
  EXPECT_EQ(m.AtomHCount[0], 4);
  EXPECT_EQ(m.AtomHCount[1], 3);
  EXPECT_EQ(m.AtomHCount[2], 0);  // the file's 1 means none
  // Atom tables are indexed from 0 but bond ends keep the file's numbering from 1, so the 2 here
  // refers to AtomSymbol[1].
  EXPECT_EQ(m.BondAtom1[1], 2);
  EXPECT_EQ(m.BondAtom2[1], 3);
  EXPECT_EQ(m.BondType[1], 2);
  EXPECT_EQ(m.BondStereo[1], 6);
}

TEST(ReadMolBlock, BlankIntegerColumnsAndABadYReadAsZero) {
  RecordingSink sink;
  // The atom line stops after the symbol, so the charge, parity and hydrogen columns do not exist
  // and read as 0. The unreadable y also becomes 0 without a message, unlike x, which raises an
  // error.
  std::vector<std::string> lines = {"", "", "", "  1  0", "    1.0000       abc    0.0000 Cl"};
  TMolModel m = Parse(lines, sink);
  ASSERT_TRUE(m.HasMolecule);
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_DOUBLE_EQ(m.AtomY[0], 0.0);
  EXPECT_EQ(m.AtomSymbol[0], "Cl");
  EXPECT_EQ(m.AtomCharge[0], 0);
  EXPECT_EQ(m.AtomParity[0], 0);
  EXPECT_EQ(m.AtomHCount[0], 0);
}

TEST(ReadMolBlock, KeepsTheCaseOfSymbolsAndAcceptsCrLf) {
  RecordingSink sink;
  // The carriage returns follow lines cut at different columns, so one lands right after a parity
  // or stereo field and must not spoil the number.
  std::vector<std::string> lines = {"a\r",
                                    "b\r",
                                    "\r",
                                    "  2  1  0  0\r",
                                    "    0.0000    0.0000    0.0000 CL  0  0  0  0\r",
                                    "    1.0000    0.0000    0.0000 Si  0  0\r",
                                    "  1  2  1  0\r"};
  TMolModel m = Parse(lines, sink);
  ASSERT_TRUE(m.HasMolecule);
  EXPECT_EQ(m.AtomSymbol[0], "CL");
  EXPECT_EQ(m.AtomSymbol[1], "Si");
  EXPECT_EQ(m.BondStereo[0], 0);
}

struct MessageCase {
  const char* name;
  std::vector<std::string> lines;
  const char* message;  // nullptr: parses without a message
};

// The whole block has ten lines: three header, one counts, three atoms, two bonds and "M  END".
// Keeping 9 loses just the end line and still parses; keeping 8 loses a bond as well.
std::vector<std::string> ThreeAtomsTwoBonds(size_t keepLines) {
  std::vector<std::string> lines = MolBlock({{0, 0}, {1, 0}, {2, 0}}, {{1, 2, 1}, {2, 3, 1}});
  lines.resize(keepLines);
  return lines;
}

// Each argument must be exactly three characters wide, or the fields after it move out of their
// columns.
std::vector<std::string> WithAtomColumns(const std::string& charge, const std::string& parity,
                                         const std::string& hcount) {
  return {"", "", "", "  1  0", "    0.0000    0.0000    0.0000 N   0" + charge + parity + hcount};
}

class ReadMolBlockMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ReadMolBlockMessages, ShowsTheMessageAndStaysEmpty) {
  const MessageCase& c = GetParam();
  RecordingSink sink;
  TMolModel m = Parse(c.lines, sink);
  // A null message marks a case that must parse, which lets limits such as 8 and 9 lines sit side
  // by side in one table.
  if (c.message == nullptr) {
    EXPECT_TRUE(m.HasMolecule);
    EXPECT_TRUE(sink.messages.empty());
    return;
  }
  EXPECT_FALSE(m.HasMolecule);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, c.message);
  EXPECT_EQ(sink.messages[0].kind, MessageSink::Kind::Plain);
}

// The texts tell the stages apart: "Erreur" for an unreadable count, "Input file error" for
// negative counts or too few lines, and "Error" for an atom's integer columns. The negative cases
// carry two spare lines, so a lack of lines cannot be what rejects them: 4 - 1 + 0 is 3, and six
// are given. A blank counts line reads as 0 atoms and 0 bonds.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadMolBlockMessages,
    ::testing::Values(
        MessageCase{"AtomCountNotANumber", {"", "", "", " x3  0"}, "Erreur"},
        MessageCase{"BondCountNotANumber", {"", "", "", "  0 2b"}, "Erreur"},
        MessageCase{"TooFewLinesForTheCounts", ThreeAtomsTwoBonds(8), "Input file error"},
        MessageCase{"JustEnoughLines", ThreeAtomsTwoBonds(9), nullptr},
        MessageCase{"NegativeAtomCount", {"", "", "", " -1  0", "", ""}, "Input file error"},
        MessageCase{"NegativeBondCount", {"", "", "", "  0 -2", "", ""}, "Input file error"},
        MessageCase{"ZeroAtomsZeroBonds", {"", "", "", "  0  0"}, nullptr},
        MessageCase{"BlankCountsLine", {"", "", "", ""}, nullptr},
        MessageCase{"ChargeIsALetter", WithAtomColumns("  a", "  0", "  0"), "Error"},
        MessageCase{"ParityIsALetter", WithAtomColumns("  0", " x1", "  0"), "Error"},
        MessageCase{"HydrogenCountIsALetter", WithAtomColumns("  0", "  0", "  H"), "Error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadMolBlock, FewerThanFourLinesIsSilentlyEmpty) {
  RecordingSink sink;
  TMolModel m = Parse({"a", "b", "c"}, sink);
  EXPECT_FALSE(m.HasMolecule);
  EXPECT_TRUE(sink.messages.empty());
}

TEST(ReadMolBlock, HydrogenColumnOneMeansNoneOtherValuesAsWritten) {
  // Only the value 1 is remapped, to 0; the neighbouring 0, 2 and 3 show that no general "minus
  // one" is applied.
  for (auto [column, expected] : {std::pair{"  1", 0}, {"  3", 3}, {"  0", 0}, {"  2", 2}}) {
    RecordingSink sink;
    TMolModel m = Parse(WithAtomColumns("  0", "  0", column), sink);
    ASSERT_TRUE(m.HasMolecule) << column;
    EXPECT_EQ(m.AtomHCount[0], expected) << column;
  }
}

struct ConversionCase {
  const char* name;
  std::vector<std::string> lines;
  const char* what;
};

class ReadMolBlockConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ReadMolBlockConversion, RaisesTheConversionErrorWithTheTrimmedField) {
  RecordingSink sink;
  // The model lives outside the try block so that its state can be checked after the exception,
  // which a call to Parse would not allow.
  TMolModel m;
  m.Lines = GetParam().lines;
  try {
    m.ReadMolBlock(sink);
    // FAIL() leaves the test at once, so the checks after the catch run only when the expected
    // error was raised.
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), GetParam().what);
  }
  // The exception is the whole report: no message is shown as well.
  EXPECT_FALSE(m.HasMolecule);
  EXPECT_TRUE(sink.messages.empty());
}

// The error quotes the field after trimming, so ten blank columns give ''. Blanks are accepted in
// an atom's integer columns but not in a bond line: "  1  2  1" ends at column 9, the stereo field
// is empty and the conversion fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadMolBlockConversion,
    ::testing::Values(ConversionCase{"XNotAReal",
                                     {"", "", "", "  1  0", "    1,5000    0.0000    0.0000 C"},
                                     "'1,5000' is not a valid floating point value"},
                      ConversionCase{"XBlank",
                                     {"", "", "", "  1  0", "              0.0000    0.0000 C"},
                                     "'' is not a valid floating point value"},
                      ConversionCase{"BondWithoutStereoField",
                                     {"", "", "", "  2  1", "    0.0000    0.0000    0.0000 C",
                                      "    1.0000    0.0000    0.0000 C", "  1  2  1"},
                                     "'' is not a valid integer value"},
                      ConversionCase{"BondAtomNotANumber",
                                     {"", "", "", "  2  1", "    0.0000    0.0000    0.0000 C",
                                      "    1.0000    0.0000    0.0000 C", "  1 b2  1  0"},
                                     "'b2' is not a valid integer value"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane
