/*
 * Turns the facility's command list into rows and carries out the one the player picks. The sign
 * of a row's payload tells whether the command is enabled, so decide does not ask the facility
 * again, and describe reads the same payload. Ids with a case of their own are handled in the
 * switch; the rest are tried as item lists. What cannot be opened ends in the refusal sound
 * "se003".
 */
#include "camp/menu/command_menu.h"

#include "battle_records/bt_text.h"
#include <cstdint>

#include "battle/core/lifecycle.h"
#include "camp/facility/camp_facility.h"
#include "camp/menu/belongings_menu.h"
#include "camp/describe/describe_text.h"
#include "camp/facility/facilitator.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/itemlike_submenu.h"
#include "camp/menu/lower_menu.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/record_menu.h"
#include "camp/menu/return_to_title.h"
#include "camp/options/config_menu.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/system/camp_system.h"
#include "camp/system/camp_sound.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {
namespace {

constexpr int kMenuKind = 25;
constexpr int32_t kMenuLeft = 70;
constexpr int32_t kMenuTop = 133;

}  // namespace

command_menu_t::command_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path)
    : menu_node_t(std::move(self), system, parent_path) {
  if (facility != nullptr && facility->shows_balloon() && system != nullptr && system->balloon_viewer())
    balloon_ = system->balloon_viewer()->show();
}

void command_menu_t::build() {
  // The cast gives null for a facility of another kind, and the menu then gets no rows.
  auto* commands = dynamic_cast<command_facilitator_t*>(facility);
  open_menu_at(kMenuKind, menu_point_t{kMenuLeft, kMenuTop}, -1, -1.0f, 0,
               [this, commands](widget::menu::menu_t& menu, cursor_memory_t&) {
                 if (commands == nullptr || io == nullptr) return;
                 const bool in_battle = io->in_battle();
                 commands->list_commands(*io, false, [&menu, in_battle](int32_t id, bool enabled, uint32_t colour) {
                   // In battle the list's close button stands for the back command.
                   if (id == kBack && in_battle) {
                     // When back is disabled in battle it gets neither a button nor a row.
                     if (enabled) menu.make_close_button(any::CAny(kBack));
                     return;
                   }
                   // A disabled row carries its id negated: load is 38 when enabled and -38 when
                   // not, which decide catches as below 1.
                   const int32_t payload = enabled ? id : -id;
                   menu.add_row(0, std::string(get_bt_text(0, id).c_str()), any::CAny(payload),
                                enabled ? colour : enabled_colour(false), 0);
                 });
               });
}

void command_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool flag) {
  const int32_t id = command_id_of(payload);
  // The id is passed on with its sign, so explain_command receives -38 for a disabled load.
  if (id < 1) {
    play_sound("se003");
    explain_command(id);
    return;
  }
  switch (id) {
    case kBack:
      cancel(state, flag);
      return;
    case kLoad:
      load_or_save(camp_t::result_loaded, state);
      return;
    case kSave:
      // Saved first where the battle allows it, so the save menu offers the state just left.
      battle::save_battle_state(true, false, true);
      load_or_save(camp_t::result_saved, state);
      return;
    case kReturnToTitle:
      ask_return_to_title(*this, state);
      return;
    case kOptions:
      open_config_menu(*this, state);
      return;
    case kRecords:
      open_record_menu(*this, state);
      return;
    case kLowerMenu:
      // A facility of another kind and one without a floor list both give null here and are
      // refused alike.
      if (floor_lists_t* source = commands_facility() != nullptr ? commands_facility()->lower_source() : nullptr) {
        open_lower_menu(*this, state, *source);
      } else {
        play_sound("se003");
      }
      return;
    default:
      break;
  }
  if (system != nullptr) {
    // A null list means the id names no item command, and control falls through to the refusal
    // below.
    if (std::unique_ptr<itemlike_plugin_t> list = make_camp_item_list(*system, id)) {
      open_item_list(*this, std::move(list), state);
      return;
    }
  }
  play_sound("se003");
}

command_facilitator_t* command_menu_t::commands_facility() const {
  return dynamic_cast<command_facilitator_t*>(facility);
}

void command_menu_t::describe(const item_t* item, held_list_t& held) {
  if (item == nullptr || !menu() || facility == nullptr || !facility->shows_balloon()) return;
  if (system == nullptr || !system->balloon_viewer()) return;
  const any::CAny* payload = menu()->row_payload(*item);
  // 0 stands for a row without a payload and adds nothing. A disabled row has a negative id, which
  // is not 0, so it is described as well.
  const int32_t id = payload != nullptr ? command_id_of(*payload) : 0;
  if (id != 0) held.push_back(describe_text_id(*system->balloon_viewer(), id));
}

void command_menu_t::load_or_save(int32_t camp_result, const inputter::state_t& state) {
  auto* scenario_camp = dynamic_cast<camp_t*>(facility);
  if (scenario_camp != nullptr && scenario_camp->no_battle_hook) {
    // The scenario acts on the camp's result once the camp has ended.
    scenario_camp->result = camp_result;
    play_sound("se001");
    apply_result(result_none, state);
    close_all();
    return;
  }
  const menu_dialog_links_t& dialogs = menu_dialog_links();
  const bool opened = camp_result == camp_t::result_loaded ? dialogs.open_load_menu() : dialogs.open_save_menu();
  // A menu that did not open leaves the result unapplied and is heard as a refusal.
  if (opened) apply_result(result_none, state);
  play_sound(opened ? "se001" : "se003");
}

std::shared_ptr<command_menu_t> make_command_menu(system_t& system) {
  std::shared_ptr<command_menu_t> menu = pre_shared::make<command_menu_t>(&system, node_t::path_t{});
  // build is virtual and runs after construction, when the shared pointer that owns the node
  // exists. Whether it worked shows only in menu() being set.
  menu->build();
  if (!menu->menu()) return nullptr;
  return menu;
}

}  // namespace velkor::camp
