/*
 * Drives the message window's button bar from measuring its sprites to carrying out a press.
 * UpdateButtonBarInput handles keys and pad first and the pointer second; both paths find the
 * button under the pointer by its rectangle and end in PressButton. Looks, enables, the pending
 * press and the slide position are shared through g_ButtonBar. The bar's side, hot zone and slide
 * distance derive from rectangles that are measured once and cached, so ClearButtonBarCaches must
 * run before a changed layout can be measured.
 */
#include "script/message_window/button_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "device/input/input_application.h"
#include "device/sprite/sprite.h"
#include "scene/process/process_stack.h"
#include "script/message/bound_keys.h"
#include "script/message/message_log.h"
#include "script/message/text_runs.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/screen_metrics.h"
#include "script/message_window/window_planes.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"

ButtonBar g_ButtonBar;
ButtonBarHooks g_ButtonBarHooks;

namespace {

// Indexed by ButtonIndex, so the order must match that enum. SetButtonAnimation joins a name and a
// look word into the animation's name.
constexpr const char* kButtonNames[kButtonCount] = {"SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"};
// Indexed by ButtonLook. Pressed and latched share one word, so a latched button looks the same as
// one being held down.
constexpr const char* kLookWords[4] = {"ENABLE", "OVER", "DOWN", "DOWN"};

const message_window_links_t& L() { return MessageWindowLinks(); }

bool SkipKeyHeld() { return g_ButtonBarHooks.skip_key_held && g_ButtonBarHooks.skip_key_held(); }
bool ChoiceListed() { return g_ButtonBarHooks.choice_listed && g_ButtonBarHooks.choice_listed(); }

bool Normal() {
  return IsTopProcess("Script") && L().toplevel_menu_count() == 0 && !L().save_load_menu_open();
}
// SKIP, AUTO, LOG and the skip to the next choice need this stricter test, while the menu, save
// and load buttons ask for Normal alone and stay usable while the scenario is frozen.
bool Free() { return Normal() && !g_ScenarioModes.frozen; }

double Scale() { return g_MessageArea.scale; }

// Every button gets the same origin, the left bottom corner of the message area plus the slide
// offset; what sets the buttons apart lies in their animations.
void PlaceButton(int index, float dx, float dy) {
  ISprite* sprite = g_ButtonBar.sprite[index].get();
  if (!sprite) return;
  sprite->x = static_cast<float>(g_MessageArea.left) + dx;
  sprite->y = static_cast<float>(g_MessageArea.bottom) + dy;
}

BarPoint Centre(const BarRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The caller's pointer takes the target whichever way the move was made, so later tests in the
// same frame already use the new place.
void ApplyPointer(BarPoint target, BarPoint* pointer) {
  if (L().pad_cursor_mode()) {
    L().move_virtual_pointer(target.x, target.y);
  } else if (!L().warp_pointer(target.x, target.y)) {
    // Warps are refused (Wayland): the virtual pointer takes the point.
    L().move_virtual_pointer(target.x, target.y);
  } else {
    L().reset_virtual_pointer();
  }
  *pointer = target;
}

// The nearest button centre to `from` along the bar, before (-1) or after (+1) `current`,
// wrapping; with no current button the nearest one of all.
int NeighbourButton(int current, int direction, BarPoint from) {
  const bool vertical = GetBarSide() == kSideLeft || GetBarSide() == kSideRight;
  auto axis = [vertical](BarPoint p) { return vertical ? p.y : p.x; };
  int best = -1;
  long best_distance = 0;
  int far_end = -1;
  long far_value = 0;
  // Distances run from the pointer, not from the centre of the current button.
  const int here = axis(from);
  for (int i = 0; i < kButtonCount; ++i) {
    BarRect r;
    // Disabled buttons are candidates too; a button that cannot be measured is passed over.
    if (i == current || !GetButtonRect(i, &r, true)) continue;
    const int v = axis(Centre(r));
    if (current == kNoButton) {
      // With no current button the distance is the sum of both axes, so a pointer far above the
      // bar still finds the button closest to it.
      const long d = std::labs(static_cast<long>(v - here)) + std::labs(static_cast<long>((vertical ? Centre(r).x : Centre(r).y) - (vertical ? from.x : from.y)));
      if (best < 0 || d < best_distance) best = i, best_distance = d;
      continue;
    }
    // Multiplying by the direction makes the wanted side positive. With centres at 100, 200 and
    // 300 and the pointer at 200, moving right gives 100 for the last button and -100 for the
    // first, so the last one wins.
    const long d = static_cast<long>(v - here) * direction;
    if (d > 0 && (best < 0 || d < best_distance)) best = i, best_distance = d;
    // Used when nothing lies ahead. Moving right from 300, the centres 100 and 200 give -100 and
    // -200; the larger value belongs to 100, so the move wraps to the first button.
    const long wrap = -static_cast<long>(v) * direction;  // the far end in the other direction
    if (far_end < 0 || wrap > far_value) far_end = i, far_value = wrap;
  }
  if (best >= 0) return best;
  return far_end;
}

// When the pointer is on no button, the fallback keeps its x and takes a height 24 scaled units
// above the bottom of the message area.
BarPoint OffBarPoint(BarPoint pointer) {
  BarPoint moved = pointer;
  if (MovePointerOffBar(&moved)) return moved;
  return {pointer.x, g_MessageArea.bottom - static_cast<int>(24 * Scale())};
}

}  // namespace

void ClearButtonBarCaches() {
  // A default BarRect has INT_MAX as its left edge and so reads as not measured, unlike an
  // all-zero one, which counts as measured but empty.
  for (BarRect& r : g_ButtonBar.rect) r = BarRect{};
  g_ButtonBar.bar_rect = BarRect{};
  g_ButtonBar.side = kSideUndetermined;
  g_ButtonBar.zone = BarRect{};
}

void DropButtonSprites() {
  for (SpriteHandle& sprite : g_ButtonBar.sprite) sprite.reset();
}

void CreateButtonSprites(const char* name) {
  const double scale = Scale();
  for (int i = 0; i < kButtonCount; ++i) {
    g_ButtonBar.sprite[i].reset(ISprite::Create(name, 1));
    ISprite* sprite = g_ButtonBar.sprite[i].get();
    if (!sprite) continue;
    sprite->scaleX = sprite->scaleY = static_cast<float>(scale);
    sprite->textureFilter = scale == 1.0 ? 1 : 2;
    sprite->ownerDriven = true;
    PlaceButton(i, 0, 0);
    const int state = g_ButtonBar.state[i];
    // SetButtonState ignores a state that is already set. The impossible value -1 makes it accept
    // the kept state and give the new sprite its animation.
    g_ButtonBar.state[i] = -1;
    SetButtonState(state, i);
  }
}

// An enabled SAVE button in the over state plays "SAVE_OVER"; a disabled one plays "SAVE_DISABLE"
// whatever its state. The state itself is kept, so enabling the button again brings back the
// matching look.
void SetButtonAnimation(int index) {
  ISprite* sprite = g_ButtonBar.sprite[index].get();
  if (!sprite) return;
  char name[32];
  const int state = std::clamp(g_ButtonBar.state[index], 0, 3);
  std::snprintf(name, sizeof name, "%s_%s", kButtonNames[index],
                g_ButtonBar.enabled[index] ? kLookWords[state] : "DISABLE");
  sprite->SetAnimation(name, 0x18, 0.0);
}

// Returns true only when the state changed. Hover handling calls this every frame, and the early
// return stops the animation and the sound from starting again each time.
bool SetButtonState(int state, int index) {
  if (index < 0 || index > 7 || state < 0 || state > 3 || g_ButtonBar.state[index] == state) return false;
  g_ButtonBar.state[index] = state;
  SetButtonAnimation(index);
  // UpdateButtonHover sets a hovered AUTO button to over and then back to latched in every frame
  // of auto mode, so without this exception the sound would repeat each frame. A held skip key
  // does the same to SKIP and silences all the buttons.
  if (state == kButtonOver && g_ButtonBar.enabled[index] && !SkipKeyHeld() &&
      !(index == kAutoButton && g_SystemFlags[kMsgAutoMode] != 0)) {
    L().play_effect("se004");
  }
  return true;
}

// On failure with keep_cache set, *rect is left untouched, so callers must check the result before
// reading it. Without keep_cache it is zeroed.
bool GetButtonRect(int index, BarRect* rect, bool keep_cache) {
  if (index < 0 || index >= kButtonCount) return false;
  BarRect& cached = g_ButtonBar.rect[index];
  if (cached.Measured()) {
    *rect = cached;
    return true;
  }
  BarRect measured{0, 0, 0, 0};
  if (ISprite* sprite = g_ButtonBar.sprite[index].get()) {
    platform::win::RECT bounds = sprite->GetBounds();
    // Bounds that are still empty get one draw with the alpha byte cleared, which shows nothing,
    // and are then read again. The colour is put back before the second reading.
    if ((bounds.right <= bounds.left || bounds.bottom <= bounds.top) && sprite->data) {
      const uint32_t colour = sprite->colour;
      sprite->colour &= 0x00FFFFFF;
      sprite->Draw(true);
      sprite->colour = colour;
      bounds = sprite->GetBounds();
    }
    measured = {bounds.left, bounds.top, bounds.right, bounds.bottom};
  }
  // An empty measurement is not cached, so the next call tries again.
  if (!measured.Empty()) {
    cached = measured;
    *rect = measured;
    return true;
  }
  if (!keep_cache) {
    *rect = BarRect{0, 0, 0, 0};
    cached = BarRect{};
  }
  return false;
}

// Joins the rectangles of the buttons that can be measured; the rest are left out.
BarRect GetBarRect() {
  if (g_ButtonBar.bar_rect.Measured()) return g_ButtonBar.bar_rect;
  BarRect all{0, 0, 0, 0};
  bool any = false;
  for (int i = 0; i < kButtonCount; ++i) {
    BarRect r;
    if (!GetButtonRect(i, &r, true)) continue;
    if (!any) {
      all = r;
      any = true;
    } else {
      all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
             std::max(all.bottom, r.bottom)};
    }
  }
  // The result is stored even when no button could be measured. A zero rectangle counts as
  // measured, so it stays until ClearButtonBarCaches; ask for it only once the sprites can give
  // their bounds.
  g_ButtonBar.bar_rect = any ? all : BarRect{0, 0, 0, 0};
  return g_ButtonBar.bar_rect;
}

// The shape picks the axis: a bar 40 wide and 300 high is vertical, and on a screen 1280 wide it
// is on the right when its centre is at 640 or more. A square bar is treated as horizontal.
int GetBarSide() {
  if (g_ButtonBar.side != kSideUndetermined) return g_ButtonBar.side;
  const BarRect bar = GetBarRect();
  const int w = bar.right - bar.left;
  const int h = bar.bottom - bar.top;
  // An undetermined side is returned without being stored, so a later call decides afresh.
  if (w < 1 && h < 1) return kSideUndetermined;
  int side;
  if (w < h) {
    side = (bar.left + bar.right) / 2 >= ScreenMetrics().width / 2 ? kSideRight : kSideLeft;
  } else {
    side = (bar.top + bar.bottom) / 2 <= g_ButtonBar.side_reference_y ? kSideBottom : kSideTop;
  }
  g_ButtonBar.side = side;
  return side;
}

// Shifts the sprites by the hidden share of the bar's thickness. With shown at 0.25, a bottom bar
// 40 high moves down by 0.75 * 40 = 30. The offset is taken from the home position, so repeated
// calls do not add up, and the cached rectangles do not follow it.
void LayoutButtonBar() {
  const double hidden = 1.0 - g_ButtonBar.shown;
  float dx = 0, dy = 0;
  if (hidden > 0) {
    const BarRect bar = GetBarRect();
    switch (GetBarSide()) {
      case kSideTop: dy = static_cast<float>(-hidden * (bar.bottom - bar.top)); break;
      case kSideBottom: dy = static_cast<float>(hidden * (bar.bottom - bar.top)); break;
      case kSideLeft: dx = static_cast<float>(-hidden * (bar.right - bar.left)); break;
      case kSideRight: dx = static_cast<float>(hidden * (bar.right - bar.left)); break;
      default: break;
    }
  }
  for (int i = 0; i < kButtonCount; ++i) PlaceButton(i, dx, dy);
}

// Hover, slide and key handling all depend on this. Any value of WindowFadeTime other than exactly
// 0 counts as a running fade.
bool IsButtonBarShown() {
  const MessageWindowRecord& window = CurrentMessageWindow();
  return window.state == kWindowOpenCurrent && window.frame_sprite && window.texture && window.line_counter > 0 &&
         WindowFadeTime == 0.0f && !IsBacklogOpen();
}

// Differs from IsButtonBarShown in one point: it does not ask for a frame sprite.
bool AreMessageButtonsUsable() {
  const MessageWindowRecord& window = CurrentMessageWindow();
  return window.state == kWindowOpenCurrent && window.texture && window.line_counter > 0 && WindowFadeTime == 0.0f &&
         !IsBacklogOpen();
}

bool IsButtonEnabled(int index) {
  const bool old_menus_closed = L().old_menus_all_closed();
  switch (index) {
    case kSkipButton:
      // A running mode keeps its button enabled whatever else blocks it, so the reader can still
      // switch the mode off. AUTO follows the same rule.
      return g_SystemFlags[kMsgSkipMode] != 0 ||
             (Free() && g_SystemFlags[kDisableSkip] == 0 && !IsBacklogOpen() && old_menus_closed);
    case kAutoButton:
      return g_SystemFlags[kMsgAutoMode] != 0 || (Free() && !IsBacklogOpen() && old_menus_closed);
    case kLogButton:
      return Free() && g_SystemFlags[kDisableLog] == 0 && !GetMessageWindow().log.empty();
    case kMenuButton:
      return Normal() && L().toplevel_input_free();
    case kSaveButton:
      return Normal() && L().toplevel_input_free() && IsSystemFlagSet(kSaveEnable);
    case kQuickSaveButton:
      return Normal() && IsSystemFlagSet(kSaveEnable);
    case kLoadButton:
      return Normal() && L().toplevel_input_free() && IsSystemFlagSet(kLoadEnable);
    case kQuickLoadButton:
      return Normal() && IsSystemFlagSet(kLoadEnable) && L().quick_save_exists();
    case kSkipToChoiceButton:
      // This index lies outside the bar's eight buttons, so RefreshButtonEnables does not reach
      // it; it has no sprite, state or stored enable flag.
      return Free() && g_SystemFlags[kDisableSelSkip] == 0 && !IsBacklogOpen() && old_menus_closed && !ChoiceListed();
    default:
      return false;
  }
}

void RefreshButtonEnables() {
  for (int i = 0; i < kButtonCount; ++i) {
    const bool enabled = IsButtonEnabled(i);
    // Only a changed flag sets the animation again, which leaves the other buttons' animations
    // undisturbed.
    if (enabled == g_ButtonBar.enabled[i]) continue;
    g_ButtonBar.enabled[i] = enabled;
    SetButtonAnimation(i);
  }
}

int UpdateButtonHover(bool pointer_active, bool any_button, BarPoint pointer);

namespace {
// The pointer as UpdateButtonBarInput last received it, kept for hover updates whose callers have
// no pointer at hand. It is (0, 0) until the first such call.
BarPoint last_pointer;
}

int UpdateButtonHover(bool pointer_active, bool any_button) {
  return UpdateButtonHover(pointer_active, any_button, last_pointer);
}

int UpdateButtonHover(bool pointer_active, bool any_button, BarPoint pointer) {
  int hovered = kNoButton;
  // The rectangles do not move with the slide, so hit tests wait until the bar is at least nine
  // tenths out and they roughly match what is drawn.
  if (IsButtonBarShown() && g_ButtonBar.shown >= 0.9) {
    const bool in_use = pointer_active || L().pointer_in_use();
    for (int i = 0; i < kButtonCount; ++i) {
      BarRect r;
      const bool over = in_use && (g_ButtonBar.enabled[i] || any_button) && GetButtonRect(i, &r, true) &&
                        r.Contains(pointer.x, pointer.y);
      if (over) hovered = i;
      // A button held down keeps its look here; UpdateButtonBarInput changes it when the press
      // ends or the pointer leaves.
      if (g_ButtonBar.state[i] != kButtonDown) SetButtonState(over ? kButtonOver : kButtonEnable, i);
    }
  }
  // The latches must come after the loop, which has just set these buttons to over or enable. Once
  // the key is up or the mode is off, the next pass of the loop clears them.
  if (SkipKeyHeld()) SetButtonState(kButtonLatched, kSkipButton);
  if (g_SystemFlags[kMsgAutoMode] != 0) SetButtonState(kButtonLatched, kAutoButton);
  return hovered;
}

void RefreshButtonHover() { UpdateButtonHover(true, false); }

// Returns true when the press was carried out; a refusal plays its own sound and returns false.
// For LOG and MENU, activate chooses between opening and closing, and the other buttons ignore it.
// Apart from opening the log, no enable flag is checked here, so callers must do that first.
bool PressButton(int index, bool activate) {
  auto confirm = [] { L().play_effect("se001"); };
  auto refuse = [] {
    L().play_effect("se003");
    return false;
  };
  switch (index) {
    case kSkipButton:
    case kAutoButton:
      if (index == kSkipButton) ToggleSkip();
      else ToggleAuto();
      RefreshButtonHover();
      confirm();
      return true;
    case kLogButton:
      if (activate) {
        // The hook is called last, so the backlog is not opened unless it is closed, its button is
        // enabled and a hook is set.
        if (!IsBacklogOpen() && IsButtonEnabled(kLogButton) && g_ButtonBarHooks.open_backlog &&
            g_ButtonBarHooks.open_backlog()) {
          confirm();
          return true;
        }
        return refuse();
      }
      if (IsBacklogOpen()) {
        L().play_effect("se002");
        CloseBacklogView();
        return true;
      }
      return refuse();
    case kMenuButton:
      if (activate) {
        if (L().open_system_menu()) {
          confirm();
          L().reset_virtual_pointer();
          return true;
        }
        return refuse();
      }
      L().play_effect("se002");
      if (L().close_system_menu()) return true;
      return refuse();
    case kSaveButton:
    case kLoadButton:
      confirm();
      L().open_save_load_menu(index == kSaveButton);
      return true;
    case kQuickSaveButton:
      L().save_load_hotkey(40400, -1);
      return true;
    case kQuickLoadButton:
      L().save_load_hotkey(40200, 1);
      return true;
    case kSkipToChoiceButton:
      if (g_ButtonBarHooks.skip_to_choice) g_ButtonBarHooks.skip_to_choice();
      confirm();
      return true;
    default:
      return refuse();
  }
}

// The conditions are tested before PressButton so that the key stays silent when the log is
// unavailable; PressButton would play the refusal sound.
void OpenBacklogByKey() {
  if (IsTopProcess("Script") && L().toplevel_menu_count() == 0 && !L().save_load_menu_open() &&
      !g_ScenarioModes.frozen && g_SystemFlags[kDisableLog] == 0 && !GetMessageWindow().log.empty()) {
    PressButton(kLogButton, true);
  }
}

// Moves the point straight away from the bar, 24 scaled units past the edge of the button it is
// on. At scale 1.5, a bottom bar's button with its top at 680 gives y 680 - 36 = 644. Off the
// buttons it returns false and leaves the point as it was.
bool MovePointerOffBar(BarPoint* point) {
  const int away = static_cast<int>(24 * Scale());
  for (int i = 0; i < kButtonCount; ++i) {
    BarRect r;
    if (!GetButtonRect(i, &r, true) || !r.Contains(point->x, point->y)) continue;
    switch (GetBarSide()) {
      case kSideTop: point->y = r.bottom + away; break;
      case kSideBottom: point->y = r.top - away; break;
      case kSideLeft: point->x = r.right + away; break;
      case kSideRight: point->x = r.left - away; break;
      default:
        // With the side unknown, the nearer screen edge decides. On a screen 720 high at scale 1,
        // a button ending at 700 leaves 20, within 32, so the point goes up; otherwise it goes
        // down.
        if (ScreenMetrics().height - r.bottom <= static_cast<int>(32 * Scale())) point->y = r.top - away;
        else point->y = r.bottom + away;
        break;
    }
    return true;
  }
  return false;
}

// Works on a copy, so the caller's pointer changes only together with the real or virtual one in
// ApplyPointer.
void MovePointerOffButtons(BarPoint* pointer) {
  if (L().toplevel_menu_count() != 0 || !IsButtonBarShown() || ChoiceListed()) return;
  BarPoint target = *pointer;
  if (!MovePointerOffBar(&target)) return;
  ApplyPointer(target, pointer);
}

void UpdateButtonBarSlide(BarPoint pointer, double frame_time) {
  // Without auto-hide the bar jumps fully out at once, and the layout runs only if it was not out
  // already.
  if (!L().msg_btn_auto_hide()) {
    if (g_ButtonBar.shown != 1.0) {
      g_ButtonBar.shown = 1.0;
      LayoutButtonBar();
    }
    return;
  }
  if (!IsButtonBarShown()) return;
  if (!g_ButtonBar.zone.Measured()) {
    const BarRect bar = GetBarRect();
    const int m = static_cast<int>(16 * Scale());
    const int t = static_cast<int>(32 * Scale());
    const ScreenSize screen = ScreenMetrics();
    BarRect zone{0, 0, 0, 0};
    switch (GetBarSide()) {
      case kSideTop: zone = {-m, (bar.top >= t ? bar.top : 0) - m, screen.width + m, bar.bottom + m}; break;
      case kSideBottom:
        // A gap to the screen edge of less than 32 scaled units is added to the zone, so pushing
        // the pointer to the edge still brings the bar out. With a screen height of 720 at scale
        // 1, a bar ending at 710 gives a lower bound of 736, and one ending at 680 gives 696. The
        // other sides work alike.
        zone = {-m, bar.top - m, screen.width + m, (screen.height - bar.bottom >= t ? bar.bottom : screen.height) + m};
        break;
      case kSideLeft: zone = {(bar.left >= t ? bar.left : 0) - m, -m, bar.right + m, screen.height + m}; break;
      case kSideRight:
        zone = {bar.left - m, -m, (screen.width - bar.right >= t ? bar.right : screen.width) + m, screen.height + m};
        break;
      default: break;
    }
    g_ButtonBar.zone = zone;
  }
  // A full slide takes 0.2 of frame_time's unit: frames of 0.05 add 0.25 each, so four of them
  // bring the bar all the way out.
  const double step = frame_time / 0.2;
  const double before = g_ButtonBar.shown;
  if (g_ButtonBar.zone.Contains(pointer.x, pointer.y)) g_ButtonBar.shown = std::min(1.0, before + step);
  else g_ButtonBar.shown = std::max(0.0, before - step);
  if (g_ButtonBar.shown != before) LayoutButtonBar();
}

// Without an input object every key reads as up.
BarKeys ReadBarKeys() {
  BarKeys keys;
  DIApplication* input = DIApplication::Instance();
  if (!input) return keys;
  const InputSnapshot& s = input->snapshot();
  auto down = [&s](int vk) { return (s.keys[vk] & kInputDown) != 0; };
  const int stick = s.pad.stick_x;  // -1000..1000
  // The stick counts as a direction only beyond 900 of its 1000 range, so a slight tilt does not
  // move the pointer.
  keys.left = down(37) || down(100) || stick < -900;
  keys.right = down(39) || down(102) || stick > 900;
  keys.enter = down(13) || down(0xC3) || BoundKeyHeld(kDecideBinding) || (s.pad.joystick.buttons[0] & kInputDown) ||
               (s.pad.joystick.buttons[3] & kInputDown);
  keys.escape = down(27) || down(8) || BoundKeyHeld(kCancelBinding) || (s.pad.joystick.buttons[1] & kInputDown) ||
                (s.pad.joystick.buttons[2] & kInputDown);
  const bool now = (s.mouse.buttons[0] & kInputDown) != 0;
  const bool before = (s.previous_mouse.buttons[0] & kInputDown) != 0;
  keys.pointer_down = now;
  // Press and release are edges between two snapshots, so a button held across both sets only
  // pointer_down.
  keys.pointer_pressed = now && !before;
  keys.pointer_released = !now && before;
  return keys;
}

void UpdateButtonBarInput(bool* consumed, BarPoint* pointer, const BarKeys& keys, double dt) {
  last_pointer = *pointer;
  // Keys and pad.
  const MessageWindowRecord& window = CurrentMessageWindow();
  // AreTextRunsShown is also true for a page without runs, so the line count is needed to tell a
  // waiting page from an empty one.
  const bool page_waiting = window.line_counter > 0 && AreTextRunsShown();
  if (!*consumed && L().toplevel_menu_count() == 0 && page_waiting && g_SystemFlags[kMsgAutoMode] == 0 &&
      !SkipKeyHeld() && IsButtonBarShown() && !ChoiceListed()) {
    enum { kNone, kLeft, kRight, kEnter, kEscape };
    uint16_t code = kNone;
    // Left wins over right, enter and escape when several are held. The arrows also work on a
    // hidden bar, while enter and escape need it nearly out.
    if (keys.left) code = kLeft;
    else if (keys.right) code = kRight;
    else if (keys.enter && g_ButtonBar.shown >= 0.9) code = kEnter;
    else if (keys.escape && g_ButtonBar.shown >= 0.9) code = kEscape;
    // The gate is also fed when no key is held, and what it returns, not the raw key, is acted on.
    code = g_ButtonBar.gate.Update(dt, code);
    if (code != kNone) {
      int under = kNoButton;
      for (int i = 0; i < kButtonCount; ++i) {
        BarRect r;
        if (GetButtonRect(i, &r, true) && r.Contains(pointer->x, pointer->y)) under = i;
      }
      BarPoint target = *pointer;
      bool move = false;
      // Off the bar only the arrows act, jumping to the nearest button; enter and escape are left
      // unconsumed by this branch.
      if (under == kNoButton) {
        if (code == kLeft || code == kRight) {
          int nearest = NeighbourButton(kNoButton, 0, *pointer);
          if (nearest < 0 && code == kLeft) nearest = 0;
          BarRect r;
          if (nearest >= 0 && GetButtonRect(nearest, &r, true)) {
            target = Centre(r);
            move = true;
          }
        }
      } else if (code == kEnter) {
        if (L().pointer_in_use()) {
          if (g_ButtonBar.enabled[under]) {
            if (PressButton(under, true)) *consumed = true;
            // The pointer leaves the bar after the press, so another enter does not land on the
            // same button.
            target = OffBarPoint(*pointer);
            move = true;
          } else {
            L().play_effect("se003");
          }
        }
      } else if (code == kEscape) {
        target = OffBarPoint(*pointer);
        move = true;
        L().play_effect("se002");
      } else {
        const int next = NeighbourButton(under, code == kLeft ? -1 : 1, *pointer);
        BarRect r;
        if (next >= 0 && GetButtonRect(next, &r, true)) {
          target = Centre(r);
          move = true;
        }
      }
      if (move && (target.x != pointer->x || target.y != pointer->y)) {
        ApplyPointer(target, pointer);
        *consumed = true;
      }
    }
  }

  // Pointer presses.
  if (*consumed) {
    // Input used up elsewhere or by the keys above cancels a pending press, so releasing the
    // pointer later triggers nothing.
    if (g_ButtonBar.pressed != kNoButton) {
      SetButtonState(kButtonEnable, g_ButtonBar.pressed);
      g_ButtonBar.pressed = kNoButton;
    }
    return;
  }
  const int under = UpdateButtonHover(false, false, *pointer);
  if (under != kNoButton && L().pointer_in_use()) L().set_cursor_type(1);
  if (under == kNoButton) {
    // The hover test skips disabled buttons, so they are searched for here. The press is refused
    // with a sound and consumed, so it does not count as a click on the page.
    if (keys.pointer_pressed && IsButtonBarShown()) {
      for (int i = 0; i < kButtonCount; ++i) {
        BarRect r;
        if (!g_ButtonBar.enabled[i] && GetButtonRect(i, &r, true) && r.Contains(pointer->x, pointer->y)) {
          L().play_effect("se003");
          *consumed = true;
          break;
        }
      }
    }
    if (g_ButtonBar.pressed != kNoButton) {
      SetButtonState(kButtonEnable, g_ButtonBar.pressed);
      // Dragging off the button keeps the press pending and the input consumed while the pointer
      // is held; letting go there drops it without action.
      if (keys.pointer_down) {
        *consumed = true;
      } else {
        g_ButtonBar.pressed = kNoButton;
      }
    }
    return;
  }
  if (keys.pointer_pressed) {
    if (g_ButtonBar.pressed != kNoButton && g_ButtonBar.pressed != under) SetButtonState(kButtonEnable, g_ButtonBar.pressed);
    // Pressing only marks the button; the action waits for the release.
    SetButtonState(kButtonDown, under);
    g_ButtonBar.pressed = under;
    *consumed = true;
    return;
  }
  if (keys.pointer_released && g_ButtonBar.pressed != kNoButton) {
    const int pressed = g_ButtonBar.pressed;
    SetButtonState(kButtonEnable, pressed);
    g_ButtonBar.pressed = kNoButton;
    // Pressing SAVE and letting go over LOAD runs neither, though the release is still consumed.
    // The pending press is cleared before the action starts.
    if (pressed == under) PressButton(under, true);
    *consumed = true;
    return;
  }
  if (keys.pointer_down && g_ButtonBar.pressed != kNoButton) {
    // Moving onto another button while holding shows the pressed one as released; coming back
    // shows it down again.
    if (g_ButtonBar.pressed != under) SetButtonState(kButtonEnable, g_ButtonBar.pressed);
    else SetButtonState(kButtonDown, under);
    *consumed = true;
  }
}
