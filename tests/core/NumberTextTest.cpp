/*
 * Converts text to numbers and back through tables of cases, checking accepted spellings, the
 * exact error text for refused ones, and the general format for output.
 */
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/EConvertError.h"

namespace korvane {
namespace {

// The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int before the
// minus is applied.
TEST(NumberText, IntegersParseWithSignAndLeadingBlanks) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"0", 0},
               {"12", 12},
               {"-7", -7},
               {"+5", 5},
               {"  42", 42},
               {"007", 7},
               {"2147483647", 2147483647},
               {"-2147483648", -2147483647 - 1}};
  for (const auto& c : cases)
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(NumberText, BadIntegersRaiseTheUsersErrorText) {
  // Blanks may lead an integer but not follow it, and 2147483648 is one past the largest int.
  for (const char* text : {"", "12x", "1.5", "12 ", "-", "2147483648", "0x10", "1e3"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

// Reals take blanks on both sides. A value too small for a double, 1e-400, becomes 0, whereas the
// too large 1e400 is refused in the next test.
TEST(NumberText, RealsParseWithPointWhateverTheLocale) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"6E1", 60.0},   {"12.5", 12.5},
               {" 3.0 ", 3.0},  {"-1.5e-7", -1.5e-7},
               {"+.5", 0.5},    {"5.", 5.0},
               {"1E+2", 100.0}, {"0", 0.0},
               {"1e-400", 0.0}, {"199999999", 199999999.0}};
  for (const auto& c : cases)
    EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
  // -0.0 compares equal to 0.0, so only the sign bit shows that the minus was kept.
  EXPECT_TRUE(std::signbit(StrToFloat("-0.0")));
}

TEST(NumberText, BadRealsRaiseTheUsersErrorText) {
  for (const char* text :
       {"", "n/a", "12,5", "inf", "nan", "1e", "e5", ".", "1e400", "--1", "1 2"}) {
    try {
      StrToFloat(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()),
                "'" + std::string(text) + "' is not a valid floating point value");
    }
  }
}

TEST(NumberText, GeneralFormat) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0.0, "0"},
               {12.5, "12.5"},
               {3.0, "3"},
               {-2.25, "-2.25"},
               {199999999.0, "199999999"},
               {1e20, "1E20"},
               {1.5e-7, "1.5E-7"},
               {0.0001, "0.0001"},
               {0.00005, "5E-5"},
               {0.1, "0.1"},
               {1.0 / 3.0, "0.333333333333333"},
               {123456789012345.0, "123456789012345"},
               {1234567890123456.0, "1.23456789012346E15"},
               {2.0 / 3.0 * 1e-3, "0.000666666666666667"}};
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace korvane
