#include "scene/toplevel/toplevel_listeners.h"

#include <list>

int32_t menu_result = 0;

namespace {

struct listener_t {
  toplevel_listener_fn callback;
  void* user;
  uint32_t visit;
};

// Never destroyed: a game ended by exit() (a lost display) destroys bodies held by other statics
// after this file's statics, and their destructors still unregister.
std::list<listener_t>& listeners() {
  static auto* list = new std::list<listener_t>;
  return *list;
}
uint32_t visit_counter = 0;
bool list_changed = false;

// Walks the list, calling every entry not yet stamped; true when a callback changed the list,
// which leaves the walk at once (its position may be gone).
template <class Iterator>
bool walk(Iterator begin, Iterator end, bool opening, bool game_changed) {
  for (Iterator it = begin; it != end; ++it) {
    if (it->visit == visit_counter) continue;
    it->visit = visit_counter;
    if (opening) {
      it->callback(true, false, it->user, 0);
    } else {
      it->callback(false, game_changed, it->user, menu_result);
      menu_result = 0;
    }
    if (list_changed) return true;
  }
  return false;
}

}  // namespace

void AddToplevelListener(toplevel_listener_fn callback, void* user) {
  listeners().push_back({callback, user, 0});
  list_changed = true;
}

bool RemoveToplevelListener(toplevel_listener_fn callback, void* user) {
  std::list<listener_t>& list = listeners();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->callback == callback && it->user == user) {
      list.erase(it);
      list_changed = true;
      return true;
    }
  }
  list_changed = true;
  return false;
}

void NotifyToplevelListeners(bool opening, bool game_changed) {
  std::list<listener_t>& list = listeners();
  if (list.empty()) return;
  ++visit_counter;
  list_changed = false;
  // After a change the walk starts again; the stamps keep every entry to one call.
  for (;;) {
    const bool changed = opening ? walk(list.begin(), list.end(), true, false)
                                 : walk(list.rbegin(), list.rend(), false, game_changed);
    if (!changed) break;
    list_changed = false;
  }
}
