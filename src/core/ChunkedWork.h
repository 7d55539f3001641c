#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

namespace korvane {

// Shares the items 0..count-1 out in chunks of `chunk` among up to `workers`
// threads, the calling one among them (worker 0), for loops whose items
// cost unevenly. Each thread makes its own state once (makeState(worker)),
// then calls work(state, begin, end) per chunk it takes. After each of its
// chunks the calling thread calls afterChunk(chunksDone, chunks), where it
// may report progress or throw to stop (ECancelled). The first exception on
// any thread stops the others at their next chunk and is rethrown here once
// all have ended.
template <class MakeState, class Work, class AfterChunk>
void RunChunked(std::int64_t count, std::int64_t chunk, int workers, MakeState&& makeState,
                Work&& work, AfterChunk&& afterChunk) {
  if (count <= 0)
    return;
  const std::int64_t chunks = (count + chunk - 1) / chunk;
  workers = static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(workers, chunks)));
  std::atomic<std::int64_t> nextChunk{0};
  std::atomic<std::int64_t> doneChunks{0};
  std::atomic<bool> stop{false};
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(workers));
  auto run = [&](int w) {
    try {
      auto state = makeState(w);
      for (;;) {
        if (stop.load(std::memory_order_relaxed))
          return;
        const std::int64_t c = nextChunk.fetch_add(1);
        if (c >= chunks)
          return;
        work(state, c * chunk, std::min(count, (c + 1) * chunk));
        const std::int64_t done = doneChunks.fetch_add(1) + 1;
        if (w == 0)
          afterChunk(done, chunks);
      }
    } catch (...) {
      failures[static_cast<std::size_t>(w)] = std::current_exception();
      stop = true;
    }
  };
  std::vector<std::thread> threads;
  for (int w = 1; w < workers; ++w)
    threads.emplace_back(run, w);
  run(0);
  for (std::thread& th : threads)
    th.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure)
      std::rethrow_exception(failure);
  }
}

}  // namespace korvane
