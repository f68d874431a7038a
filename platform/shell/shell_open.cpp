/*
 * Hands a target to the installed handler or, when there is none, to xdg-open as a separate
 * process. The handler is shared by all threads and guarded by one mutex.
 */
#include "platform/shell/shell_open.h"

#include <mutex>
#include <utility>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/shell/child_process.h"

namespace platform::shell {
namespace {

std::mutex& HandlerLock() {
  static std::mutex lock;
  return lock;
}

OpenHandler& Handler() {
  static OpenHandler handler;
  return handler;
}

}  // namespace

bool OpenWithDesktop(std::string_view target) {
  if (target.empty()) return false;
  const std::string text(target);
  OpenHandler handler;
  {
    std::lock_guard guard(HandlerLock());
    // Copied so that the handler runs without the lock held and may itself call SetOpenHandler.
    handler = Handler();
  }
  if (handler) return handler(text);
  // "--" is not understood by xdg-open; a target that starts with '-' is made a relative path.
  const std::string argument = text[0] == '-' ? "./" + text : text;
  std::unique_ptr<ChildProcess> opener = StartProcess("xdg-open", {argument});
  // Destroying the ChildProcess here does not stop the opener, which is reaped when it ends.
  return opener != nullptr;
}

bool OpenWithDesktop(std::wstring_view target) {
  return OpenWithDesktop(std::string_view(codepage::wide_to_file_name(target)));
}

void SetOpenHandler(OpenHandler handler) {
  std::lock_guard guard(HandlerLock());
  Handler() = std::move(handler);
}

}  // namespace platform::shell
