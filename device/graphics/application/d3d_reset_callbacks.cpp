/*
 * Keeps callback and data pairs in one process-wide list, newest at the front; adding and removing
 * edit it, and a run copies it before calling anything.
 */
#include "device/graphics/application/d3d_reset_callbacks.h"

#include <algorithm>
#include <list>
#include <utility>
#include <vector>

namespace {

using Registration = std::pair<D3DResetCallback, void*>;

std::list<Registration>& Callbacks() {
  static std::list<Registration> callbacks;
  return callbacks;
}

}  // namespace

void D3D_AddResetCallback(D3DResetCallback callback, void* data) {
  Callbacks().emplace_front(callback, data);
}

int D3D_RemoveResetCallback(D3DResetCallback callback, void* data) {
  std::list<Registration>& callbacks = Callbacks();
  auto found = std::find(callbacks.begin(), callbacks.end(), Registration(callback, data));
  if (found == callbacks.end()) return 0;
  callbacks.erase(found);
  return 1;
}

void RunD3DResetCallbacks(int phase, int succeeded) {
  // The copy lets a callback add or remove registrations without disturbing the loop. One removed
  // during the run is still called, so its data must outlive the run.
  const std::vector<Registration> snapshot(Callbacks().begin(), Callbacks().end());
  for (const auto& [callback, data] : snapshot) {
    if (callback) callback(phase, succeeded, data);
  }
}
