#include "app/system/not_yet_available.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "vlib/log.h"

void NotYetAvailable(const char* service) {
  static std::mutex mutex;
  // Looked up without a string of its own: the frame asks about its missing services every frame.
  static std::set<std::string, std::less<>> said;
  std::lock_guard lock(mutex);
  if (said.find(std::string_view(service)) != said.end()) return;
  said.emplace(service);
  LogPrintf("%s: not available yet", service);
}
