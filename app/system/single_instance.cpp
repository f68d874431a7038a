/*
 * Keeps one process-wide lock object that both taking and releasing go through, on a file path
 * worked out afresh at each attempt.
 */
#include "app/system/single_instance.h"

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/path_resolution.h"
#include "platform/win/instance_lock.h"
#include "vlib/files/resource_names.h"

namespace {

// Built at first use, so the order in which files initialise their globals does not matter.
platform::win::InstanceLock& Lock() {
  static platform::win::InstanceLock lock;
  return lock;
}

}  // namespace

std::string SingleInstanceLockPath() {
  const wchar_t* path = GetResourcePathW(0, L"instance.lock");
  return platform::fs::resolve_path(platform::codepage::wide_to_file_name(path)).path;
}

bool AcquireSingleInstance() { return Lock().acquire(SingleInstanceLockPath()); }

void ReleaseSingleInstance() { Lock().release(); }
