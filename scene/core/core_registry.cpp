/*
 * Keeps the cores in order of activation and decides which mouse cursor shows. Cores and cursor
 * requests are both held weakly, so dropping the owner ends them, and expired entries are removed
 * as the lists are walked. An update serves a live request first. Without one it measures the
 * mouse against an anchor point and hides the cursor until the distance is large enough; the
 * anchor is then unset, and the next update frees the request storage.
 */
#include "scene/core/core_registry.h"

#include <algorithm>
#include <limits>

#include "platform/win/cursor.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"

namespace velkor::core {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void prune_expired(std::vector<std::weak_ptr<CSRTYPE>>& list) {
  std::erase_if(list, [](const std::weak_ptr<CSRTYPE>& entry) { return entry.expired(); });
}

}  // namespace

registry_t& registry() {
  static registry_t instance;
  return instance;
}

bool registry_t::bring_to_front(const core_t* core) {
  if (core == nullptr) return false;
  std::erase_if(cores, [](const std::weak_ptr<core_t>& entry) { return entry.expired(); });
  for (auto it = cores.end(); it != cores.begin();) {
    --it;
    if (it->lock().get() == core) {
      // Moves the core to the end and keeps the order of the rest: {A, B, C} with A brought
      // forward becomes {B, C, A}.
      std::rotate(it, it + 1, cores.end());
      return true;
    }
  }
  return false;
}

void registry_t::add(std::weak_ptr<core_t> core) { cores.push_back(std::move(core)); }

std::pair<input_info::cursor_point_t, bool> registry_t::cursor_position() {
  while (!cores.empty()) {
    if (auto core = cores.back().lock()) {
      core->cursor->update();
      return core->cursor->value;
    }
    cores.pop_back();
  }
  platform::win::POINT point{};
  platform::win::GetCursorPos(&point);
  if (HWND window = scene_links::shell().main_window()) platform::win::ScreenToClient(window, &point);
  const platform::win::RECT content = scene_links::shell().content_rect();
  const bool inside = content.left <= point.x && point.x < content.right && content.top <= point.y &&
                      point.y < content.bottom;
  return {{static_cast<float>(point.x) + 0.5f, static_cast<float>(point.y) + 0.5f}, inside};
}

void registry_t::set_anchor(const input_info::cursor_point_t& point) {
  requests->anchor_x = point.x;
  requests->anchor_y = point.y;
}

std::shared_ptr<CSRTYPE> registry_t::request_cursor(CSRTYPE type) {
  if (!requests) {
    requests = std::make_unique<cursor_requests_t>();
    requests->anchor_x = kNaN;
    requests->anchor_y = kNaN;
  } else {
    prune_expired(requests->requests[0]);
  }
  auto token = std::make_shared<CSRTYPE>(type);
  requests->requests[0].push_back(token);
  requested = type != 0;
  return token;
}

void registry_t::reset_cursor_requests() {
  if (requests) {
    auto& map = requests->requests;
    for (auto it = map.begin(); it != map.end();) {
      auto& list = it->second;
      while (!list.empty() && list.back().expired()) list.pop_back();
      it = list.empty() ? map.erase(it) : std::next(it);
    }
    // The anchor is set only when no live request remains; otherwise it keeps its old value.
    if (map.empty()) set_anchor(cursor_position().first);
  } else {
    requests = std::make_unique<cursor_requests_t>();
    set_anchor(cursor_position().first);
  }
  requested = false;
}

void registry_t::apply(int type) {
  cursor_type = type;
  scene_links::shell().set_cursor_type(type);
}

// Shape 4 re-applies the cursor at once before a visible cursor is switched off.
void registry_t::hide() {
  if (cursor_type != 0) scene_links::shell().set_cursor_type(4);
  apply(0);
  requested = false;
}

void registry_t::update_cursor(const inputter::state_t& state) {
  if (!state.topmost) return;
  if (!state.focused) {
    // The anchor follows the mouse while the mode lacks focus, so movement made in that time does
    // not bring the cursor back.
    if (requests && requests->anchor_set()) set_anchor(cursor_position().first);
    if (cursor_type != 1) apply(1);
    requested = false;
    return;
  }
  if (!requests) {
    apply(1);
    requested = true;
    return;
  }
  const auto position = cursor_position();
  auto& map = requests->requests;
  if (!map.empty()) {
    // The highest key wins, and within its list the newest live request.
    for (auto key = map.rbegin(); key != map.rend(); ++key) {
      auto& list = key->second;
      for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        const std::shared_ptr<CSRTYPE> request = entry->lock();
        if (!request) continue;
        if (requests->anchor_set()) set_anchor(position.first);
        if (*request != 0) {
          apply(*request);
          requested = true;
        } else {
          hide();
        }
        return;
      }
      list.clear();
    }
    map.clear();
    // `requested` is false after a hiding request, so a new anchor at the mouse keeps the cursor
    // hidden until it moves. After a visible request an unset anchor brings the normal cursor back
    // at once, while a set one has followed the mouse and leads to hiding.
    if (!requested) reset_cursor_requests();
  }
  if (!requests->anchor_set()) {
    requests.reset();
    apply(1);
    requested = true;
    return;
  }
  const float dx = position.first.x - requests->anchor_x;
  const float dy = position.first.y - requests->anchor_y;
  // Squared distance against 4 * 4: a move of (3, 2) gives 13 and stays hidden, (3, 3) gives 18
  // and shows the cursor. Outside the picture it stays hidden at any distance.
  if (!position.second || dx * dx + dy * dy < 16.0f) {
    hide();
    return;
  }
  requests->anchor_x = kNaN;
  requests->anchor_y = kNaN;
  apply(1);
  requested = true;
}

}  // namespace velkor::core
