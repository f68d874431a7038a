// The data tool's archive walk: an archive file opened on its own, every path joined while
// walking, and every file's data inflated, as `pak list` and `pak extract` do.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/codepage/file_names.h"
#include "vlib/log.h"
#include "vlib/files/pak_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  // The archive lives in memory but is opened by path, as a file on disk is.
  const int fd = memfd_create("fuzz.pak", MFD_CLOEXEC);
  if (fd < 0) return 0;
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const std::wstring path = platform::codepage::file_name_to_wide("/proc/self/fd/" + std::to_string(fd));
  PakFile archive;
  if (archive.open(path.c_str())) {
    std::vector<uint8_t> out;
    archive.walk([&](const std::wstring& item_path, const PakEntry& entry) {
      if (item_path.size() > kPakMaxPathLength) std::abort();  // an empty name is stored as it is
      if (!entry.is_directory()) archive.read(entry, out);
      return true;
    });
  } else if (archive.error().empty()) {
    std::abort();
  }
  close(fd);
  return 0;
}
