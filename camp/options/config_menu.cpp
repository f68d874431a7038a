/*
 * Runs the options menu and holds helpers that other menus can share. Each row's battle text id is
 * also its payload: decide switches on it, describe_code looks up the balloon help by it, and
 * highlight_row finds the row by it. Child menus are made inside the function given to open_child,
 * and its result decides both the sound and whether the chosen row is highlighted. Leaving takes
 * one of two routes, depending on whether the facility is the base camp.
 */
#include "camp/options/config_menu.h"

#include <string>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_text.h"
#include "camp/facility/camp_facility.h"
#include "camp/menu/itemlike_submenu.h"
#include "camp/options/any_config_menu.h"
#include "camp/options/key_config_menus.h"
#include "camp/options/option_settings.h"
#include "camp/options/option_texts.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "scene/links/scene_links.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {
namespace {

constexpr int kOptionsMenuStyle = 20;
constexpr int32_t kLeftBaseCamp = 3;

}  // namespace

config_menu_t::config_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path)
    : menu_node_t(std::move(self), system, parent_path) {
  if (system != nullptr && system->balloon_viewer()) balloon = system->balloon_viewer()->show();
  position = child_position();
}

void config_menu_t::build() { open_menu_at(kOptionsMenuStyle, position, -1, -1.0f, 0, make_config_menu_setup(*this)); }

void config_menu_t::build_option_rows(widget::menu::menu_t& menu, cursor_memory_t&) {
  menu.add_text_item(std::string(get_bt_text(0, kConfigCaption).c_str()), kOptionCaptionColour);
  // The ids are listed in display order, and each one serves as both label and payload.
  for (const int32_t id : {kConfigKeys, kConfigGameOptions, kConfigSystemMenu, kConfigLeave})
    menu.add_row(0, std::string(get_bt_text(0, id).c_str()), any::CAny(int64_t{id}), kOptionRowColour, 0);
  // The battle's close button and the camp's close row carry the same code, so decide treats them
  // alike.
  if (io != nullptr && io->in_battle()) {
    menu.make_close_button(any::CAny(int64_t{kConfigClose}));
  } else {
    menu.add_row(0, std::string(get_bt_text(0, kConfigClose).c_str()), any::CAny(int64_t{kConfigClose}),
                 kOptionRowColour, 0);
  }
}

void config_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool flag) {
  const int32_t code = command_id_of(payload);
  switch (code) {
    case kConfigClose:
      cancel(state, flag);
      return;
    case kConfigKeys: {
      const bool opened = open_child(state, [this]() -> std::shared_ptr<menu_node_t> {
        // Without a usable pad there is no device to choose, so the keyboard's command list opens
        // directly.
        if (!option_links().pad_usable()) return make_kc_targets_menu(*this, kKeyboardDevice);
        return make_key_config_menu(*this);
      });
      // Done only after the child opened, so a failed attempt leaves the row in its normal
      // colours.
      if (opened) highlight_row(*this, code);
      play_sound(opened ? "se001" : "se003");
      return;
    }
    case kConfigGameOptions: {
      const bool opened = open_child(state, [this]() -> std::shared_ptr<menu_node_t> {
        auto list = pre_shared::make<any_config_menu_t>(system, path);
        list->build();
        return list;
      });
      if (opened) highlight_row(*this, code);
      play_sound(opened ? "se001" : "se003");
      return;
    }
    case kConfigLeave:
      leave(state, flag);
      return;
    case kConfigSystemMenu:
      // Where the shell has no handler installed, the row does nothing and plays no sound.
      if (scene_links::shell().post_system_menu) scene_links::shell().post_system_menu();
      return;
    default:
      play_sound("se003");
      return;
  }
}

void config_menu_t::leave(const inputter::state_t& state, bool flag) {
  // The cast gives null when there is no facility or it is of another type, and the command then
  // takes the route through the interface.
  auto* base_camp = dynamic_cast<camp_t*>(facility);
  if (base_camp != nullptr && base_camp->no_battle_hook) {
    // The result is stored before the menus close, so it is already in place when apply_result
    // runs.
    base_camp->result = kLeftBaseCamp;
    play_sound("se001");
    apply_result(result_close_all, state);
    return;
  }
  // Outside the base camp the command goes to the interface: the battle hands it to the player's
  // controller through the slot that opens the manual, the camp refuses it.
  const int32_t result = io != nullptr ? io->open_manual(&state, flag ? 1 : 0) : data::io_t::refused;
  // A missing interface counts as a refusal too: the buzz sounds and the menu stays open. Any
  // other result goes on to apply_result, with no sound played here.
  if (result == data::io_t::refused) {
    play_sound("se003");
    return;
  }
  apply_result(result, state);
}

void config_menu_t::describe(const item_t* item, held_list_t& held) { describe_code(system, *this, item, held); }

// Code 0 stands for a missing item, menu or payload and adds no help. The other codes are taken as
// text ids, so a caller whose payloads mean something else must sort those out first, as the
// game-options list does with its negative codes.
void describe_code(system_t* system, const menu_node_t& menu, const menu_node_t::item_t* item,
                   menu_node_t::held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu.menu() ? menu.menu()->row_payload(*item) : nullptr;
  const int32_t code = payload != nullptr ? command_id_of(*payload) : 0;
  if (code == 0 || system == nullptr || !system->balloon_viewer()) return;
  held.push_back(describe_text_id(*system->balloon_viewer(), code));
}

void highlight_row(menu_node_t& node, int32_t code) {
  if (!node.menu()) return;
  node.menu()->for_each_row([code](const any::CAny& payload, menu_node_t::item_t& main, menu_node_t::item_t* side) {
    // Returning true goes on to the next row, and false ends the walk at the first match. A row
    // may have no side item, hence the null test below.
    if (command_id_of(payload) != code) return true;
    main.SetHighlightColor();
    if (side != nullptr) side->SetHighlightColor();
    return false;
  });
}

bool open_config_menu(menu_node_t& parent, const inputter::state_t& state) {
  const bool opened = parent.open_child(state, [&parent]() -> std::shared_ptr<menu_node_t> {
    // The new menu takes over its parent's system and path, and it is built before open_child
    // receives it.
    auto menu = pre_shared::make<config_menu_t>(parent.system, parent.path);
    menu->build();
    return menu;
  });
  play_sound(opened ? "se001" : "se003");
  return opened;
}

}  // namespace velkor::camp
