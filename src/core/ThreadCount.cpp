/*
 * Picks a thread count: a positive request up to 64, otherwise the core count held between 1 and
 * 16.
 */
#include "core/ThreadCount.h"

#include <algorithm>
#include <thread>

namespace korvane {

namespace {
constexpr int kMaxThreads = 16;
}

int ThreadCount(int requested) {
  if (requested > 0)
    return std::min(requested, 64);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency gives 0 when the count is unknown; the lower bound turns that into 1.
  return std::clamp(cores, 1, kMaxThreads);
}

}  // namespace korvane
