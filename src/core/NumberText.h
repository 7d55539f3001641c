#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// Number text in and out, independent of the process locale: "." is the only
// decimal separator, whatever the user's regional settings (the window's Qt
// application sets LC_NUMERIC from the environment, so nothing here may use
// strtod or iostreams).

// Decimal integer: leading blanks, an optional sign, digits, nothing after.
// Throws EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::optional<std::int64_t> TryStrToInt64(std::string_view text);

// Decimal real: blanks around it allowed, optional sign, digits with an
// optional "." fraction, optional exponent (E or e, optional sign, digits).
// Overflow is an error; underflow gives a signed zero.
// Throws EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text);

// General format with 15 significant digits: no trailing zeros, a point only
// when needed, plain notation from 0.0001 up to 15 integral digits, otherwise
// scientific as 1E20 or 1.5E-7.
std::string FloatToStr(double value);

}  // namespace korvane
