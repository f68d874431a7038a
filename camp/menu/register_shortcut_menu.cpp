#include "camp/menu/register_shortcut_menu.h"

#include <cstdio>
#include <string>
#include <utility>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_text.h"
#include "camp/menu/shortcut_panel.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/sections/game_sections.h"
#include "device/input/input_application.h"
#include "scene/node/pre_shared.h"
#include "widget/list_menu.h"

namespace velkor::camp {
namespace {

constexpr int kRegisterMenuKind = 25;
constexpr int32_t kRegisterLeft = 272;
constexpr int32_t kRegisterTop = 240;
constexpr int32_t kCloseRow = 41;
constexpr uint32_t kCaptionColour = 0xff00ffffu;

using row_request_t = std::pair<int32_t, int32_t>;  // {text id, race}

std::string caption_text(int32_t slot, int32_t id) {
  return std::to_string(slot_digit(slot)) + " " + std::string(get_bt_text(1, id).view());
}

// The row text names the slots' owner through its one "%s".
std::string owner_row_text(int32_t text_id) {
  const string_t& format = get_bt_text(0, text_id);
  const string_t& owner = get_bt_text(1, kShortcutOwnerRace);
  const std::string pattern(format.view());
  const size_t at = pattern.find("%s");
  if (at == std::string::npos || pattern.find('%', at + 2) != std::string::npos) return pattern;
  return pattern.substr(0, at) + std::string(owner.view()) + pattern.substr(at + 2);
}

}  // namespace

register_shortcut_menu_t::register_shortcut_menu_t(std::weak_ptr<node_t> self, system_t* system,
                                                   const path_t& parent_path, int32_t slot, shortcut_key_t key,
                                                   held_list_t cursor_entries)
    : menu_node_t(std::move(self), system, parent_path),
      slot(slot),
      key(key),
      cursor_entries(std::move(cursor_entries)) {}

void register_shortcut_menu_t::build() {
  flags = registration_flags(data::shortcuts(), slot, key);
  const bool battle = system != nullptr && system->io() != nullptr && system->io()->in_battle();
  open_menu_at(kRegisterMenuKind, menu_point_t{kRegisterLeft, kRegisterTop}, -1, -1.0f, 0,
               [this, battle](widget::menu::menu_t& menu, cursor_memory_t&) {
                 menu.add_text_item(caption_text(slot, key.first), kCaptionColour);
                 menu.add_row(0, owner_row_text(kRegisterRow), any::CAny::box(row_request_t{kRegisterRow, kShortcutOwnerRace}),
                              enabled_colour(flags.can_register), 0);
                 menu.add_row(0, owner_row_text(kRemoveRow), any::CAny::box(row_request_t{kRemoveRow, kShortcutOwnerRace}),
                              enabled_colour(flags.already_here), 0);
                 if (battle) {
                   menu.make_close_button(any::CAny(kCloseRow));
                 } else {
                   menu.add_row(0, std::string(get_bt_text(0, kCloseRow).view()), any::CAny(kCloseRow), 0xffffffffu, 0);
                 }
                 if (flags.can_register) {
                   menu.pending_cursor = 0;
                 } else if (flags.already_here) {
                   menu.pending_cursor = 1;
                 }
               });
}

int32_t register_shortcut_menu_t::request_of(const any::CAny& payload) const {
  const row_request_t* row = boxed<row_request_t>(payload);
  if (row == nullptr || row->second != kShortcutOwnerRace) return 0;
  if (row->first == kRegisterRow && flags.can_register) return kRegisterRow;
  if (row->first == kRemoveRow && flags.already_here) return kRemoveRow;
  return 0;
}

void register_shortcut_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool) {
  if (payload.type() == any::CAny::int_type && payload.int_value() == kCloseRow) {
    play_sound("se002");
    apply_result(result_close, state);
    return;
  }
  const int32_t request = request_of(payload);
  if (request == 0 || !apply_registration(request, slot, key)) {
    play_sound("se003");
    return;
  }
  play_sound("se001");
  apply_result(result_close, state);
}

void register_shortcut_menu_t::describe(const item_t* item, held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu() ? menu()->row_payload(*item) : nullptr;
  const bool close_row = payload != nullptr && payload->type() == any::CAny::int_type && payload->int_value() == kCloseRow;
  if (close_row && system != nullptr && system->balloon_viewer())
    held.push_back(describe_text_id(*system->balloon_viewer(), kCloseRow));
  const int32_t request = payload != nullptr ? request_of(*payload) : 0;
  if (std::shared_ptr<CBalloon> panel = show_shortcut_panel(slot, key, request)) held.push_back(std::move(panel));
}

bool register_shortcut_menu_t::frame_input(const inputter::state_t&) {
  // As the widget does when it is made: a list without the long-press cancel gets it back, but
  // not while a pad trigger is held for a slot key.
  if (menu() && menu()->grid && !menu()->grid->long_cancel && DIApplication::GetTriggerState() == 0)
    menu2::CWidget::AcquireLongCancel(menu()->grid->long_cancel, true);
  const int32_t pressed = shortcut_key_index();
  if (pressed < 0 || pressed == slot) return false;
  slot = pressed;
  build();
  play_sound("se001");
  return true;
}

bool open_register_shortcut(menu_node_t& from, int32_t slot, shortcut_key_t key, const inputter::state_t& state) {
  if (slot < 0 || slot >= kShortcutSlotCount) return false;
  return from.open_child(state, [&from, slot, key]() -> std::shared_ptr<menu_node_t> {
    auto made = pre_shared::make<register_shortcut_menu_t>(from.system, from.path, slot, key, from.held);
    made->build();
    return made;
  });
}

}  // namespace velkor::camp
