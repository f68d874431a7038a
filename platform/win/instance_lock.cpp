#include "platform/win/instance_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace platform::win {
namespace {

// The descriptors of the locks held now. A child made by fork() alone (SDL shows its X11
// message boxes from one) would share each lock and keep it after this program ended, so
// every later start would end at once: the child closes its copies, which leaves this
// program's lock in place. Only lock-free atomics and close() are used in the child.
constexpr int kHeldSlots = 8;
std::atomic<int> held_descriptors[kHeldSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};

void CloseHeldLocksInChild() {
  for (std::atomic<int>& slot : held_descriptors) {
    const int descriptor = slot.load();
    if (descriptor >= 0) ::close(descriptor);
  }
}

void NoteHeld(int descriptor) {
  static std::once_flag registered;
  std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, &CloseHeldLocksInChild); });
  for (std::atomic<int>& slot : held_descriptors) {
    int free = -1;
    if (slot.compare_exchange_strong(free, descriptor)) return;
  }
}

void NoteReleased(int descriptor) {
  for (std::atomic<int>& slot : held_descriptors) {
    int held = descriptor;
    if (slot.compare_exchange_strong(held, -1)) return;
  }
}

}  // namespace

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire(const std::string& utf8_path) {
  if (held()) return true;
  std::error_code ignored;
  const std::filesystem::path path(utf8_path);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  const int descriptor = ::open(utf8_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    ::close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  NoteHeld(descriptor);
  return true;
}

void InstanceLock::release() {
  if (!held()) return;
  NoteReleased(descriptor_);
  ::flock(descriptor_, LOCK_UN);
  ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace platform::win
