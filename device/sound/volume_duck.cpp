/*
 * Keeps the live requests in one map keyed by id. Adding, changing and removing edit it under the
 * table's lock, and duck_factor scans it afresh on each call, so no stored result can go stale.
 */
#include "device/sound/volume_duck.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/sync/recursive_lock.h"

namespace velkor::sound {
namespace {

struct duck_request_t {
  double factor;
  duck_group_t group;
};

struct duck_table_t {
  platform::sync::RecursiveLock lock;
  std::map<std::int32_t, duck_request_t> requests;
  std::int32_t last_id = 0;
};

duck_table_t& table() {
  static duck_table_t ducks;
  return ducks;
}

double clamped(double factor) { return std::clamp(factor, 0.0, 1.0); }

}  // namespace

std::int32_t add_duck(double factor, duck_group_t group) {
  if (std::isnan(factor)) return 0;
  duck_table_t& ducks = table();
  platform::sync::LockGuard guard(ducks.lock);
  do {
    // Wraps from INT32_MAX to 1, so an id never turns 0 or negative; after a wrap the loop passes
    // over ids still in use.
    ducks.last_id = ducks.last_id == INT32_MAX ? 1 : ducks.last_id + 1;
  } while (ducks.requests.count(ducks.last_id) != 0);
  ducks.requests[ducks.last_id] = {clamped(factor), group};
  return ducks.last_id;
}

void set_duck(std::int32_t id, double factor) {
  if (id == 0 || std::isnan(factor)) return;
  duck_table_t& ducks = table();
  platform::sync::LockGuard guard(ducks.lock);
  const auto found = ducks.requests.find(id);
  if (found == ducks.requests.end() || found->second.factor == clamped(factor)) return;
  found->second.factor = clamped(factor);
}

void remove_duck(std::int32_t id) {
  duck_table_t& ducks = table();
  platform::sync::LockGuard guard(ducks.lock);
  // The 0 that add_duck answers for a not-a-number factor is never a key, so erasing it changes
  // nothing.
  ducks.requests.erase(id);
}

double duck_factor(duck_group_t group) {
  duck_table_t& ducks = table();
  platform::sync::LockGuard guard(ducks.lock);
  // Requests don't multiply: factors 0.5 and 0.3 on one group give 0.3.
  double lowest = 1.0;
  for (const auto& [id, request] : ducks.requests)
    if (request.group == group) lowest = std::min(lowest, request.factor);
  return lowest;
}

}  // namespace velkor::sound
