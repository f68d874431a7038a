#pragma once
// The built sample archive mounted once per benchmark program, for benchmarks of sample data.

namespace bench_support {

// Mounts `path` on the first call and waits for its index; later calls answer the first result.
bool MountSampleArchive(const char* path);

}  // namespace bench_support
