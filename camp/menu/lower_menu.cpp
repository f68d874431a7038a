/*
 * Offers the commands for the first item on the floor or, without one, for the first object there.
 * The constructor takes the target, build opens the menu and fill adds the rows, each carrying its
 * command id, negated when the command is refused. decide runs the positive ids, then saves, plays
 * the sound and applies the result, while describe drops the sign so that refused commands are
 * explained too. Use and swap can open a bag list instead, which shares this menu's item record
 * and finishes the job itself.
 */
#include "camp/menu/lower_menu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "battle/core/lifecycle.h"
#include "battle_records/bt_text.h"
#include "camp/describe/describe_item.h"
#include "camp/describe/describe_skill.h"
#include "camp/describe/describe_text.h"
#include "camp/facility/facilitator.h"
#include "camp/facility/floor_lists.h"
#include "camp/items/item_data.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/item_target_lists.h"
#include "camp/menu/itemlike_submenu.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/target_lists.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/items/item_text.h"
#include "scene/node/pre_shared.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr int kLowerMenuKind = 25;
constexpr uint32_t kHeadingColour = 0xff00ffffu;
// The action whose preview the three throws show.
constexpr int32_t kThrowActionSkill = 0x10000020;

// Unidentified items fail, so no skill preview reveals what they do.
bool identified_usable(const data::item_t& item) { return !item.is_equipment() && item.is_identified(); }

}  // namespace

// Items win over objects. The item is copied into a shared record, so the lists opened from here
// can hold it too; the object stays a plain pointer and must outlive the menu. With an empty
// source both stay null and only the close button is offered.
lower_menu_t::lower_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path,
                           const floor_lists_t& source)
    : menu_node_t(std::move(self), system, parent_path) {
  if (source.items.empty()) {
    if (!source.objects.empty()) object = source.objects.front();
  } else {
    item = std::make_shared<data::item_t>(source.items.front());
    if (system != nullptr && system->balloon_viewer() && system->io() != nullptr) {
      balloon_viewer_t& viewer = *system->balloon_viewer();
      balloon = viewer.open(0);
      balloon_shown = viewer.show();
      description = describe_item(viewer, *system->io(), *item, 0, 0);
    }
  }
  position = child_position();
}

void lower_menu_t::build() {
  // Set before open, because fill clears it for equipment and does not set it back.
  not_equipment = true;
  open();
}

void lower_menu_t::open() {
  open_menu_at(kLowerMenuKind, position, -1, -1.0f, 0,
               [this](widget::menu::menu_t& menu, cursor_memory_t&) { fill(menu); });
}

// Ids must be above 0 for the sign to work: a command 40 that is refused is stored as -40, which
// decide turns down without running it, and 0 stands for no command.
void lower_menu_t::add_command(widget::menu::menu_t& menu, int32_t id, bool enabled) {
  menu.add_row(0, std::string(get_bt_text(0, id).c_str()), any::CAny(enabled ? id : -id), enabled_colour(enabled),
               0);
}

void lower_menu_t::fill(widget::menu::menu_t& menu) {
  data::io_t* io = system != nullptr ? system->io() : nullptr;
  if (io != nullptr && item) {
    menu.add_text_item(std::string(data::labelled_item_name(*item).c_str()), kHeadingColour);
    // Items of type 6 get neither equip nor use, but can still be thrown, picked up or swapped if
    // the interface allows it.
    if (item->item_type() != 6) {
      if (item->is_equipment()) {
        add_command(menu, kLowerEquip, io->can_equip_floor_item(*item));
        not_equipment = false;
      } else {
        add_command(menu, kLowerUse, io->can_use_floor_item(*item));
      }
    }
    const bool throwable = io->can_throw_floor_item(*item);
    for (const int32_t id : {kLowerThrow, kLowerThrowMode2, kLowerThrowMode1}) add_command(menu, id, throwable);
    add_command(menu, kLowerPickUp, io->can_pick_up_item(*item));
    add_command(menu, kLowerSwap, io->can_swap_item(*item));
  } else if (io != nullptr && object != nullptr) {
    menu.add_text_item(std::string(get_bt_text(1, object->id).c_str()), kHeadingColour);
    add_command(menu, kLowerStepOn, io->has_trap_underfoot(object));
  }
  // Added even without an interface or a target, so the menu can be closed by a row in every case.
  menu.make_close_button(any::CAny(int32_t{kLowerClose}));
}

// The caller sets done to true and opened_list to false beforehand. Clearing done keeps decide
// from playing its sound; setting opened_list makes it ignore the result.
int32_t lower_menu_t::run_command(int32_t id, const inputter::state_t& state, bool& done, bool& opened_list) {
  data::io_t* io = system != nullptr ? system->io() : nullptr;
  if (io == nullptr) return data::io_t::refused;
  // Comes before the item check, because this command works on the object and the menu then has no
  // item.
  if (id == kLowerStepOn) {
    if (object == nullptr) return data::io_t::refused;
    done = false;
    return io->activate_trap(object);
  }
  if (!item) return data::io_t::refused;
  switch (id) {
    case kLowerUse:
      if (opens_target_list(*item, true)) {
        opened_list = true;
        // Index -1 goes with a tool that lies in no bag slot; the shared item record is passed as
        // the held tool instead.
        open_item_list(*this, make_target_list(*system, *item, -1, item), state);
        return data::io_t::refused;
      }
      return io->use_floor_item(*item, &state, nullptr, nullptr);
    case kLowerEquip:
      return io->equip_floor_item(*item, 0, &state);
    case kLowerThrow:
      return io->throw_floor_item(*item, 0, &state, 0);
    case kLowerThrowMode1:
      return io->throw_floor_item(*item, 0, &state, 1);
    case kLowerThrowMode2:
      return io->throw_floor_item(*item, 0, &state, 2);
    case kLowerPickUp:
      return io->pick_up_item(*item, &done);
    case kLowerSwap:
      opened_list = true;
      open_item_list(*this, std::make_unique<swap_menu_t::plugin_t>(system, item), state);
      return data::io_t::refused;
    default:
      return data::io_t::refused;
  }
}

void lower_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool flag) {
  const int32_t id = command_id_of(payload);
  // Closing is no game action, so it leaves before anything is run or saved.
  if (id == kLowerClose) {
    cancel(state, flag);
    return;
  }
  bool done = true;
  bool opened_list = false;
  const int32_t result = id > 0 ? run_command(id, state, done, opened_list) : data::io_t::refused;
  // Nothing has been done to the item yet, so the refused result of run_command must not sound, be
  // applied or be explained.
  if (opened_list) return;
  // A command that acted is kept even if the game ends before the battle's next save.
  if (result >= 0) battle::save_battle_state(true, false, false);
  if (done) play_sound(result != data::io_t::refused ? "se001" : "se003");
  if (!apply_result(result, state)) explain_command(id);
}

void lower_menu_t::describe(const item_t* row, held_list_t& held) {
  const any::CAny* payload = row != nullptr && menu() ? menu()->row_payload(*row) : nullptr;
  const int32_t value = payload != nullptr ? command_id_of(*payload) : 0;
  if (value == 0 || system == nullptr || system->io() == nullptr) return;
  data::io_t& io = *system->io();
  balloon_viewer_t* viewer = system->balloon_viewer().get();
  facilitator_t* facility = system->facility();
  if (facility != nullptr && facility->shows_balloon() && viewer != nullptr)
    held.push_back(describe_text_id(*viewer, value));
  // Without the sign, a refused command finds the same preview and text as an allowed one.
  const int32_t id = value < 0 ? -value : value;
  // Previews may come back null; only real handles are added to the list.
  auto keep = [&held](std::shared_ptr<void> handle) {
    if (handle) held.push_back(std::move(handle));
  };
  switch (id) {
    case kLowerUse:
      if (item && identified_usable(*item)) {
        if (const info::skillinf_t* skill = info::find_skillinf(item->id)) {
          keep(io.prepare_skill_use(skill).plan);
          preview_equipment_boost(*system, *item, held);
        }
      }
      break;
    case kLowerEquip:
      if (item && system->status_viewer() && item->is_identified()) keep(preview_equipment(*system, *item, true, 0));
      break;
    case kLowerThrow:
    case kLowerThrowMode1:
    case kLowerThrowMode2:
      if (const info::skillinf_t* action = info::find_skillinf(kThrowActionSkill)) {
        // Null for equipment and unidentified items, so the throw is then previewed without a
        // skill of the item's own.
        const info::skillinf_t* own = item && identified_usable(*item) ? info::find_skillinf(item->id) : nullptr;
        keep(io.prepare_skill_use_ex(action, own).plan);
      }
      break;
    default:
      break;
  }
  // Ids with a single text or none get no description here.
  if (viewer != nullptr && get_bt_text_count(0, id) > 1)
    keep(item ? describe_command(*viewer, io, id, item.get()) : describe_text_id(*viewer, id));
}

void lower_menu_t::on_switch_player(int) {
  if (!menu()) return;
  // Whether the item can be worn depends on the player.
  if (not_equipment) {
    reannounce_cursor();
  } else {
    refresh();
  }
}

bool open_lower_menu(menu_node_t& parent, const inputter::state_t& state, const floor_lists_t& source) {
  // build runs only once make has returned the owning pointer, as the constructor is given just a
  // weak one to itself. parent and source are captured by reference, so the factory must not be
  // kept beyond this call.
  const bool opened = parent.open_child(state, [&parent, &source]() -> std::shared_ptr<menu_node_t> {
    auto menu = pre_shared::make<lower_menu_t>(parent.system, parent.path, source);
    menu->build();
    return menu;
  });
  play_sound(opened ? "se001" : "se003");
  return opened;
}

}  // namespace velkor::camp
