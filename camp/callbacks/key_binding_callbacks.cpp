/*
 * Builds the callables behind the option and key-binding menus, plus the filter for input while a
 * key is captured. Each factory keeps its menu by reference and does no menu work itself; texts,
 * bindings and the battle state are read when the returned function runs. The menu therefore has
 * to outlive whatever it is given. In the command list the row payload carries the choice: an
 * action number, the extra-row value, or 0 for closing.
 */
#include "camp/callbacks/key_binding_callbacks.h"

#include <string>
#include <utility>

#include "battle_records/bt_text.h"
#include "camp/callbacks/bindable_actions.h"
#include "data/keys/key_config.h"
#include "vlib/any.h"

namespace velkor::camp {
namespace {

constexpr int32_t kTitle = 63;
constexpr int32_t kAlternateTitle = 62;
constexpr int32_t kNoKey = 15;
constexpr int32_t kExtraRow = 65;
constexpr int32_t kCloseRow = 41;
constexpr int32_t kActionNameGroup = 4;
constexpr uint32_t kPlainColour = 0xffffffffu;

std::string text_of(int32_t group, int32_t id) { return std::string(get_bt_text(group, id).c_str()); }

}  // namespace

menu_node_t::setup_t make_key_binding_list_setup(bool alternate_title, kc_targets_steps_t& menu, int side_option) {
  return [alternate_title, &menu, side_option](widget::menu::menu_t& list, cursor_memory_t&) {
    list.set_icon_sheet("battle\\bt_icons16");
    list.font_flag = 1;
    list.add_text_item(text_of(0, alternate_title ? kAlternateTitle : kTitle), kPlainColour);
    // The predicate accepts any binding it is asked about, so this list puts no filter of its own
    // on the key text.
    const std::function<bool(int)> every_binding = [](int) { return true; };
    for (int32_t action : bindable_actions(menu.device_kind())) {
      std::string key_text(menu.binding_set().key_text(menu.device_kind(), action, every_binding).c_str());
      // An action without key text shows text 15, so its second column is not left to an empty
      // string.
      if (key_text.empty()) key_text = text_of(0, kNoKey);
      list.add_text_row(text_of(kActionNameGroup, action), key_text, any::CAny(int64_t{action}), kPlainColour, 0,
                        side_option);
    }
    list.add_text_row(text_of(0, kExtraRow), std::string(), any::CAny(kKeyBindingExtraRow), kPlainColour, 0, 0);
    // Both ways of closing carry payload 0, so code reading the payload need not know whether the
    // list was built in battle.
    if (menu.in_battle()) {
      list.make_close_button(any::CAny(int64_t{0}));
    } else {
      list.add_text_row(text_of(0, kCloseRow), std::string(), any::CAny(int64_t{0}), kPlainColour, 0, 0);
    }
  };
}

answer_callback_t make_key_binding_answer(kc_targets_steps_t& menu) {
  return [&menu](bool yes) { menu.answer_binding(yes); };
}

action_callback_t make_key_binding_follow_up(menu_node_t& menu, std::function<bool()> cursor_auto_move) {
  return [&menu, cursor_auto_move = std::move(cursor_auto_move)] {
    menu.reannounce_cursor();
    // The setting is asked on each run, after the descriptions, and an empty function counts as
    // off. Without a list or grid the pointer request is skipped.
    if (cursor_auto_move && cursor_auto_move() && menu.menu() && menu.menu()->grid)
      menu.menu()->grid->hover_request = 1;
  };
}

bool filter_captured_input(menu2::Input_ID& id, bool already_handled, bool key_3b_down) {
  // Both exceptions return before the id is touched, so the caller keeps the original input. A
  // cancel without 0x3B down is swallowed like the rest.
  if (already_handled) return false;
  if (id == menu2::INPUT_CANCEL && key_3b_down) return false;
  id = static_cast<menu2::Input_ID>(-1);
  return true;
}

menu_node_t::setup_t make_config_menu_setup(config_menu_steps_t& menu) {
  return [&menu](widget::menu::menu_t& list, cursor_memory_t& cursor) { menu.build_option_rows(list, cursor); };
}

menu_node_t::setup_t make_any_config_menu_setup(any_config_menu_steps_t& menu) {
  return [&menu](widget::menu::menu_t& list, cursor_memory_t& cursor) { menu.build_group_rows(list, cursor); };
}

menu_node_t::setup_t make_key_config_menu_setup(key_config_menu_steps_t& menu) {
  return [&menu](widget::menu::menu_t& list, cursor_memory_t& cursor) { menu.build_device_rows(list, cursor); };
}

menu_node_t::setup_t make_kc_reception_setup(kc_reception_steps_t& menu) {
  return [&menu](widget::menu::menu_t& list, cursor_memory_t& cursor) { menu.build_capture_prompt(list, cursor); };
}

action_callback_t make_refresh_action(menu_node_t& menu) {
  return [&menu] { menu.refresh(); };
}

}  // namespace velkor::camp
