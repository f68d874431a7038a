#pragma once
// Toplevel menus: overlay menus over any game mode (system menu, message boxes, save and load
// menus). The toplevel stack owns every open one; the first to open freezes the game under the
// "SystemMenu" process and tells the toplevel listeners, the last to go ends both.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "menu2/grid_menu.h"
#include "platform/win/window_handle.h"

namespace velkor::save {

class toplevel_t;

class toplevel_menu_t : public std::enable_shared_from_this<toplevel_menu_t> {
 public:
  // Lives while any toplevel menu (or a flow holding it) lives; its end tells the listeners
  // the overlay closed and then drops the pending writers front to back.
  class caller_t {
   public:
    caller_t() = default;
    ~caller_t();
    caller_t(const caller_t&) = delete;
    caller_t& operator=(const caller_t&) = delete;

    bool game_changed = false;
    std::deque<std::shared_ptr<void>> writers;
  };

  // Writes an integer script variable when it goes.
  struct variable_writer_t {
    variable_writer_t(const char* n, int32_t v) : name(n), value(v) {}
    ~variable_writer_t();
    variable_writer_t(const variable_writer_t&) = delete;
    variable_writer_t& operator=(const variable_writer_t&) = delete;
    const char* name;
    int32_t value;
  };

  explicit toplevel_menu_t(bool from_system_menu);
  virtual ~toplevel_menu_t();
  toplevel_menu_t(const toplevel_menu_t&) = delete;
  toplevel_menu_t& operator=(const toplevel_menu_t&) = delete;

  // Leaves the stack; the menu may be destroyed by this call.
  virtual void close(bool changes_game);
  virtual void on_decide(menu2::CMenu2& widget, bool decided, const menu2::CMenu2::Cell* cursor,
                         bool alternate) = 0;

  std::shared_ptr<caller_t> caller;
  bool from_system_menu;
  uint32_t font_size;
  std::shared_ptr<toplevel_t> toplevel;
  std::shared_ptr<menu2::CMenu2> widget;
  bool changes_game = false;
};

class toplevel_menu_ex : public toplevel_menu_t {
 public:
  struct hook_t {
    hook_t(std::weak_ptr<toplevel_t> t, int32_t k) : toplevel(std::move(t)), key(k) {}
    ~hook_t();
    hook_t(const hook_t&) = delete;
    hook_t& operator=(const hook_t&) = delete;
    std::weak_ptr<toplevel_t> toplevel;
    int32_t key;
  };

  explicit toplevel_menu_ex(bool from_system_menu);
  ~toplevel_menu_ex() override;

  // True lets the message go on to older menus and the game.
  virtual bool on_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;

  std::unique_ptr<hook_t> hook;
};

using toplevel_stack_t = std::deque<std::shared_ptr<toplevel_menu_t>>;
// Back: the newest menu.
toplevel_stack_t& toplevel_stack();

void PushToplevelMenu(std::shared_ptr<toplevel_menu_t> menu);
std::shared_ptr<toplevel_t> AcquireToplevel();
std::shared_ptr<toplevel_menu_t::caller_t> AcquireToplevelCaller();
std::shared_ptr<toplevel_menu_t::caller_t> LockToplevelCaller();
void MarkToplevelGameChanged();

// The payload of an item as an answer id; false for an item without an integer.
bool IntegerPayload(const menu2::CMenu2Item* item, int64_t& value);

// max(10, trunc(screen_scale * 1.25 * 20 + 0.5)).
uint32_t ToplevelFontSize(double screen_scale);

}  // namespace velkor::save
