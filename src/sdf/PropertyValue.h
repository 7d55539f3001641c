#pragma once

#include <optional>
#include <string>

namespace korvane {

// The value of one data item of one compound, as the property boxes and the
// pair lines show it. A value line that reads as a number is kept as that
// number and shown in the general format ("," read as "."); any other text,
// an ID or a name, is shown as it stands, trimmed. Nothing downstream
// computes with property values, so a text needs no message and no
// stand-in number.
class PropertyValue {
 public:
  // The mark of a missing value: a record without the item, or a value line
  // that is empty, blanks only, or exactly "-".
  static constexpr double kMissingMark = 199999999.0;

  // A missing value.
  PropertyValue();
  // The value written on `line`, the one line after the item's header.
  static PropertyValue FromValueLine(const std::string& line);

  bool IsNumber() const { return number_.has_value(); }
  bool IsMissing() const { return number_ == kMissingMark; }
  // The number read; only meaningful when IsNumber().
  double Number() const { return number_.value_or(0.0); }
  // What a property box shows.
  const std::string& Text() const { return text_; }

 private:
  std::optional<double> number_;
  std::string text_;
};

}  // namespace korvane
