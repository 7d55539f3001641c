/*
 * Converts numbers to and from text without consulting the locale. Integer parsing runs through
 * one range-checked routine that works in 64 bits, and the 32-bit form only narrows the limits.
 * The Try functions report bad text as an empty optional, and the throwing forms wrap them and put
 * the caller's text in the error. Reals are checked against a grammar first and only then handed
 * to from_chars, while output takes the digits from snprintf and lays them out by hand. No state
 * is kept between calls.
 */
#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/EConvertError.h"

namespace korvane {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t lo, std::int64_t hi) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i]))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Blanks or a sign alone, such as "" or "-", end here; without this test the digit loop would
  // not run and they would read as 0.
  if (i >= text.size())
    return std::nullopt;
  // Accumulate as a negative number so INT64_MIN fits.
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9')
      return std::nullopt;
    int digit = c - '0';
    // Tests before multiplying, since signed overflow is undefined. The division truncates toward
    // zero, which makes the bound exact: at value -922337203685477580 a digit 8 passes and lands
    // on INT64_MIN, while a digit 9 gives the bound -922337203685477579 and is refused.
    if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
      return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // INT64_MIN has no positive counterpart, so "9223372036854775808" without a minus is refused
    // before the negation could overflow.
    if (value == std::numeric_limits<std::int64_t>::min())
      return std::nullopt;
    value = -value;
  }
  if (value < lo || value > hi)
    return std::nullopt;
  return value;
}

[[noreturn]] void ThrowInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  auto v = ParseInteger(text, std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max());
  if (!v)
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::optional<std::int64_t> TryStrToInt64(std::string_view text) {
  return ParseInteger(text, std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::max());
}

std::int32_t StrToInt(std::string_view text) {
  auto v = TryStrToInt(text);
  if (!v)
    ThrowInteger(text);
  return *v;
}

std::int64_t StrToInt64(std::string_view text) {
  auto v = TryStrToInt64(text);
  if (!v)
    ThrowInteger(text);
  return *v;
}

std::optional<double> TryStrToFloat(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b]))
    ++b;
  while (e > b && IsBlank(text[e - 1]))
    --e;
  std::string_view s = text.substr(b, e - b);
  if (s.empty())
    return std::nullopt;

  // Check the grammar ourselves: from_chars would also take "inf" and "nan",
  // which are not numbers to our users, and it refuses a leading "+".
  size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  size_t mantissaStart = i;
  size_t intDigits = 0, fracDigits = 0;
  // The minimum value marks "no nonzero digit found". Otherwise this is the decimal place of the
  // leading digit: 2 for "123.4", -2 for "0.05".
  long long firstNonZero = std::numeric_limits<long long>::min();  // power of ten of it
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    ++intDigits;
    ++i;
  }
  size_t pointPos = i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      ++fracDigits;
      ++i;
    }
  }
  // Digits may stand on either side of the point, so "5." and ".5" pass, but "." and "-" do not.
  if (intDigits + fracDigits == 0)
    return std::nullopt;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      expNegative = s[i] == '-';
      ++i;
    }
    size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // Stops growing once it reaches 100000000, so a very long exponent cannot overflow; the
      // remaining digits are still consumed and checked.
      if (exponent < 100000000)
        exponent = exponent * 10 + (s[i] - '0');
      ++expDigits;
      ++i;
    }
    if (expDigits == 0)
      return std::nullopt;
    if (expNegative)
      exponent = -exponent;
  }
  if (i != s.size())
    return std::nullopt;

  for (size_t k = mantissaStart; k < mantissaStart + intDigits; ++k) {
    if (s[k] != '0') {
      firstNonZero = static_cast<long long>(mantissaStart + intDigits - k) - 1;
      break;
    }
  }
  if (firstNonZero == std::numeric_limits<long long>::min()) {
    for (size_t k = pointPos + 1; k < pointPos + 1 + fracDigits; ++k) {
      if (s[k] != '0') {
        firstNonZero = -static_cast<long long>(k - pointPos);
        break;
      }
    }
  }
  // A zero mantissa is zero whatever its exponent, so "0e999" is no overflow. Leaving here also
  // keeps the marker value out of the sum with the exponent below.
  if (firstNonZero == std::numeric_limits<long long>::min())
    return negative ? -0.0 : 0.0;

  // The sign is left out because from_chars refuses "+"; a minus is put back on the result, which
  // also gives an underflow its signed zero.
  std::string_view body = s.substr(mantissaStart);
  double value = 0.0;
  auto [ptr, ec] =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small with the same code, so the size of the number
    // decides: "1e400" gives 0 + 400 and is refused, "0.001e-400" gives -3 - 400 and becomes zero.
    if (firstNonZero + exponent > 0)
      return std::nullopt;  // overflow
    value = 0.0;            // underflow
  } else if (ec != std::errc() || ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  if (std::isinf(value))
    return std::nullopt;
  return negative ? -value : value;
}

double StrToFloat(std::string_view text) {
  auto v = TryStrToFloat(text);
  if (!v)
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return *v;
}

std::string FloatToStr(double value) {
  if (std::isnan(value))
    return "NAN";
  if (std::isinf(value))
    return value > 0 ? "INF" : "-INF";
  // Negative zero also compares equal here, so it is written without its sign.
  if (value == 0.0)
    return "0";

  // %.14e gives exactly 15 significant digits, correctly rounded.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  std::string_view text(buf);
  bool negative = text.front() == '-';
  if (negative)
    text.remove_prefix(1);
  std::string digits;
  digits.push_back(text[0]);
  size_t ePos = text.find('e');
  // The fraction digits start at index 2; stepping over index 1 keeps a locale's "," out of the
  // result.
  for (size_t k = 2; k < ePos; ++k)
    digits.push_back(text[k]);
  int exponent = 0;
  // from_chars does not accept a "+" before an integer, so that sign is skipped, while "-" is left
  // for it to read.
  std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+' ? 1 : 0),
                  text.data() + text.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();

  std::string out;
  if (negative)
    out.push_back('-');
  // The exponent is the one after rounding to 15 digits: 999999999999999.9 has become
  // 1.00000000000000e+15 and is written as 1E15.
  if (exponent < -4 || exponent >= 15) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1, std::string::npos);
    }
    out.push_back('E');
    out += std::to_string(exponent);
  } else if (exponent < 0) {
    out += "0.";
    // For 0.00012 the digits are "12" and the exponent -4, so three zeros go between the point and
    // the digits.
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    // 1500 has digits "15" and exponent 3, so two zeros fill up the four integral places; 12.5 has
    // digits "125" and exponent 1, so the point goes after the second digit.
    size_t intLen = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intLen) {
      out += digits;
      out.append(intLen - digits.size(), '0');
    } else {
      out.append(digits, 0, intLen);
      out.push_back('.');
      out.append(digits, intLen, std::string::npos);
    }
  }
  return out;
}

}  // namespace korvane
