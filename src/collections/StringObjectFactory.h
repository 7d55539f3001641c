/*
 * Chooses the key class of a string table from one flag. MakeKey and KeyClass both test that flag,
 * so the class reported is the class made.
 */
#pragma once

#include <memory>
#include <string_view>

#include "collections/tStringNoCase.h"

namespace korvane {

// Makes the key objects of a tStringHash: tString when case counts,
// tStringNoCase otherwise.
class StringObjectFactory : public tObject {
 public:
  static constexpr tClassInfo Class{"StringObjectFactory", &tObject::Class};
  const tClassInfo& ClassType() const override { return Class; }

  explicit StringObjectFactory(bool caseSensitive) : CaseSensitive(caseSensitive) {}

  std::unique_ptr<tString> MakeKey(std::string_view Name) const {
    if (CaseSensitive)
      return std::make_unique<tString>(std::string(Name));
    return std::make_unique<tStringNoCase>(std::string(Name));
  }
  const tClassInfo& KeyClass() const {
    return CaseSensitive ? tString::Class : tStringNoCase::Class;
  }

  // Const because keys of the two classes never compare equal: after a switch, stored keys could
  // no longer be found.
  const bool CaseSensitive;
};

}  // namespace korvane
