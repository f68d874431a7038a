/*
 * Turns keyboard, pad and mouse input into cursor moves, scrolling and callback codes for the
 * current menu. UpdateMenus reduces one input snapshot to a single code, filters it for
 * auto-repeat, offers it to the callback and then makes the default move unless the callback
 * refused it. Mouse movement arrives separately through MenuWindowHook, and HoverMenus may make
 * another menu current. The drawing code supplies the scroll control rectangles tested here and
 * carries out the pointer moves requested with kWarpPending. A callback may remove its menu, which
 * is why IsListed is asked after so many calls.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "device/input/input_application.h"
#include "device/text/balloon.h"
#include "menu2/callback_menu.h"
#include "menu2/callback_menu_links.h"
#include "menu2/frame_images.h"
#include "platform/win/cursor.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace {

using platform::win::POINT;
using platform::win::RECT;

constexpr int kUp = 0x26, kDown = 0x28, kLeft = 0x25, kRight = 0x27;
constexpr int kPageUp = 0x21, kPageDown = 0x22;
constexpr int kDecide = 0x0D, kPadDecide = 0xC3;
constexpr int kCancel = 0x1B;

// A one_shot key counts in the frame it goes down; the others count as long as they are held and
// are paced by the repeat timer.
struct KeyEntry {
  uint8_t key;
  uint8_t code;
  bool one_shot;
};

// Scanned in order; the first key found wins. The numeric-pad keys stand for the arrows.
constexpr KeyEntry kKeyTable[] = {
    {0x26, kUp, false},      {0x68, kUp, false},      {0x26, kUp, false},
    {0x28, kDown, false},    {0x62, kDown, false},    {0x28, kDown, false},
    {0x25, kLeft, false},    {0x64, kLeft, false},    {0x25, kLeft, false},
    {0x27, kRight, false},   {0x66, kRight, false},   {0x27, kRight, false},
    {0x21, kPageUp, false},  {0x22, kPageDown, false}, {0x0D, kDecide, true},
    {0xC3, kPadDecide, true}, {0x1B, kCancel, true},   {0x08, 0x08, true},
    {0x20, 0x20, true},
};

bool IsDecide(int code) { return code == kDecide || code == kPadDecide; }
bool IsCancel(int code) { return code == kCancel || code == 0x08 || code == 0x20; }
bool IsArrow(int code) { return code >= kLeft && code <= kDown; }

// Right and bottom are exclusive, so an empty rectangle contains no point. Hidden scroll controls
// and the (INT_MIN, INT_MIN) mouse position therefore give no hit.
bool Inside(const RECT& r, const POINT& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool Down(uint8_t value) { return (value & kInputDown) != 0; }

int ScrollLimit(const CMenu* m) { return std::max(m->content_height - m->ViewHeight(), 0); }

// x goes into the low 16 bits and y into the high 16, so a receiver must sign-extend both: (5, -1)
// becomes 0xFFFF0005.
uint32_t PackPoint(const POINT& p) {
  return (static_cast<uint32_t>(p.y) & 0xFFFFu) << 16 | (static_cast<uint32_t>(p.x) & 0xFFFFu);
}

int ControlUnder(const CMenu* m, const POINT& p) {
  int control = 0;
  if (Inside(m->up_rect, p)) control = 1;
  if (Inside(m->down_rect, p)) control = 2;
  if (Inside(m->thumb_rect, p)) control = 3;
  return control;
}

}  // namespace

POINT MenuMousePosition() {
  if (menu2::MenuShellLinks().mouse_position) return menu2::MenuShellLinks().mouse_position();
  return menu2::PlatformMousePosition();
}

POINT menu2::PlatformMousePosition() {
  HWND window = menu2::MenuMainWindow();
  POINT p{INT_MIN, INT_MIN};
  if (window == nullptr || platform::win::GetForegroundWindow() != window) return p;
  POINT cursor{};
  if (!platform::win::GetCursorPos(&cursor)) return p;
  platform::win::ScreenToClient(window, &cursor);
  return cursor;
}

// A negative index means the cursor's row. A row scrolled out of view still returns true but with
// an empty rectangle: with the inner top at 100, rows of 30 and scroll 60, row 1 would span 70 to
// 100 and is clamped to 100 to 100.
bool GetItemRect(CMenu* menu, RECT* out, int index) {
  if (index < 0) index = menu->cursor;
  if (index >= menu->ItemCount()) return false;
  const RECT& inner = menu->inner_rect;
  int top = inner.top + index * menu->line_height - menu->scroll;
  int bottom = top + menu->line_height;
  top = std::clamp<int>(top, inner.top, inner.bottom);
  bottom = std::clamp<int>(bottom, inner.top, inner.bottom);
  *out = {inner.left, top, inner.right, bottom};
  return true;
}

// Returns 0 for an inactive or suspended menu and otherwise 1, even if the callback removed the
// menu, so callers must ask IsListed afterwards.
int MoveCursor(CMenu* menu, int delta) {
  if (menu->flags & 0x8002) return 0;
  const int old = menu->cursor;
  const int n = menu->ItemCount();
  if (n == 0) {
    menu->cursor = 0;
  } else {
    int c = menu->cursor + delta;
    if (menu->flags & CMenu::kWrap) {
      while (c < 0) c += n;
      c %= n;
    } else {
      c = std::clamp(c, 0, n - 1);
    }
    // Rows that cannot be selected are skipped in the direction of travel. At an end of the list a
    // single step may wrap once; other moves turn round. With row 0 not selectable and no
    // wrapping, going up from row 1 tries 0, turns back to 1, meets the start and stays there.
    int step = delta < 0 ? -1 : 1;
    bool wrap_once = (menu->flags & CMenu::kWrap) && std::abs(delta) == 1;
    const int start = menu->cursor;
    // At most two passes over the list: one each way.
    for (int guard = 0; guard < 2 * n + 2 &&
                        (menu->GetItem(c)->flags & CMenuItem::kNotSelectable) != 0;
         ++guard) {
      const int from = c;
      c += step;
      if (c < 0 || c >= n) {
        if (wrap_once) {
          c = c < 0 ? n - 1 : 0;
          wrap_once = false;
        } else {
          step = -step;
          c = from + step;
          if (c < 0 || c >= n) c = from;
        }
      }
      if (c == start) break;
    }
    menu->cursor = c;
  }
  CMenu::ResetCursorBlink();
  const int rows = std::max(menu->line_height, 1);
  const int inner_height = menu->inner_rect.bottom - menu->inner_rect.top;
  // Scrolls just far enough to show the cursor row: with rows of 30, a view of 300 and scroll 0,
  // moving to row 10 needs 330 and sets scroll to 30.
  if (menu->cursor * menu->line_height < menu->scroll) menu->scroll = menu->cursor * menu->line_height;
  if ((menu->cursor + 1) * menu->line_height > menu->scroll + inner_height) {
    menu->scroll = (menu->cursor + 1) * menu->line_height - inner_height;
  }
  if (n <= menu->ViewHeight() / rows && menu->scroll >= menu->line_height) menu->scroll = 0;
  if (menu->cursor != old) {
    menu->Notify(14, menu->cursor);
    if (!CMenu::IsListed(menu)) return 1;
  }
  if ((menu->flags & 0x3000) && CallbackMenuState().pressed_control == 0) {
    menu->flags |= CMenu::kWarpPending;
  }
  return 1;
}

void HoverMenus() {
  SCallbackMenuState& state = CallbackMenuState();
  if (state.menus.empty()) return;
  const POINT p = MenuMousePosition();
  CMenu* current = state.current;
  CMenu* hit = nullptr;
  bool on_control = false;
  // The current menu is tested first and wins where menus overlap. Otherwise the oldest menu hit
  // is taken, leaving out inactive and suspended ones and those on a lower input layer.
  if (current != nullptr &&
      (Inside(current->outer_rect, p) || ControlUnder(current, p) != 0)) {
    hit = current;
    on_control = !Inside(current->outer_rect, p);
  } else {
    const int layer = current ? current->input_layer : 0;
    for (CMenu* menu : state.menus) {
      if (menu->input_layer < layer || (menu->flags & 0x8002)) continue;
      if (Inside(menu->outer_rect, p)) {
        hit = menu;
        break;
      }
      if (ControlUnder(menu, p) != 0) {
        hit = menu;
        on_control = true;
        break;
      }
    }
  }
  if (hit != nullptr && hit->callback != nullptr) {
    hit->Notify(on_control ? 4 : 3, PackPoint(p));
    if (!CMenu::IsListed(hit)) return;
    current = state.current;
    if (current != nullptr && !CMenu::IsListed(current)) return;
  }
  if (current == nullptr || hit == nullptr || (hit->flags & 0x8002) ||
      ((current->flags & CMenu::kModal) && current != hit) || hit->items.empty()) {
    return;
  }
  if (!Inside(hit->inner_rect, p)) return;
  const int rows = std::max(hit->line_height, 1);
  // With the inner top at 100, scroll 60 and rows of 30, a mouse at y 175 is on row 135 / 30 = 4.
  // Below the last row the cursor stays, but the menu can still become active.
  const int row = (p.y - hit->inner_rect.top + hit->scroll) / rows;
  const int before = hit->cursor;
  if (row >= 0 && row < hit->ItemCount()) {
    if (hit->GetItem(row)->flags & CMenuItem::kNotSelectable) return;
    hit->cursor = row;
  }
  // The old menu hears that it lost the cursor (-1) before the new one is activated and told its
  // row.
  if (hit != current) {
    current->Notify(14, -1);
    if (!CMenu::IsListed(hit)) return;
    CMenu::Activate(hit);
    if (!CMenu::IsListed(hit)) return;
    hit->Notify(14, hit->cursor);
    CMenu::ResetCursorBlink();
  } else if (hit->cursor != before) {
    hit->Notify(14, hit->cursor);
    CMenu::ResetCursorBlink();
  }
}

// Hovering runs on mouse movement and not in UpdateMenus, so a resting mouse does not pull the
// cursor back after a key press.
int MenuWindowHook(uint32_t message) {
  if (message == platform::win::WM_DESTROY) {
    menu2::ReleaseOldFrameTextures();
  } else if (message == platform::win::WM_MOUSEMOVE && !CMenu::List().empty()) {
    menu2::RequestCursorType(1);
    HoverMenus();
  }
  return 0;
}

namespace {

// Moves the cursor; when it stays, scrolls instead.
void MoveOrScroll(CMenu* m, int delta) {
  if (delta == 0 || !CMenu::IsListed(m)) return;
  const int before = m->cursor;
  MoveCursor(m, delta);
  if (!CMenu::IsListed(m)) return;
  if (m->cursor == before) {
    m->scroll = std::clamp(m->scroll + m->line_height * delta, 0, ScrollLimit(m));
  }
}

void UpdateTooltip(CMenu* m) {
  SCallbackMenuState& state = CallbackMenuState();
  if (!state.tooltip) {
    // The menus share one balloon. It is created once the delay has run down to 0 and the cursor
    // item has a tip; 0x8004 is kSuspended and kClosed.
    if (!menu2::BalloonsEnabled() || m->items.empty() || state.tooltip_delay != 0 ||
        m->cursor < 0 || m->cursor >= m->ItemCount() || (m->flags & 0x8004)) {
      return;
    }
    const CMenuItem* item = m->GetItem(m->cursor);
    if (item->tip_text == nullptr || m->inner_rect.right - m->inner_rect.left <= 0) return;
    const int x = (m->inner_rect.left + m->inner_rect.right) / 2;
    const int y = m->inner_rect.top + m->line_height * m->cursor - m->scroll;
    state.tooltip = CreateBalloon(x, y, item->tip_text, nullptr, 0);
  } else if (!menu2::BalloonsEnabled() || (m->flags & 0x8004)) {
    state.tooltip.reset();
  }
}

}  // namespace

void UpdateMenus(double dt) {
  SCallbackMenuState& state = CallbackMenuState();
  if (state.menus.empty()) return;
  state.cursor_time += dt;
  state.tooltip_delay = std::max(state.tooltip_delay - static_cast<int>(dt * 1000), 0);
  // Clearing kDrawn lets the next DrawAllMenus pick these menus again, so this comes before the
  // return for a missing current menu.
  for (CMenu* menu : state.menus) menu->flags &= ~CMenu::kDrawn;
  CMenu* m = state.current;
  if (m == nullptr) return;
  DIApplication* input = DIApplication::Instance();
  static const InputSnapshot kNoInput{};
  const InputSnapshot& in = input ? input->snapshot() : kNoInput;

  // Keys.
  int code = 0;
  bool from_keys = false;
  for (const KeyEntry& entry : kKeyTable) {
    const bool now = Down(in.keys[entry.key]);
    if (!now || (entry.one_shot && Down(in.previous_keys[entry.key]))) continue;
    code = entry.code;
    from_keys = true;
    break;
  }
  // Pads.
  if (input != nullptr && (input->has_pad_device() || input->xinput() != nullptr)) {
    // With axis_max 1000 the threshold is 900: a stick below 450 counts as centred and one beyond
    // 900 as a direction. Of two deflected axes the larger wins, so a diagonal gives one
    // direction.
    const int threshold = in.axis_max * 9 / 10;
    int sx = in.pad.stick_x, sy = in.pad.stick_y;
    if (std::abs(sx) < threshold / 2) sx = 0;
    if (std::abs(sy) < threshold / 2) sy = 0;
    if (sx != 0 && sy != 0) {
      if (std::abs(sx) >= std::abs(sy)) {
        sy = 0;
      } else {
        sx = 0;
      }
    }
    const auto pressed = [&](int b) {
      return Down(in.pad.joystick.buttons[b]) && !Down(in.previous_pad.joystick.buttons[b]);
    };
    int pad_code = 0;
    if (code == 0) {
      if (sx < -threshold) pad_code = kLeft;
      if (sx > threshold) pad_code = kRight;
    }
    if (sy < -threshold) pad_code = kUp;
    if (sy > threshold) pad_code = kDown;
    if (pressed(0) || pressed(3)) pad_code = kPadDecide;
    if (pressed(1) || pressed(2)) pad_code = kCancel;
    if (pressed(4) || pressed(6)) pad_code = kPageUp;
    if (pressed(5) || pressed(7)) pad_code = kPageDown;
    if (pad_code != 0) {
      code = pad_code;
      from_keys = true;
    }
  }
  // Vertical moves from keys or pad ask for the mouse to follow once. Arrow codes made by mouse
  // presses are set further down and do not get here.
  if (code == kUp || code == kDown || (from_keys && (code == kPageUp || code == kPageDown))) {
    m->flags |= CMenu::kMovePointerOnce;
  }

  // The latch: nothing happens until a frame without navigation input.
  if (code != 0 && state.input_latch) return;
  if (code == 0) state.input_latch = 0;
  int cursor_type = code != 0 ? 0 : 1;

  const POINT mouse = MenuMousePosition();
  const int threshold = in.half_wheel_delta;
  const int rebound = in.half_wheel_delta_less_one;
  if (menu2::WheelEnabled() && threshold > 0) {
    if (m->flags & 0x8006) {
      m->wheel_accumulator = rebound;
    } else {
      m->wheel_accumulator += in.mouse.wheel;
    }
  }

  const int control = ControlUnder(m, mouse);
  RECT row{};
  const bool on_row = GetItemRect(m, &row, -1) && Inside(row, mouse);
  if (control != 0 || on_row) cursor_type = 2;

  bool from_mouse = false;
  const bool left_now = Down(in.mouse.buttons[0]);
  const bool left_before = Down(in.previous_mouse.buttons[0]);
  bool handle_held = left_now && left_before;
  if (left_now && !left_before && !m->items.empty()) {
    // The distance from the thumb's top to the mouse is kept, so the thumb does not jump when a
    // drag begins.
    state.drag_offset = mouse.y - m->thumb_rect.top;
    state.pressed_control = control;
    const CMenuItem* item = m->cursor >= 0 && m->cursor < m->ItemCount() ? m->GetItem(m->cursor) : nullptr;
    // A press that is not on a decidable cursor row, scroll controls included, is reported to an
    // inactive or modal menu as code 1 with -1. A non-zero answer ends this update.
    if (!on_row || item == nullptr ||
        (item->flags & (CMenuItem::kNotSelectable | CMenuItem::kCannotDecide))) {
      if ((m->flags & (CMenu::kInactive | CMenu::kModal)) && !(m->flags & CMenu::kSuspended)) {
        if (m->Notify(1, -1) != 0) return;
        if (!CMenu::IsListed(m)) return;
      }
      handle_held = true;
    } else {
      code = kDecide;
    }
  }
  if (handle_held) {
    // Sliding off the pressed control lets go of it, and returning does not grab it again without
    // a new press.
    if (control != state.pressed_control) state.pressed_control = 0;
    if (state.pressed_control == 1) {
      code = kUp;
      from_mouse = true;
    } else if (state.pressed_control == 2) {
      code = kDown;
      from_mouse = true;
    }
  } else if (!left_now) {
    state.pressed_control = 0;
  }
  if (Down(in.mouse.buttons[1]) && !Down(in.previous_mouse.buttons[1])) code = kCancel;

  int move_rows = 0;
  // Taking 60 for threshold, 59 for rebound and 120 for wheel_delta: a notch of -120 from 59 gives
  // -61, which is past 60, and (61 + 60) / 120 is one row. Resetting to 59 makes the next notch
  // the same way count as one row again. A positive total scrolls up.
  if (threshold > 0 && std::abs(m->wheel_accumulator) > threshold) {
    const int step = std::max(in.wheel_delta, 1);
    int rows = std::max((std::abs(m->wheel_accumulator) + threshold) / step, 1);
    const bool positive = m->wheel_accumulator > 0;
    if (positive) rows = -rows;
    if (m->Notify(13, rows) == 0 && CMenu::IsListed(m)) {
      m->scroll += m->line_height * rows;
      m->flags |= CMenu::kMovePointerOnce;
      move_rows = rows;
    }
    if (!CMenu::IsListed(m)) return;
    m->wheel_accumulator = positive ? -rebound : rebound;
  }

  m->scroll = std::clamp(m->scroll, 0, ScrollLimit(m));

  if (state.pressed_control == 3 && left_now) {
    const int thumb_height = m->thumb_rect.bottom - m->thumb_rect.top;
    const int track = (m->outer_rect.bottom - m->outer_rect.top) - thumb_height;
    const int p = std::clamp(mouse.y - m->outer_rect.top - state.drag_offset, 0, std::max(track, 0));
    const int rows = std::max(m->line_height, 1);
    // A track of 300, p = 150 and a limit of 600 give scroll 300. Without kFreeScroll the result
    // is then rounded to the nearest row, so 310 becomes 300 with 30-pixel rows.
    m->scroll = static_cast<int>(static_cast<int64_t>(p) * ScrollLimit(m) / std::max(track, 1));
    if (!(m->flags & CMenu::kFreeScroll)) {
      m->scroll = static_cast<int>(static_cast<double>(m->scroll) / rows + 0.5) * m->line_height;
    }
    // The cursor moves just far enough to stay in the dragged view. Setting code to 0 below lets
    // this move reach the final else branch.
    int target = m->cursor;
    while (target * m->line_height < m->scroll && target < m->ItemCount() - 1) ++target;
    while (target > 0 && (target + 1) * m->line_height > m->scroll + m->ViewHeight()) --target;
    move_rows = target - m->cursor;
    code = 0;
  }

  // The first press acts at once and starts the longer delay. When the timer runs out, intervals
  // are added until it is positive again, so one long frame gives a single step. The 0.05 fallback
  // keeps that loop from running forever on a zero interval. Decide does not repeat.
  if (code != 0 && code == state.repeat_code) {
    if (IsDecide(code)) {
      code = 0;
    } else {
      state.repeat_timer -= dt;
      if (state.repeat_timer > 0) {
        code = 0;
      } else {
        const double interval = in.repeat_interval > 0 ? in.repeat_interval : 0.05;
        while (state.repeat_timer <= 0) state.repeat_timer += interval;
      }
    }
  } else {
    state.repeat_code = code;
    state.repeat_timer = in.repeat_delay;
  }

  state.key_code = code;
  menu2::RequestCursorType(cursor_type);
  if ((m->flags & 0x3000) && state.pressed_control == 0) {
    if (IsArrow(code)) m->flags |= CMenu::kWarpPending;
  } else if (code != 0) {
    menu2::SetGlideTarget(-1, -1);
    menu2::RestartGlide();
  }

  const int rows = std::max(m->line_height, 1);
  const int inner_height = m->inner_rect.bottom - m->inner_rect.top;
  int delta = 0;
  if (IsCancel(code)) {
    if (!(m->flags & CMenu::kSuspended)) m->Notify(2, m->cursor);
  } else if (IsDecide(code)) {
    if (!m->items.empty() && m->cursor >= 0 && m->cursor < m->ItemCount()) {
      const CMenuItem* item = m->GetItem(m->cursor);
      if (!(item->flags & (CMenuItem::kNotSelectable | CMenuItem::kCannotDecide)) &&
          !(m->flags & CMenu::kSuspended)) {
        m->Notify(1, m->cursor);
      }
    }
  } else if (code == kPageUp || code == kPageDown) {
    // A zero answer lets the default move happen. The page size uses values read before the
    // callback, so the menu is not touched here after it.
    if (m->Notify(code == kPageUp ? 5 : 6, m->cursor) == 0) {
      delta = (code == kPageUp ? -1 : 1) * (inner_height / rows);
    }
  } else if (code == kLeft || code == kRight) {
    m->Notify(code == kLeft ? 7 : 8, m->cursor);
  } else if (code == kUp) {
    if (!(from_mouse && m->Notify(11, m->cursor) != 0) && CMenu::IsListed(m) &&
        m->Notify(9, m->cursor) == 0) {
      // With kPageByView the target is the row just above the view: scroll 300, rows of 30 and
      // cursor 12 give 10 - 12 - 1 = -3, so row 9. For down, a view of 300 gives 10 + 10 - 12 = 8,
      // so row 20, the first one below.
      delta = (m->flags & CMenu::kPageByView) ? m->scroll / rows - m->cursor - 1 : -1;
    }
  } else if (code == kDown) {
    if (!(from_mouse && m->Notify(12, m->cursor) != 0) && CMenu::IsListed(m) &&
        m->Notify(10, m->cursor) == 0) {
      delta = (m->flags & CMenu::kPageByView)
                  ? m->scroll / rows + m->ViewHeight() / rows - m->cursor
                  : 1;
    }
  } else {
    delta = move_rows;
  }
  if (!CMenu::IsListed(m)) return;
  MoveOrScroll(m, delta);
  if (!CMenu::IsListed(m)) return;
  UpdateTooltip(m);
  // The code 17 callback finds the elapsed time in update_dt, as its argument carries the cursor;
  // a zero answer clears it.
  m->update_dt = dt;
  if (m->Notify(17, m->cursor) == 0 && CMenu::IsListed(m)) m->update_dt = 0;
}
