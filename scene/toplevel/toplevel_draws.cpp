#include "scene/toplevel/toplevel_draws.h"

#include <algorithm>
#include <vector>

namespace {

struct entry_t {
  toplevel_draw_fn thunk;
  void* object;
  int32_t priority;
};

std::vector<entry_t>& entries() {
  static std::vector<entry_t> list;
  return list;
}

}  // namespace

void RegisterToplevelDraw(toplevel_draw_fn thunk, void* object, int32_t priority) {
  auto& list = entries();
  auto place = std::upper_bound(list.begin(), list.end(), priority,
                                [](int32_t value, const entry_t& entry) { return value < entry.priority; });
  list.insert(place, entry_t{thunk, object, priority});
}

bool UnregisterToplevelDraw(void* object) {
  auto& list = entries();
  auto found = std::find_if(list.begin(), list.end(), [object](const entry_t& entry) { return entry.object == object; });
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

void DrawToplevelEntries() {
  // A draw may remove entries (its own or others): walk a copy and skip the ones gone meanwhile.
  // The copy's storage is kept, so a frame allocates nothing once the list has been this long.
  static std::vector<entry_t> snapshot;
  snapshot.assign(entries().begin(), entries().end());
  for (const entry_t& entry : snapshot) {
    const auto& list = entries();
    bool listed = std::any_of(list.begin(), list.end(), [&entry](const entry_t& live) {
      return live.object == entry.object && live.thunk == entry.thunk;
    });
    if (listed) entry.thunk(entry.object);
  }
}

size_t ToplevelDrawCount() { return entries().size(); }
