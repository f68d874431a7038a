/*
 * Makes a folder refuse new files by removing its write permissions and then dropping
 * CAP_DAC_OVERRIDE from the calling thread. The destructor undoes both in reverse order, and must
 * run on the same thread because capabilities belong to threads. Setup failures are not reported
 * by the constructor, so a test calls Check to learn whether the folder really behaves as wanted.
 */
#include "tests/support/folder_refusing_new_files.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace test_support {
namespace {

// Capabilities are per thread; pid 0 names the calling one.
bool GetCapabilities(__user_cap_data_struct (&data)[2]) {
  // Version 3 splits the 64 capability bits over two 32-bit structures, hence the array of two.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, data) == 0;
}

bool SetCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

// permissions_ is read through folder_, so folder_ must stay declared before it.
FolderRefusingNewFiles::FolderRefusingNewFiles(std::filesystem::path folder)
    : folder_(std::move(folder)), permissions_(std::filesystem::status(folder_).permissions()) {
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                            std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  __user_cap_data_struct data[2] = {};
  if (!GetCapabilities(data)) return;
  saved_effective_[0] = data[0].effective;
  saved_effective_[1] = data[1].effective;
  // Only the effective set changes; the permitted set keeps the capability, which lets the
  // destructor raise it again.
  data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
  capabilities_dropped_ = SetCapabilities(data);
}

FolderRefusingNewFiles::~FolderRefusingNewFiles() {
  if (capabilities_dropped_) {
    __user_cap_data_struct data[2] = {};
    if (GetCapabilities(data)) {
      data[0].effective = saved_effective_[0];
      data[1].effective = saved_effective_[1];
      SetCapabilities(data);
    }
  }
  // The overload with an error code does not throw on a file system error, which matters in a
  // destructor.
  std::error_code ignored;
  std::filesystem::permissions(folder_, permissions_, ignored);
}

std::string FolderRefusingNewFiles::Check(const std::string& existing) const {
  const std::string probe = (folder_ / "probe-for-new-files").string();
  const int created = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (created >= 0) {
    ::close(created);
    ::unlink(probe.c_str());
    return "the folder still takes new files";
  }
  // Opened without O_CREAT or O_TRUNC, so the check neither makes the file nor empties it.
  const int opened = ::open((folder_ / existing).c_str(), O_WRONLY | O_CLOEXEC);
  if (opened < 0) return "the file in it cannot be written: " + std::string(std::strerror(errno));
  ::close(opened);
  return "";
}

}  // namespace test_support
