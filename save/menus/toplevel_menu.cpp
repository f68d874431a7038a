/*
 * Holds the toplevel menu stack and the lifetime rules its menus share. Every menu owns a
 * reference to one common caller_t and one common toplevel_t, which are created with the first
 * menu and go with the last reference. Closing a menu takes it off the stack; its destructor
 * passes on whether the game was changed, and the end of the caller_t reports that to the
 * listeners.
 */
#include "save/menus/toplevel_menu.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/drawing/graphic_settings.h"
#include "lua/script_variables.h"
#include "menu2/menu_font.h"
#include "save/menus/toplevel_process.h"
#include "scene/toplevel/toplevel_listeners.h"

namespace velkor::save {
namespace {

// Weak, so that this lookup does not itself keep the object alive once the menus are gone.
std::weak_ptr<toplevel_t>& LiveToplevel() {
  static std::weak_ptr<toplevel_t> live;
  return live;
}

std::weak_ptr<toplevel_menu_t::caller_t>& LiveCaller() {
  static std::weak_ptr<toplevel_menu_t::caller_t> live;
  return live;
}

}  // namespace

toplevel_stack_t& toplevel_stack() {
  static toplevel_stack_t stack;
  return stack;
}

// Rounds 25 times the scale to the nearest whole number, with a floor of 10. Scale 1.0 gives 25.5,
// cut to 25; scale 0.3 gives 8, raised to 10. A NaN or out-of-range size becomes 0 before the cast
// and so ends at 10 too.
uint32_t ToplevelFontSize(double screen_scale) {
  const double size = screen_scale * 1.25 * 20 + 0.5;
  const uint32_t truncated = size >= 1.0 && size < 4294967296.0 ? static_cast<uint32_t>(size) : 0;
  return std::max<uint32_t>(10, truncated);
}

// Listeners are told first and the writers go afterwards, front to back, each storing its script
// variable as it is destroyed. A listener therefore runs before those variables are set.
toplevel_menu_t::caller_t::~caller_t() {
  NotifyToplevelListeners(false, game_changed);
  while (!writers.empty()) writers.pop_front();
}

toplevel_menu_t::variable_writer_t::~variable_writer_t() {
  if (name) SetScriptVar(name, value);
}

void PushToplevelMenu(std::shared_ptr<toplevel_menu_t> menu) {
  if (menu) toplevel_stack().push_back(std::move(menu));
}

std::shared_ptr<toplevel_t> AcquireToplevel() {
  if (auto live = LiveToplevel().lock()) return live;
  auto created = std::make_shared<toplevel_t>();
  LiveToplevel() = created;
  return created;
}

std::shared_ptr<toplevel_menu_t::caller_t> AcquireToplevelCaller() {
  if (auto live = LiveCaller().lock()) return live;
  auto created = std::make_shared<toplevel_menu_t::caller_t>();
  // Sent only when a new caller is created, not for each further menu. The caller is not yet
  // published, so LockToplevelCaller returns null to a listener that asks during this call.
  NotifyToplevelListeners(true, false);
  LiveCaller() = created;
  return created;
}

std::shared_ptr<toplevel_menu_t::caller_t> LockToplevelCaller() { return LiveCaller().lock(); }

void MarkToplevelGameChanged() {
  if (auto caller = LiveCaller().lock()) caller->game_changed = true;
}

toplevel_menu_t::toplevel_menu_t(bool from_system)
    : caller(AcquireToplevelCaller()),
      from_system_menu(from_system),
      font_size(ToplevelFontSize(velkor::graphic::content_scale())),
      toplevel(AcquireToplevel()) {
  const float position[2] = {menu2::kAutoSize, menu2::kAutoSize};
  const float size[2] = {menu2::kAutoSize, menu2::kAutoSize};
  // The menu is kept alive through its own handler, which may close it.
  widget = std::make_shared<menu2::CMenu2>(
      position, size, [this](menu2::CMenu2& w, bool decided, const menu2::CMenu2::Cell* cell, bool alternate) {
        std::shared_ptr<toplevel_menu_t> self = weak_from_this().lock();
        RefreshKeysAndFlush();
        on_decide(w, decided, cell, alternate);
      });
  changes_game = false;
  menu2::CWidgets::GetInstance().NewGroup(widget.get());
  // The Japanese family: the Latin one draws no code page 932 text.
  widget->SetFont(menu2::GetFont(static_cast<int>(font_size), 1, false, 0, 0.0f));
  if (widget->frame_appearance && widget->frame_param.alpha != 1.0f) {
    widget->frame_param.alpha = 1.0f;
    widget->Relayout();
  }
}

toplevel_menu_t::~toplevel_menu_t() {
  // Must come before the caller is released: if this is the last reference, its destructor hands
  // game_changed to the listeners.
  if (changes_game && caller) caller->game_changed = true;
  widget.reset();
  toplevel.reset();
  caller.reset();
}

void toplevel_menu_t::close(bool changes) {
  changes_game = changes;
  auto& stack = toplevel_stack();
  auto it = std::find_if(stack.begin(), stack.end(), [this](const auto& m) { return m.get() == this; });
  if (it == stack.end()) return;
  // The reference is moved out and the empty place erased before the menu can be destroyed, so its
  // destructor meets a stack without it. The reset may end this very object, and no member may be
  // used after it.
  std::shared_ptr<toplevel_menu_t> leaving = std::move(*it);
  stack.erase(it);
  leaving.reset();
}

toplevel_menu_ex::hook_t::~hook_t() {
  // The hook holds the toplevel weakly; if that has gone there is nothing left to empty.
  if (auto live = toplevel.lock()) live->empty_hook(key);
}

toplevel_menu_ex::toplevel_menu_ex(bool from_system) : toplevel_menu_t(from_system) {
  // The handler captures a bare `this`, so the hook must not outlive the menu; hook_t empties it
  // by key.
  const int32_t key = toplevel->add_hook(
      [this](HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
        return on_message(window, message, wparam, lparam);
      });
  hook = std::make_unique<hook_t>(toplevel, key);
}

// Removes the hook before the base destructor releases the toplevel.
toplevel_menu_ex::~toplevel_menu_ex() { hook.reset(); }

// Accepts signed and unsigned payloads alike; on false `value` is left untouched.
bool IntegerPayload(const menu2::CMenu2Item* item, int64_t& value) {
  if (item == nullptr) return false;
  if (item->payload.type() == any::CAny::int_type) {
    value = item->payload.int_value();
    return true;
  }
  if (item->payload.type() == any::CAny::uint_type) {
    value = static_cast<int64_t>(item->payload.uint_value());
    return true;
  }
  return false;
}

}  // namespace velkor::save
