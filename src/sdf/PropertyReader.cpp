#include "sdf/PropertyReader.h"

#include "core/NumberText.h"
#include "sdf/SdfFile.h"

namespace korvane {

namespace {

std::string NoRecordHasText(const std::string& path, const std::string& name) {
  return "No record of " + path + " has the data item <" + name + ">: its values show as " +
         FloatToStr(PropertyValue::kMissingMark) + ".";
}

}  // namespace

PropertyReader::PropertyReader(SdfFile& sdf, std::string name, MessageSink& messages)
    : sdf_(sdf), name_(std::move(name)), messages_(messages) {}

PropertyValue PropertyReader::Read(std::int32_t n) {
  PropertyValue value = sdf_.ReadProperty(n, name_);
  // Only a missing value can mean a name that no record has; the file is
  // searched for it at most once per reader (and the file remembers).
  if (value.IsMissing() && !checked_) {
    checked_ = true;
    if (!sdf_.HasDataItem(name_))
      messages_.Show(MessageSink::Kind::Information, "", NoRecordHasText(sdf_.Path(), name_));
  }
  return value;
}

}  // namespace korvane
