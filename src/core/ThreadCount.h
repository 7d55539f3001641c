#pragma once

namespace korvane {

// How many threads a parallel step runs on: the number the user asked for
// (`--threads`), else one per core. Capped, because every thread holds its own
// buffers and a large server's cores would multiply memory for little gain
// in steps that are bound by reading the file.
int ThreadCount(int requested = 0);

}  // namespace korvane
