#pragma once
// Starting a program as a new process with an argument vector (never through a shell), and
// asking whether it has ended.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::shell {

class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  // A process still running is left to run; it is reaped in the background when it ends.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // A zero-time wait: true once the process has ended.
  bool HasEnded();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
  bool ended_ = false;
};

// `program` is a path (UTF-8); it becomes argument 0, followed by `arguments`. The child gets
// this process's environment and no handles beyond the standard ones. Null when the program
// cannot be started; *error (when given) receives errno.
std::unique_ptr<ChildProcess> StartProcess(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           int* error = nullptr);

// Waits for a child in the background so it leaves no zombie behind.
void ReapInBackground(pid_t pid);

}  // namespace platform::shell
