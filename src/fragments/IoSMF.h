#pragma once

#include <string>
#include <vector>

namespace korvane {

// Base of the SMF writers: remembers the fragment names of the last build
// (the caller's list, not a copy; it must outlive the build).
class IoSMF {
 public:
  virtual ~IoSMF() = default;

  void SetFragmentNames(const std::vector<std::string>& FragmentNames) {
    FragmentNames_ = &FragmentNames;
  }
  const std::vector<std::string>* FragmentNames() const { return FragmentNames_; }

 private:
  const std::vector<std::string>* FragmentNames_ = nullptr;
};

}  // namespace korvane
