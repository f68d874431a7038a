/*
 * Runs the bag list and the command menu its rows open, and maps camp commands to their list
 * plugins. Choosing a row builds a belongings_menu_t, which collects the entries for the item and
 * opens at a height that keeps them on the page. Picking an entry leads to run_command, which
 * checks the bag record again before io acts on it, while command_help fills the held handles that
 * explain an entry. collect_entries must run before command_help, because it sets the
 * default_entry the help depends on.
 */
#include "camp/menu/belongings_menu.h"

#include <algorithm>
#include <string>
#include <utility>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_item.h"
#include "camp/describe/describe_skill.h"
#include "camp/items/itemlike_menu.h"
#include "camp/items/valet_list.h"
#include "camp/items/summon_list.h"
#include "camp/menu/refine_menu.h"
#include "camp/menu/row_menus.h"
#include "camp/menu/shortcuts_menu.h"
#include "camp/menu/skill_menus.h"
#include "camp/menu/storage_menus.h"
#include "camp/menu/target_lists.h"
#include "camp/menu/trade_menu.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/items/item_list.h"
#include "scene/node/pre_shared.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr int kCommandMenuKind = 20;
constexpr int32_t kActionInfoKind = 6;
constexpr float kLastPagePosition = 14.0f;
constexpr float kEntryHeight = 24.0f;

// The action skills whose range the three throws preview.
int32_t throw_skill(int32_t command) {
  switch (command) {
    case belongings_menu_t::kThrow:
      return 0x10000020;
    case belongings_menu_t::kThrowMode1:
      return 0x10000029;
    case belongings_menu_t::kThrowMode2:
      return 0x1000002a;
    default:
      return 0;
  }
}

}  // namespace

// The result is zero or negative, to be added to the menu's y. With 4 entries the span is -72:
// position 7 gives -36, position 14 gives -72, and anything past 14 is clamped to -72.
int32_t command_menu_lift(int32_t page_position, int32_t entry_count) {
  // One entry needs no lift, and zero entries would make span positive, which std::clamp must not
  // get as a lower bound above 0.
  if (entry_count <= 1) return 0;
  const float span = -static_cast<float>(entry_count - 1) * kEntryHeight;
  const float lift = static_cast<float>(page_position) / kLastPagePosition * span;
  return static_cast<int32_t>(std::clamp(lift, span, 0.0f));
}

// itemlike_plugin_t is a virtual base, which the most derived constructor initialises. This
// initialiser is ignored when plugin_t below is built, so that constructor names the base again.
belongings_plugin_t::belongings_plugin_t(system_t* system, int32_t command_id)
    : itemlike_plugin_t(system), packed_itemlike_plugin_t(system, &data::bag()), command_id(command_id) {}

belongings_menu_t::plugin_t::plugin_t(system_t* system, int32_t command_id)
    : itemlike_plugin_t(system), belongings_plugin_t(system, command_id) {
  if (system != nullptr && system->io() != nullptr) system->io()->refresh_player();
}

std::unique_ptr<itemlike_data_t> belongings_menu_t::plugin_t::make_data(const data::item_t& item, int32_t index) {
  return std::make_unique<data_t>(system, item, index);
}

int32_t belongings_menu_t::data_t::decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item,
                                          const inputter::state_t& state, bool) const {
  // The callback borrows the row and the menu instead of copying them, so it may run only while
  // both are alive.
  const bool opened = open_row_menu(menu, item, state, [this, &menu](const row_place_t& place) {
    auto commands = pre_shared::make<belongings_menu_t>(menu.system, menu.path, *this, place.on_page, place.point);
    commands->build();
    return std::static_pointer_cast<menu_node_t>(commands);
  });
  play_sound(opened ? "se001" : "se003");
  return opened ? 0 : -1;
}

belongings_menu_t::belongings_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path,
                                     const data_t& row, int32_t page_position, menu_point_t row_point)
    : itemlike_submenu_ex(std::move(self), system, parent_path, row),
      page_position(page_position),
      position(row_point) {
  // The handles are members so that they last as long as the menu. They are destroyed in reverse
  // order of declaration: the description first, the balloon last.
  if (system != nullptr && system->balloon_viewer() && system->io() != nullptr) {
    balloon_viewer_t& viewer = *system->balloon_viewer();
    balloon = viewer.open(0);
    balloon_shown = viewer.show();
    description = describe_item(viewer, *system->io(), row.item(), 0, 0);
  }
}

// Disabled commands are listed too, but only an enabled one sets the default. A usable item that
// is not equipment gives 81 and 41 with default 3 in the camp; an action item in battle gives 84,
// 86, 85 and 87 and no default.
std::vector<belongings_menu_t::entry_t> belongings_menu_t::collect_entries() {
  default_entry = kNoDefault;
  std::vector<entry_t> entries;
  if (io == nullptr) return entries;
  const data::item_t& item = bag_row().item();
  const int32_t index = bag_row().index;
  const bool battle = io->in_battle();
  const bool action_item = item.info != nullptr && item.info->kind == kActionInfoKind;
  const auto add = [&entries, this](int32_t id, bool enabled, default_entry_t when_enabled) {
    entries.push_back({id, enabled});
    if (enabled && when_enabled != kNoDefault) default_entry = when_enabled;
  };
  if (!(battle && action_item)) {
    // Equipment worn by a race other than the player's gets Equip; Take off is offered just for a
    // piece the player's race wears.
    if (!item.is_equipment()) {
      add(kUse, io->can_use_item(index), kDefaultUse);
    } else if (item.wearer == 0 || item.wearer != io->get_player_race()) {
      add(kEquip, io->equip_check(index, false), kDefaultEquip);
    } else {
      add(kTakeOff, io->can_unequip(index, false), kDefaultTakeOff);
    }
  }
  if (battle) {
    for (const int32_t id : {kThrow, kThrowMode2, kThrowMode1}) add(id, io->drop_item(index, false), kNoDefault);
    add(kPutDown, io->use_equipment_item(index), kNoDefault);
  } else {
    add(kClose, true, kNoDefault);
  }
  return entries;
}

void belongings_menu_t::build() {
  const std::vector<entry_t> entries = collect_entries();
  menu_point_t at = position;
  // kUnset marks a missing coordinate, and adding a lift would turn it into an ordinary number.
  if (!entries.empty() && at.y != menu_point_t::kUnset)
    at.y += command_menu_lift(page_position, static_cast<int32_t>(entries.size()));
  const bool battle = io != nullptr && io->in_battle();
  open_menu_at(kCommandMenuKind, at, -1, -1.0f, 0, make_belongings_setup(bag_row().item(), entries, battle));
}

int32_t belongings_menu_t::run_command(int32_t command_id, const inputter::state_t& state, bool) {
  if (command_id == kClose) {
    play_sound("se002");
    return result_close;
  }
  const int32_t index = bag_row().index;
  const std::vector<data::item_t>& bag = data::bag().records();
  // The bag may have changed under the menu; a row whose record left its place acts on nothing.
  const bool still_there = index >= 0 && static_cast<size_t>(index) < bag.size() &&
                           bag[static_cast<size_t>(index)].id == bag_row().item().id;
  // Putting down in battle can clear this through the pointer it is given; no sound is played here
  // once it is false.
  bool keep_open = true;
  // Stays refused when io is missing, the record has moved or the command is unknown, so those
  // cases end with se003.
  int32_t answer = io_t::refused;
  if (io != nullptr && still_there) {
    // Copied so that the item stays valid even if a call below changes the bag's vector.
    const data::item_t item = bag[static_cast<size_t>(index)];
    switch (command_id) {
      case kUse:
        if (system != nullptr && opens_target_list(item, io->in_battle())) {
          // The list plays its own sound.
          return open_item_list(*this, make_target_list(*system, item, index), state) ? result_none
                                                                                      : io_t::refused;
        }
        answer = io->consume_item(index, &state, nullptr, nullptr);
        break;
      case kEquip:
        answer = io->equip_item(index, &state);
        break;
      case kTakeOff:
        answer = io->unequip_item(index);
        break;
      case kThrow:
        answer = io->throw_item(index, &state, 0);
        break;
      case kThrowMode1:
        answer = io->throw_item(index, &state, 1);
        break;
      case kThrowMode2:
        answer = io->throw_item(index, &state, 2);
        break;
      case kPutDown:
        answer = io->unequip_item_in_battle(index, &keep_open);
        break;
      default:
        break;
    }
  }
  if (keep_open) play_sound(answer != io_t::refused ? "se001" : "se003");
  return answer;
}

void belongings_menu_t::command_help(int32_t command_id, held_list_t& held) {
  if (command_id == 0 || system == nullptr || io == nullptr) return;
  // A negative id is explained like its positive twin: -81 is treated as 81.
  const int32_t id = command_id < 0 ? -command_id : command_id;
  const data::item_t& item = bag_row().item();
  switch (id) {
    case kUse:
      bag_row().describe(held, 3);
      break;
    case kEquip:
      // default_entry holds kDefaultEquip only if collect_entries found Equip enabled, so a
      // disabled entry gets no preview.
      if (default_entry == kDefaultEquip) bag_row().describe(held, 1);
      break;
    case kTakeOff:
      if (default_entry == kDefaultTakeOff) bag_row().describe(held, 2);
      break;
    case kThrow:
    case kThrowMode1:
    case kThrowMode2:
      if (const info::skillinf_t* action = info::find_skillinf(throw_skill(id))) {
        // For an identified item that is not equipment, a skill found under the item's own id
        // joins the throw's preview; otherwise the throw skill is previewed alone.
        const bool own_skill = !item.is_equipment() && item.is_identified();
        const info::skillinf_t* extra = own_skill ? info::find_skillinf(item.id) : nullptr;
        if (std::shared_ptr<void> plan = io->prepare_skill_use_ex(action, extra).plan) held.push_back(std::move(plan));
      }
      break;
    default:
      break;
  }
  // The command's text is added only when its entry has more than one string.
  if (system->balloon_viewer() && get_bt_text_count(0, id) > 1)
    held.push_back(describe_command(*system->balloon_viewer(), *system->io(), id, &item));
}

std::unique_ptr<itemlike_plugin_t> make_camp_item_list(system_t& system, int32_t command_id) {
  switch (command_id) {
    case 33:
    case 34:
      return std::make_unique<belongings_menu_t::plugin_t>(&system, command_id);
    case 43:
      return std::make_unique<sell_menu_t::plugin_t>(&system, 0);
    case 51:
      return std::make_unique<sell_menu_t::plugin_t>(&system, 2);
    case 44:
      return std::make_unique<buy_menu_t::plugin_t>(&system);
    case 42:
      return std::make_unique<refine_menu_t::plugin_t>(&system);
    case 45:
    case 46:
    case 47:
      return make_storage_list(system, command_id);
    case 91:
      return make_summon_list(system, command_id);
    case 90:
    case 92:
      return make_command_target_list(system, command_id);
    case 36:
    case 37:
    case 58:
      return make_skill_list(system, command_id);
    case 48:
      return make_shortcuts_list(system, command_id);
    default:
      // Ids without a case are passed on, so a further command that make_valet_list handles needs
      // no case here.
      return make_valet_list(system, command_id);
  }
}

}  // namespace velkor::camp
