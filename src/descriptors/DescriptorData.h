#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "descriptors/DescriptorTable.h"
#include "descriptors/TSMFv2_object.h"

namespace korvane {

// The descriptor data a session holds: the counts, the table of a text
// descriptor file, the matrix of an SMF file, and the path of the descriptor
// file last loaded (what the descriptor box shows).
struct DescriptorData {
  std::int32_t NbCompounds = 0;
  std::int32_t NbDescriptors = 0;
  DescriptorTable DescTable;
  std::unique_ptr<TSMFv2_object> SmfMatrix;
  std::string DescriptorPath;
};

}  // namespace korvane
