#pragma once

#include <cstddef>

namespace korvane {

// Asks the system to back the 2 MB pages that lie wholly inside a freshly
// allocated block with huge pages. Filling a large fresh array otherwise
// costs more in first touches of its 4 KB pages than in the work that fills
// it. Call before the block is touched (right after reserve); a hint only,
// ignored where unsupported.
void AdviseHugePages(void* data, std::size_t bytes);

// The same for a vector's reserved room.
template <class Vector>
void AdviseHugePagesFor(Vector& v) {
  AdviseHugePages(v.data(), v.capacity() * sizeof(typename Vector::value_type));
}

}  // namespace korvane
