/*
 * Turns keyboard, pad, stick and wheel input into the mouse and key messages that the title
 * handles. BuildCursorCells copies the clickable items into cells and links each to its
 * neighbours; OnKey then answers an arrow key by moving the real pointer, or answers other keys
 * with a posted click. Separately, TitlePadInput takes one input reading per update, passes it
 * through ReadStickRepeat and posts the resulting messages to the main window. The repeat timers
 * and the input lock are globals that carry over from one update to the next.
 */
#include "script/title/title_cursor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "device/input/input_application.h"
#include "platform/win/cursor.h"
#include "platform/win/key_state.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"
#include "scene/links/scene_links.h"
#include "script/title/title_items.h"
#include "script/title/title_links.h"

namespace win = platform::win;

uint8_t TitleInputLock = 0;
StickRepeatState TitleStickRepeat;

namespace {

// Left and top belong to the rectangle, right and bottom do not, so a point on the shared edge of
// two touching cells is in one of them only.
bool InRect(const win::RECT& r, win::POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Whether (x, y) lies strictly in `direction` from (fx, fy).
bool LiesToward(int direction, int32_t x, int32_t y, int32_t fx, int32_t fy) {
  switch (direction) {
    case 0: return x < fx;
    case 1: return y < fy;
    case 2: return x > fx;
    default: return y > fy;
  }
}

// Widening to 64 bits before subtracting keeps far-apart coordinates from overflowing. Offsets of
// 3 and 4 give 25; no root is needed to compare distances.
int64_t SquaredDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const int64_t dx = static_cast<int64_t>(ax) - bx;
  const int64_t dy = static_cast<int64_t>(ay) - by;
  return dx * dx + dy * dy;
}

double Distance(double ax, double ay, double bx, double by) { return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }

HWND MainWindow() {
  const auto& shell = velkor::scene_links::shell();
  return shell.main_window ? shell.main_window() : nullptr;
}

// The lparam is 0, so a button message posted here carries no pointer position.
void Post(uint32_t message, uintptr_t wparam) { win::PostMessage(MainWindow(), message, wparam, 0); }

// Without an input object the keys, buttons, stick and wheel keep their zero defaults, so nothing
// reads as pressed. The wheel option, fast key and Ctrl come from elsewhere and are filled in
// either way.
TitleInputState ReadFromInputObject() {
  TitleInputState state;
  DIApplication* input = DIApplication::Instance();
  if (input) {
    const InputSnapshot& s = input->snapshot();
    for (int i = 0; i < 256; ++i) {
      state.keys[i] = s.keys[static_cast<size_t>(i)];
      state.previous_keys[i] = s.previous_keys[static_cast<size_t>(i)];
    }
    for (int i = 0; i < 5; ++i) {
      state.mouse[i] = s.mouse.buttons[static_cast<size_t>(i)];
      state.previous_mouse[i] = s.previous_mouse.buttons[static_cast<size_t>(i)];
    }
    for (int i = 0; i < 8; ++i) {
      state.pad[i] = s.pad.joystick.buttons[static_cast<size_t>(i)];
      state.previous_pad[i] = s.previous_pad.joystick.buttons[static_cast<size_t>(i)];
    }
    state.pad_connected = input->has_pad_device() || input->xinput() != nullptr;
    state.stick_x = s.pad.stick_x;
    state.stick_y = s.pad.stick_y;
    state.axis_max = s.axis_max;
    state.wheel = s.mouse.wheel;
    state.wheel_notch = s.wheel_delta;
    state.repeat_delay = s.repeat_delay;
    state.repeat_interval = s.repeat_interval;
  }
  const title_links_t& links = TitleLinks();
  state.wheel_enabled = links.wheel_enabled();
  state.fast_key = links.fast_forward_key();
  // The high bit means the key is down at this moment, whatever the message queue has delivered so
  // far.
  state.ctrl_held = (win::GetAsyncKeyState(win::VK_CONTROL) & 0x8000) != 0;
  return state;
}

TitleInputState (*inputReader)() = ReadFromInputObject;

// A button or key byte counts as down when its top bit is set; the other bits are ignored.
bool Down(uint8_t value) { return (value & 0x80) != 0; }
// True only in the update where the state changes from up to down, so holding a key does not fire
// again.
bool Pushed(uint8_t now, uint8_t before) { return Down(now) && !Down(before); }
bool Released(uint8_t now, uint8_t before) { return !Down(now) && Down(before); }

}  // namespace

void CCursor::AddCell(const win::RECT& rect, int32_t own_key) {
  CursorCell cell;
  cell.rect = rect;
  cell.cx = (rect.left + rect.right) / 2;
  cell.cy = (rect.top + rect.bottom) / 2;
  cell.own_key = own_key;
  // Four slots in the order left, up, right, down. They hold kCursorUnset until LinkNeighbours
  // runs, and GetCellRect answers null for that value.
  cell.neighbours.assign(4, kCursorUnset);
  cells.push_back(cell);
}

const win::RECT* CCursor::GetCellRect(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= cells.size()) return nullptr;
  return &cells[static_cast<size_t>(index)].rect;
}

int32_t CCursor::FindNeighbour(int32_t index, int direction) const {
  const CursorCell& from = cells[static_cast<size_t>(index)];
  int32_t best = kCursorUnset;
  int64_t best_distance = 0;
  for (size_t p = 0; p < cells.size(); ++p) {
    if (static_cast<int32_t>(p) == index) continue;
    const CursorCell& cell = cells[p];
    // For left and right the vertical spans must meet, for up and down the horizontal ones.
    // Touching counts: a cell with top 140 meets one with bottom 140.
    const bool meets = (direction == 0 || direction == 2)
                           ? !(cell.rect.bottom < from.rect.top) && !(from.rect.bottom < cell.rect.top)
                           : !(cell.rect.right < from.rect.left) && !(from.rect.right < cell.rect.left);
    if (!meets || !LiesToward(direction, cell.cx, cell.cy, from.cx, from.cy)) continue;
    const int64_t distance = SquaredDistance(cell.cx, cell.cy, from.cx, from.cy);
    // The strict comparison keeps the earlier cell when two are equally far.
    if (best == kCursorUnset || distance < best_distance) {
      best = static_cast<int32_t>(p);
      best_distance = distance;
    }
  }
  return best;
}

// Drops the demand that the spans meet, so diagonal cells qualify too. LinkNeighbours asks this
// only after FindNeighbour has found nothing.
int32_t CCursor::FindNeighbourAny(int32_t index, int direction) const {
  const CursorCell& from = cells[static_cast<size_t>(index)];
  int32_t best = kCursorUnset;
  double best_distance = 0.0;
  for (size_t p = 0; p < cells.size(); ++p) {
    if (static_cast<int32_t>(p) == index) continue;
    const CursorCell& cell = cells[p];
    if (!LiesToward(direction, cell.cx, cell.cy, from.cx, from.cy)) continue;
    const double distance = Distance(cell.cx, cell.cy, from.cx, from.cy);
    if (best == kCursorUnset || distance < best_distance) {
      best = static_cast<int32_t>(p);
      best_distance = distance;
    }
  }
  return best;
}

void CCursor::LinkNeighbours() {
  for (size_t i = 0; i < cells.size(); ++i) {
    for (int d = 0; d < 4; ++d) {
      int32_t n = FindNeighbour(static_cast<int32_t>(i), d);
      if (n == kCursorUnset) n = FindNeighbourAny(static_cast<int32_t>(i), d);
      // With nothing on that side the cell links to itself, so the arrow leaves the pointer on the
      // same cell instead of wrapping around.
      if (n == kCursorUnset) n = static_cast<int32_t>(i);
      cells[i].neighbours[static_cast<size_t>(d)] = n;
    }
  }
}

bool CCursor::OnKey(HWND window, win::POINT point, uint32_t key) {
  if (cells.empty()) return false;
  // An own_key of 0 means the cell has none, so key 0 must not reach this comparison or it would
  // match the first such cell.
  if (key != 0) {
    for (const CursorCell& cell : cells) {
      if (cell.own_key != static_cast<int32_t>(key)) continue;
      // The move is posted before the click, so the title handles the new position first.
      MoveMouseToCell(window, cell.rect);
      win::PostMessage(window, win::WM_LBUTTONDOWN, 0, 0);
      win::PostMessage(window, win::WM_LBUTTONUP, 0, 0);
      return true;
    }
  }
  // The order of keys carries the meaning: positions 0 to 3 are the directions, 4 is a left click
  // and 5 a right click. Key 39 sits at position 2, which is right.
  size_t position = keys.size();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) {
      position = i;
      break;
    }
  }
  if (position == keys.size()) return false;
  if (position == 4) {
    win::PostMessage(window, win::WM_LBUTTONDOWN, 0, 0);
    win::PostMessage(window, win::WM_LBUTTONUP, 0, 0);
    return true;
  }
  if (position == 5) {
    win::PostMessage(window, win::WM_RBUTTONDOWN, 0, 0);
    win::PostMessage(window, win::WM_RBUTTONUP, 0, 0);
    return true;
  }
  const int direction = static_cast<int>(position);
  int32_t target = -1;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (InRect(cells[i].rect, point)) {
      target = cells[i].neighbours[static_cast<size_t>(direction)];
      break;
    }
  }
  // The pointer is in no cell, so search from the pointer itself for the nearest centre in the
  // wanted direction.
  if (target < 0) {
    int64_t best = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (!LiesToward(direction, cells[i].cx, cells[i].cy, point.x, point.y)) continue;
      const int64_t distance = SquaredDistance(cells[i].cx, cells[i].cy, point.x, point.y);
      if (target < 0 || distance < best) {
        target = static_cast<int32_t>(i);
        best = distance;
      }
    }
  }
  // Nothing lies that way either, so take the nearest centre on any side. As cells is not empty,
  // this finds one.
  if (target < 0) {
    double best = 0.0;
    for (size_t i = 0; i < cells.size(); ++i) {
      const double distance = Distance(cells[i].cx, cells[i].cy, point.x, point.y);
      if (target < 0 || distance < best) {
        target = static_cast<int32_t>(i);
        best = distance;
      }
    }
  }
  const win::RECT* rect = GetCellRect(target);
  if (!rect) return false;
  MoveMouseToCell(window, *rect);
  return true;
}

bool BuildCursorCells() {
  if (!TitleItemsState) return false;
  CCursor& cursor = TitleItemsState->cursor;
  cursor.Clear();
  for (const auto& item : TitleItemsState->items) {
    // Skipped items get no cell, so a cell's index can differ from its item's index in the list.
    if (item->left_result == -1) continue;
    // 33 and 34 are the codes of VK_PRIOR and VK_NEXT, which TitlePadInput also posts, so those
    // keys press these two items directly.
    const int32_t own_key = item->left_result == 1001 ? 33 : item->left_result == 1002 ? 34 : 0;
    cursor.AddCell(item->rect, own_key);
  }
  if (cursor.cells.empty()) return false;
  cursor.LinkNeighbours();
  return true;
}

void MoveMouseToCell(HWND window, const win::RECT& rect) {
  // The bottom edge is outside the cell for InRect, hence the 1. A rect from (100, 50) to (200,
  // 80) gives (150, 79), which the next arrow key finds inside this cell.
  win::POINT point{(rect.left + rect.right) / 2, rect.bottom - 1};
  win::ClientToScreen(window, &point);
  win::SetCursorPos(point.x, point.y);
  TitleLinks().cancel_cursor_glide();
  // Read the pointer back, because the system may have held it within the screen; the posted move
  // then reports where it really is.
  win::POINT now{};
  win::GetCursorPos(&now);
  win::ScreenToClient(window, &now);
  win::PostMessage(window, win::WM_MOUSEMOVE, GetMouseKeyFlags(),
                   win::MAKELPARAM(static_cast<uint16_t>(now.x), static_cast<uint16_t>(now.y)));
}

TitleInputState ReadTitleInputState() { return inputReader(); }

void SetTitleInputReader(TitleInputState (*reader)()) { inputReader = reader ? reader : ReadFromInputObject; }

void ReadStickRepeat(const TitleInputState& in, double dt, int* x_out, int* y_out) {
  StickRepeatState& s = TitleStickRepeat;
  // The stick counts from nine tenths of its range: 900 for an axis_max of 1000. The floor of 1
  // matters when axis_max is 0, where a threshold of 0 would take a centred stick as pushed.
  const int32_t t = std::max<int32_t>(1, static_cast<int32_t>(static_cast<int64_t>(in.axis_max) * 9 / 10));
  int x = 0;
  int y = 0;
  // The exact test works because the countdown below is clamped to 0.0. While the timer runs, this
  // axis reports nothing.
  if (s.timer_x == 0.0) {
    if (!in.pad_connected || std::abs(in.stick_x) < t) {
      s.first_x = true;
    } else {
      x = in.stick_x >= t ? 1 : -1;
      // The first step of a push is followed by the long delay, later ones by the short interval.
      // With 0.5 and 0.05, steps come at about 0, 0.5, 0.55 and 0.6 seconds.
      s.timer_x = s.first_x ? in.repeat_delay : in.repeat_interval;
      s.first_x = false;
    }
  }
  if (s.timer_x > 0.0) s.timer_x = std::max(0.0, s.timer_x - dt);

  const bool wheel = in.wheel_enabled && in.wheel_notch != 0;
  bool wheel_turned = false;
  if (s.timer_y == 0.0) {
    // The wheel goes before the stick, and a positive turn means up.
    if (wheel && in.wheel > 0) {
      y = -1;
    } else if (wheel && in.wheel < 0) {
      y = 1;
    } else if (in.pad_connected && in.stick_y <= -t) {
      y = -1;
    } else if (in.pad_connected && in.stick_y >= t) {
      y = 1;
    }
    if (y != 0) {
      s.timer_y = s.first_y ? in.repeat_delay : in.repeat_interval;
      s.first_y = false;
    } else {
      s.timer_y = 0.0;
      s.first_y = true;
    }
    // A wheel turn is no held push: clearing the timer lets a turn in the next update count at
    // once.
    if (wheel && in.wheel != 0) {
      s.first_y = true;
      s.timer_y = 0.0;
      wheel_turned = true;
    }
  }
  if (!wheel_turned && s.timer_y > 0.0) s.timer_y = std::max(0.0, s.timer_y - dt);

  // Only one direction leaves per call. The axis with the larger stick deflection wins, and a tie
  // keeps x.
  if (x != 0 && y != 0) {
    if (std::abs(in.stick_x) < std::abs(in.stick_y)) {
      x = 0;
    } else {
      y = 0;
    }
  }
  *x_out = x;
  *y_out = y;
}

double TitlePadInput(double dt) {
  const TitleInputState in = ReadTitleInputState();
  // The lock lasts until every input listed here is up, so a press that was held when it was set
  // cannot act afterwards.
  if (TitleInputLock) {
    if (TitleItemsState) {
      TitleItemsState->left_latch = 0;
      TitleItemsState->right_latch = 0;
    }
    bool held = Down(in.keys[0xC3]) || Down(in.keys[win::VK_BACK]) || Down(in.keys[win::VK_SPACE]) ||
                Down(in.mouse[0]) || Down(in.mouse[1]) || Down(in.mouse[3]) || Down(in.mouse[4]);
    for (int i = 0; i < 8; ++i) held = held || Down(in.pad[i]);
    if (!held) TitleInputLock = 0;
  }
  // The range test must come first, since 256 and above mean no key and would index past the
  // array.
  const bool fast_key = in.fast_key < 256 && Pushed(in.keys[in.fast_key], in.previous_keys[in.fast_key]);
  const double step = (in.ctrl_held || fast_key || Down(in.pad[2])) ? dt * 10.0 : dt;

  int x = 0;
  int y = 0;
  // The stick gets the scaled step, so its repeat also runs ten times as fast: a dt of 0.016
  // counts as 0.16.
  ReadStickRepeat(in, step, &x, &y);
  if (x < 0) Post(win::WM_KEYDOWN, win::VK_LEFT);
  if (x > 0) Post(win::WM_KEYDOWN, win::VK_RIGHT);
  if (y < 0) Post(win::WM_KEYDOWN, win::VK_UP);
  if (y > 0) Post(win::WM_KEYDOWN, win::VK_DOWN);

  const auto pad = [&](int i) { return Pushed(in.pad[i], in.previous_pad[i]); };
  const auto key = [&](int k) { return Pushed(in.keys[k], in.previous_keys[k]); };
  const auto mouse = [&](int i) { return Pushed(in.mouse[i], in.previous_mouse[i]); };
  if (mouse(0)) Post(win::WM_LBUTTONDOWN, 0);
  if (Released(in.mouse[0], in.previous_mouse[0])) Post(win::WM_LBUTTONUP, 0);
  if (mouse(1)) Post(win::WM_RBUTTONDOWN, kTitleBridgeButton);
  if (Released(in.mouse[1], in.previous_mouse[1])) Post(win::WM_RBUTTONUP, kTitleBridgeButton);
  if (pad(0) || pad(3) || key(0xC3)) Post(win::WM_KEYDOWN, win::VK_RETURN);
  if (pad(1) || pad(2) || key(win::VK_BACK) || key(win::VK_SPACE)) Post(win::WM_KEYDOWN, win::VK_ESCAPE);
  if (mouse(3) || pad(4) || pad(6)) Post(win::WM_KEYDOWN, win::VK_PRIOR);
  if (mouse(4) || pad(5) || pad(7)) Post(win::WM_KEYDOWN, win::VK_NEXT);
  return step;
}
