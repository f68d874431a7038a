#include "app/system/not_yet_available.h"

#include <mutex>
#include <set>
#include <string>

#include "vlib/log.h"

void NotYetAvailable(const char* service) {
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard lock(mutex);
  if (said.insert(service).second) LogPrintf("%s: not available yet", service);
}
