#pragma once
// One running copy of the program: an exclusive lock on a file that the system releases when
// the holder ends, however it ends. A child made by fork() does not keep it.
#include <string>

namespace platform::win {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Creates the file when missing (and its folder) and takes the lock without waiting. False
  // when another holder has it or the file cannot be opened.
  bool acquire(const std::string& utf8_path);
  void release();
  bool held() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

}  // namespace platform::win
