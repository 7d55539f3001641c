#pragma once

#include <cstdint>
#include <string>

#include "core/MessageSink.h"
#include "sdf/PropertyValue.h"

namespace korvane {

class SdfFile;

// Reads the chosen data item of compounds of one SD file for one display or
// one search. Each compound's value comes from its own record; a record
// without the item shows the missing mark. When no record of the file has
// the item at all (a mistyped name, most likely), that is said once through
// `messages`, so the missing marks do not pass for data.
class PropertyReader {
 public:
  PropertyReader(SdfFile& sdf, std::string name, MessageSink& messages);

  PropertyValue Read(std::int32_t n);

 private:
  SdfFile& sdf_;
  std::string name_;
  MessageSink& messages_;
  bool checked_ = false;
};

}  // namespace korvane
