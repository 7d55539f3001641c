#include "core/HeapRetention.h"

// Any C library header says which library it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvane {

void ReturnLargeBlocksToSystem() {
#if defined(__GLIBC__)
  // Setting either value also stops the library from moving them.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

}  // namespace korvane
