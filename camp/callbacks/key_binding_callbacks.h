#pragma once
// The callbacks of the option and key-binding menus: the list of bindable commands, the input
// filter while a key is being captured, the follow-up after a binding question, and the
// callbacks that only run a step of their menu. The menus implement the step interfaces.
#include <cstdint>
#include <functional>

#include "camp/menu/menu_node.h"
#include "menu2/widgets.h"

namespace velkor::data {
class KEYCFG;
}

namespace velkor::camp {

using answer_callback_t = std::function<void(bool yes)>;
using action_callback_t = std::function<void()>;

// What the bindable-command list reads of its menu.
class kc_targets_steps_t {
 public:
  virtual ~kc_targets_steps_t() = default;
  virtual int device_kind() const = 0;
  // The binding set being edited.
  virtual const data::KEYCFG& binding_set() const = 0;
  virtual bool in_battle() const = 0;
  // The binding answer step.
  virtual void answer_binding(bool yes) = 0;
};

// Payload of the row that follows the commands (the menus give it its meaning).
inline constexpr int64_t kKeyBindingExtraRow = -2147483648LL;

// Setup of the bindable-command list: title 63 (62 with `alternate_title`), one row per command
// of the device kind with its key text, the extra row, then a close button in battle or a
// closing row outside it. The menu must outlive the callback (it holds it).
menu_node_t::setup_t make_key_binding_list_setup(bool alternate_title, kc_targets_steps_t& menu, int side_option);

// The answer of a binding question, passed to the menu's answer step.
answer_callback_t make_key_binding_answer(kc_targets_steps_t& menu);

// After a binding answer: the cursor's descriptions again, and with "CursorAutoMove" on the
// pointer follows the cursor.
action_callback_t make_key_binding_follow_up(menu_node_t& menu, std::function<bool()> cursor_auto_move);

// The input filter while a key is being captured: everything is swallowed (the id becomes -1)
// except input that is already handled and a cancel while the key-state entry 0x3B is down.
// True when the input was swallowed.
bool filter_captured_input(menu2::Input_ID& id, bool already_handled, bool key_3b_down);

// The callbacks that run one step of the option menus.
class config_menu_steps_t {
 public:
  virtual ~config_menu_steps_t() = default;
  virtual void build_option_rows(widget::menu::menu_t& menu, cursor_memory_t& cursor) = 0;
};
class any_config_menu_steps_t {
 public:
  virtual ~any_config_menu_steps_t() = default;
  virtual void build_group_rows(widget::menu::menu_t& menu, cursor_memory_t& cursor) = 0;
};
class key_config_menu_steps_t {
 public:
  virtual ~key_config_menu_steps_t() = default;
  virtual void build_device_rows(widget::menu::menu_t& menu, cursor_memory_t& cursor) = 0;
};
class kc_reception_steps_t {
 public:
  virtual ~kc_reception_steps_t() = default;
  virtual void build_capture_prompt(widget::menu::menu_t& menu, cursor_memory_t& cursor) = 0;
};

menu_node_t::setup_t make_config_menu_setup(config_menu_steps_t& menu);
menu_node_t::setup_t make_any_config_menu_setup(any_config_menu_steps_t& menu);
menu_node_t::setup_t make_key_config_menu_setup(key_config_menu_steps_t& menu);
menu_node_t::setup_t make_kc_reception_setup(kc_reception_steps_t& menu);
// The option-group menu's action: a rebuild of the menu.
action_callback_t make_refresh_action(menu_node_t& menu);

}  // namespace velkor::camp
