/*
 * Mounts an archive once per process and blocks until its event is set; the first outcome is kept,
 * so the path of a later call is ignored.
 */
#include "bench/support/sample_archive.h"

#include <filesystem>
#include <string>

#include "platform/sync/event.h"
#include "vlib/files/pak_archive.h"

namespace bench_support {

bool MountSampleArchive(const char* path) {
  static const bool mounted = [path] {
    platform::sync::Event ready(true, false);
    const std::wstring wide = std::filesystem::path(path).wstring();
    if (!MountArchive(wide.c_str(), &ready)) return false;
    ready.wait(platform::sync::kInfinite);
    return true;
  }();
  return mounted;
}

}  // namespace bench_support
