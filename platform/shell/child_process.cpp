#include "platform/shell/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform::shell {

ChildProcess::~ChildProcess() {
  if (!ended_ && !HasEnded()) ReapInBackground(pid_);
}

bool ChildProcess::HasEnded() {
  if (ended_) return true;
  int status = 0;
  pid_t result;
  do {
    result = waitpid(pid_, &status, WNOHANG);
  } while (result < 0 && errno == EINTR);
  // An error means the child is no longer ours to wait for: it has ended as far as we can tell.
  ended_ = result != 0;
  return ended_;
}

std::unique_ptr<ChildProcess> StartProcess(const std::string& program,
                                           const std::vector<std::string>& arguments, int* error) {
  if (error) *error = 0;
  if (program.empty()) {
    if (error) *error = ENOENT;
    return nullptr;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts in its own process group, so a terminal's Ctrl+C for the game spares it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  pid_t pid = 0;
  const bool search_path = program.find('/') == std::string::npos;
  const int result = search_path
                         ? posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ)
                         : posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) {
    if (error) *error = result;
    return nullptr;
  }
  return std::make_unique<ChildProcess>(pid);
}

void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace platform::shell
