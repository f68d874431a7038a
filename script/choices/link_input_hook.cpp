/*
 * Turns window messages into hovering, deciding and cancelling links. ScenarioMessageHook() sends
 * each message to a small handler, and the handlers act only while g_Links.mode is set and the
 * backlog is closed. Wheel turns are posted back to the window as arrow keys, and arrow keys
 * merely move the cursor; the selection itself is written in OnMouseMove(). Decisions and cancels
 * end in DecideLink(), with HoldCount lowered once for the hold that the running choice took.
 */
#include "script/choices/link_input_hook.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "device/sprite/scene_layers.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"
#include "script/choices/choice_services.h"
#include "script/choices/links.h"
#include "script/choices/scenario_hold_state.h"
#include "script/message/message_log.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"

namespace pw = platform::win;

namespace {

constexpr int32_t kNotch = 120;
// In the lParam of WM_KEYDOWN this bit is set when the key was already down before the message.
constexpr uint32_t kAutoRepeatBit = 1u << 30;
constexpr double kHintWait = 2.0;
constexpr double kHintFade = 1.0;

// The wheel deltas not yet turned into arrow keys.
int32_t g_WheelRemainder = 0;

bool InputDisabled() { return IsSystemFlagSet(kDisableInput); }

bool ChoiceTakesInput() { return g_Links.mode != 0 && !IsBacklogOpen(); }

// While the main window is inactive the point is INT_MIN, INT_MIN, which lies in no ordinary layer
// rectangle, so no link is hovered.
pw::POINT CursorPoint() {
  if (!ScenarioSettings().main_window_active()) return {INT_MIN, INT_MIN};
  return ChoiceServices().mouse_position();
}

// Right and bottom edges are outside, so two rectangles that touch never both contain a point.
bool Inside(const pw::RECT& r, const pw::POINT& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A link's point: its sprite position, else its plane position, truncated.
bool LinkPoint(const LinkRecord& link, pw::POINT* point) {
  const LinkLayer layer = FindLinkLayer(link);
  if (layer.sprite) {
    *point = {static_cast<int32_t>(layer.sprite->x), static_cast<int32_t>(layer.sprite->y)};
    return true;
  }
  if (layer.plane) {
    *point = {static_cast<int32_t>(layer.plane->position.x), static_cast<int32_t>(layer.plane->position.y)};
    return true;
  }
  return false;
}

// DecideLink() leaves the choice's own hold in place for a cancel, even one redirected to a
// default link, so it is released here. The cancel_allowed test must come first: without it
// DecideLink(-1) would do nothing and the count would still drop.
void CancelByInput() {
  if (InputDisabled() || !ChoiceTakesInput() || !g_Links.cancel_allowed) return;
  DecideLink(-1);
  --HoldCount;
}

// Needs no HoldCount change of its own, since DecideLink() releases the hold for a direct
// decision.
void DecideByInput() {
  if (InputDisabled() || !ChoiceTakesInput()) return;
  if (g_Links.selected >= 0 && g_Links.selected < LinkCount()) DecideLink(g_Links.selected);
}

// Leaves g_Links.selected alone. The new link becomes the selected one when a mouse move reaches
// OnMouseMove() with the cursor at its new place.
void NavigateByKey(uint32_t key) {
  if (!ChoiceTakesInput() || LinkCount() == 0) return;
  const int chosen = FindLinkInDirection(g_Links.selected, key);
  if (chosen < 0) return;
  pw::POINT point{};
  if (!LinkPoint(g_Links.links[static_cast<size_t>(chosen)], &point)) return;
  ChoiceServices().place_cursor(point);
  ChoiceServices().cancel_cursor_glide();
  ChoiceServices().set_cursor_type(2);
}

// Hint layers ("_" + a link name) show while the mouse moves and fade once it rests.
void UpdateHints() {
  const std::string selected =
      g_Links.selected >= 0 && g_Links.selected < LinkCount() ? g_Links.links[static_cast<size_t>(g_Links.selected)].name : "";
  for (LayerEntry& entry : SceneLayerList()) {
    if (entry.name.empty() || entry.name[0] != '_' || !entry.sprite) continue;
    CSprite& sprite = *entry.sprite;
    const std::string linked = entry.name.substr(1);
    const bool over = g_Links.selected >= 0 && linked.size() == selected.size() &&
                      strncasecmp(linked.c_str(), selected.c_str(), linked.size()) == 0;
    if (over) {
      sprite.colour &= 0x00FFFFFFu;
      continue;
    }
    sprite.colour = (sprite.colour & 0x00FFFFFFu) | 0xFF000000u;
    // Rebuilding the pages at each move restarts the wait, so the fade cannot begin until the
    // mouse has rested for the full 2.0.
    sprite.pages.clear();
    sprite.pages.emplace_back(7, 0, kHintWait);
    sprite.pages.emplace_back(4, 0, kHintFade);
  }
}

void OnMouseMove() {
  ChoiceServices().set_cursor_type(1);
  if (!ChoiceTakesInput() || LinkCount() == 0) return;
  const int hovered = FindHoveredLink(CursorPoint());
  const int old = g_Links.selected;
  if (hovered != old) {
    // Values are compared, not indexes, because links of equal value hover as a group. Going from
    // link 0 to link 1, both of value 5, restarts no animation, yet selected still becomes 1
    // below. Both calls must come before that assignment, as UnhoverLink() reads the old
    // selection.
    const auto value = [](int i) { return g_Links.links[static_cast<size_t>(i)].value; };
    if (old >= 0 && old < LinkCount() && (hovered < 0 || value(hovered) != value(old))) UnhoverLink();
    if (hovered >= 0 && (old < 0 || old >= LinkCount() || value(hovered) != value(old))) HoverLink(hovered);
  }
  if (hovered >= 0) ChoiceServices().set_cursor_type(2);
  g_Links.selected = hovered;
  UpdateHints();
}

// Sums partial turns until a whole notch is reached: three deltas of 40 give 120, one VK_UP and a
// remainder of 0. A message yields at most one key, so a remainder of 100 plus a delta of 240 also
// posts one VK_UP and keeps 100. The posted lParam of 0 has the repeat bit clear.
void OnWheel(HWND window, uintptr_t wparam) {
  int32_t remainder = g_WheelRemainder + static_cast<int16_t>(pw::HIWORD(wparam));
  if (remainder < -(kNotch - 1)) {
    pw::PostMessage(window, pw::WM_KEYDOWN, pw::VK_DOWN, 0);
    remainder = -((-remainder) % kNotch);
  }
  if (remainder > kNotch - 1) {
    pw::PostMessage(window, pw::WM_KEYDOWN, pw::VK_UP, 0);
    remainder %= kNotch;
  }
  g_WheelRemainder = remainder;
}

}  // namespace

int FindHoveredLink(pw::POINT point) {
  int hovered = -1;
  int64_t best = INT64_MAX;
  for (size_t i = 0; i < g_Links.links.size(); ++i) {
    const LinkLayer layer = FindLinkLayer(g_Links.links[i]);
    if (layer.sprite) {
      if (!Inside(layer.sprite->GetBounds(), point)) continue;
      const int64_t dx = int64_t{point.x} - static_cast<int32_t>(layer.sprite->x);
      const int64_t dy = int64_t{point.y} - static_cast<int32_t>(layer.sprite->y);
      const int64_t d = dx * dx + dy * dy;
      // On equal distances the earlier link stays, because the comparison is strict.
      if (d < best) {
        best = d;
        hovered = static_cast<int>(i);
      }
    } else if (layer.plane) {
      const CLayer& plane = *layer.plane;
      // The pivot is taken as half the plane's size: position (100, 50) with pivot (30, 20) gives
      // the rectangle 70, 30 to 130, 70.
      const int32_t left = static_cast<int32_t>(plane.position.x - plane.pivot.x);
      const int32_t top = static_cast<int32_t>(plane.position.y - plane.pivot.y);
      const pw::RECT rect{left, top, left + static_cast<int32_t>(2 * plane.pivot.x),
                          top + static_cast<int32_t>(2 * plane.pivot.y)};
      // `best` is left untouched, so a plane hit replaces any earlier hit, while a later sprite
      // hit takes over only if it is nearer than the sprites hit before it.
      if (Inside(rect, point)) hovered = static_cast<int>(i);
    }
  }
  return hovered;
}

// Measures from the selected link's sprite, or from the cursor point when nothing is selected or
// the selected link has no sprite. Links without a layer are skipped.
int FindLinkInDirection(int from, uint32_t key) {
  pw::POINT start = CursorPoint();
  const bool selected = from >= 0 && from < LinkCount();
  if (selected) {
    if (CSprite* sprite = FindLinkLayer(g_Links.links[static_cast<size_t>(from)]).sprite) {
      start = {static_cast<int32_t>(sprite->x), static_cast<int32_t>(sprite->y)};
    }
  }
  int chosen = -1;
  float best = 0.0f;
  int nearest = -1;
  float nearest_q = 0.0f;
  for (size_t i = 0; i < g_Links.links.size(); ++i) {
    pw::POINT p{};
    if (!LinkPoint(g_Links.links[i], &p)) continue;
    // The 64-bit difference keeps a start of INT_MIN from overflowing.
    const float dx = static_cast<float>(static_cast<int64_t>(p.x) - start.x);
    const float dy = static_cast<float>(static_cast<int64_t>(p.y) - start.y);
    const float q = dx * dx + dy * dy;
    if (nearest < 0 || q < nearest_q) {
      nearest = static_cast<int>(i);
      nearest_q = q;
    }
    if (static_cast<int>(i) == from || q == 0.0f) continue;
    const float length = std::sqrt(q);
    const float ux = dx / length, uy = dy / length;
    float c = 0.0f;
    if (key == pw::VK_LEFT && dx < 0) {
      c = -ux;
    } else if (key == pw::VK_UP && dy < 0) {
      c = -uy;
    } else if (key == pw::VK_RIGHT && dx > 0) {
      c = ux;
    } else if (key == pw::VK_DOWN && dy > 0) {
      c = uy;
    } else {
      continue;
    }
    // Equals the squared sideways offset plus 1% of the squared distance, so links straight ahead
    // win over nearer ones off the axis. For VK_RIGHT a link at (100, 0) scores 0.01 * 10000 =
    // 100, and one at (30, 30) scores 0.51 * 1800 = 918.
    const float score = (1.01f - c * c) * q;
    if (chosen < 0 || score < best) {
      chosen = static_cast<int>(i);
      best = score;
    }
  }
  // With nothing selected, a key that points at no link still picks the nearest one, so the
  // keyboard can get started. With a selection the result stays -1 and the cursor does not move.
  if (chosen < 0 && !selected) return nearest;
  return chosen;
}

bool ScenarioMessageHook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (ChoiceServices().modal_loop()) return true;
  switch (message) {
    case pw::WM_MOUSEWHEEL:
      OnWheel(window, wparam);
      return false;
    case pw::WM_RBUTTONDOWN:
      CancelByInput();
      return false;
    case pw::WM_LBUTTONDOWN:
      DecideByInput();
      return false;
    case pw::WM_KEYDOWN: {
      // Disabled input swallows every key, including those the default case would pass on.
      if (InputDisabled()) return false;
      const bool repeated = (static_cast<uint32_t>(lparam) & kAutoRepeatBit) != 0;
      switch (wparam) {
        case pw::VK_RETURN:
          if (!repeated) DecideByInput();
          return false;
        case pw::VK_ESCAPE:
        case pw::VK_SPACE:
          if (!repeated && !LinkInputBlocked) CancelByInput();
          return false;
        case pw::VK_LEFT:
        case pw::VK_UP:
        case pw::VK_RIGHT:
        case pw::VK_DOWN:
          // Repeats are accepted here, unlike for Return, Escape and Space, so a held arrow keeps
          // moving.
          NavigateByKey(static_cast<uint32_t>(wparam));
          return false;
        default:
          return true;
      }
    }
    case pw::WM_MOUSEMOVE:
      OnMouseMove();
      return false;
    default:
      return true;
  }
}

void ResetLinkWheelRemainder() { g_WheelRemainder = 0; }
