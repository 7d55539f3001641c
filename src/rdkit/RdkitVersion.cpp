#include "rdkit/RdkitVersion.h"

#include <RDGeneral/versions.h>

namespace korvane {

std::string RdkitVersion() {
  // rdkitVersion lives in libRDKitRDGeneral, so this is the loaded library's.
  return RDKit::rdkitVersion;
}

}  // namespace korvane
