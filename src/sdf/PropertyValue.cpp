#include "sdf/PropertyValue.h"

#include "core/NumberText.h"

namespace korvane {

namespace {

std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
    ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
    --e;
  return text.substr(b, e - b);
}

}  // namespace

PropertyValue::PropertyValue() : number_(kMissingMark), text_(FloatToStr(kMissingMark)) {}

PropertyValue PropertyValue::FromValueLine(const std::string& line) {
  PropertyValue value;
  std::string text = Trimmed(line);
  // Blanks alone hold no value, as an empty line does.
  if (text.empty() || line == "-")
    return value;
  std::string decimal = text;
  for (char& c : decimal) {
    if (c == ',')
      c = '.';
  }
  value.number_ = TryStrToFloat(decimal);
  // The text keeps its commas: "1,234.5" is no number and is shown as written.
  value.text_ = value.number_ ? FloatToStr(*value.number_) : std::move(text);
  return value;
}

}  // namespace korvane
