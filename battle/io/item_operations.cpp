// The bag and floor-item operations of the battle's game-data interface: uses become the
// player's turn, while unequipping, putting down, picking up and swapping act at once.
#include <algorithm>
#include <cstring>
#include <utility>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/unit/properties.h"
#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/io/battle_io.h"
#include "battle/io/io_support.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/logic/context/use_context.h"
#include "battle/main/log_batch.h"
#include "battle/main/main.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "data/items/equipment.h"
#include "data/items/item_list.h"
#include "data/items/item_prices.h"
#include "data/passives/passive_table.h"
#include "data/items/item_text.h"
#include "data/passives/passive_caches.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/dungeon_values.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {
namespace {

using io_support::bag_record;
using io_support::info_flags;
using io_support::is_unidentified;

// These three values are matched against the item info's value_switch in submit_item_use() to
// choose what is reported once the use completes.
constexpr std::int32_t kIdentifyType = 1;
constexpr std::int32_t kCombineType = 3;
constexpr std::int32_t kKeepType = 6;
// Written over four bytes of a private skill copy when the identify roll succeeds.
constexpr std::uint32_t kIdentifyMotion = 0x23000009;

// An item without info passes, which leaves the decision to the skill lookup that the callers make
// next.
bool has_use_kind(const data::item_t& item) {
  return item.info == nullptr || (item.info->kind >= 6 && item.info->kind <= 10);
}

// A unit covering several cells is represented by its x0, z0 corner.
grid_point_t cell_of(const unit::unit_t& unit) {
  const grid_rect_t area = unit::current_area(unit);
  return {area.x0, area.z0};
}

// Dereferences item.info, so callers must rule out null first, as can_put_item_down() and
// put_item_down() do.
free_cell_t free_cell_for(system_t& system, const unit::unit_t& player, const data::item_t& item) {
  return find_free_grid_around(cell_of(player), player.dir, item_placement_query(system, *item.info));
}

// The lines of one message with an item label, one line per text of the message.
void append_item_lines(log_batch_t& batch, std::int32_t id, const data::item_t& item) {
  // Adds to the caller's batch rather than playing it, so several items can share one run of log
  // lines. A message without texts adds nothing.
  const std::int32_t count = get_bt_text_count(2, id);
  for (std::int32_t i = 0; i < count; ++i) {
    bt_message_t message = get_bt_message(id, i);
    data::format_item_label(message, item);
    basic_string_t<char> line = to_narrow_text(message);
    if (!line.empty()) batch.lines.push_back({std::move(line), false});
  }
}

}  // namespace

io_t::tile_t io_t::get_player_tile() {
  tile_t tile;
  // Without a player the tile comes back with empty lists.
  const auto unit = player();
  if (!unit) return tile;
  for (const auto& object : system->lowers.collect_in_area(unit::current_area(*unit))) {
    // Objects whose info has this bit are left out of the tile, whatever their class.
    if (!object || (unit::info_byte(object->info, 0x47) & 0x08) != 0) continue;
    if (const auto* item = dynamic_cast<const unit::litem_t*>(object.get())) {
      tile.items.push_back(item->item);
    } else if (const auto* trap = dynamic_cast<const unit::ltrap_t*>(object.get())) {
      // A trap with ext set is not reported.
      if (!trap->ext) tile.objects.push_back(object->info);
    } else if (object->info != nullptr && (object->info->kind == 3 || object->info->kind == 5)) {
      tile.objects.push_back(object->info);
    }
  }
  return tile;
}

std::shared_ptr<unit::litem_t> io_t::find_floor_item_underfoot(const data::item_t& item) {
  const auto unit = player();
  if (!unit) return nullptr;
  // An equal item wins wherever it lies in the list. The first stackable one is only remembered
  // and is returned when no equal item turns up, so callers must work with the returned object's
  // item, which may differ from the argument.
  std::shared_ptr<unit::litem_t> stackable;
  for (const auto& object : system->lowers.collect_in_area(unit::current_area(*unit))) {
    auto floor_item = std::dynamic_pointer_cast<unit::litem_t>(object);
    if (!floor_item) continue;
    if (floor_item->item == item) return floor_item;
    if (!stackable && floor_item->item.can_stack_with(item)) stackable = floor_item;
  }
  return stackable;
}

std::shared_ptr<unit::ltrap_t> io_t::find_trap_underfoot(const info::unitinf_t* info) {
  const auto unit = player();
  if (!unit || info == nullptr) return nullptr;
  for (const auto& object : system->lowers.collect_in_area(unit::current_area(*unit))) {
    auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(object);
    // Compared by address, not by id, so the caller must pass the very record the trap points to,
    // such as one handed out by get_player_tile().
    if (trap && trap->info == info) return trap;
  }
  return nullptr;
}

void io_t::mark_known(int32_t item_id) {
  if (item_id != 0) data::note_identified_item(item_id);
}

void io_t::reveal_bag_kinds() {
  const auto unit = player();
  // Passive 143 on the player is what allows this; without it the bag is not even scanned.
  if (!unit || !unit->has_passive(143)) return;
  const std::vector<data::item_t>& records = data::bag().records();
  // A read-only scan first, so modify() is not called on a bag with nothing to reveal.
  const bool any = std::any_of(records.begin(), records.end(), [](const data::item_t& item) {
    return item.id == 0 || is_unidentified(item);
  });
  if (!any) return;
  for (const data::item_t& item : data::bag().modify()) {
    // Only the kind is noted as known; the flags of the record itself stay untouched, unlike in
    // identify_item().
    if (item.id != 0 && is_unidentified(item)) mark_known(item.id);
  }
}

void io_t::refresh_player() { reveal_bag_kinds(); }

int32_t io_t::run_item_use(logic::use_context_t& use) {
  const auto unit = player();
  // The top node is held weakly, so it is locked for the length of the call; without it or the
  // player no turn is spent.
  const std::shared_ptr<main_t> node = main.lock();
  if (!unit || !node) return refused;
  io_support::run_use(*node, unit, use);
  return scheduled;
}

int32_t io_t::use_bag_item(const info::skillinf_t* skill, int32_t index, frame_t) {
  const std::vector<data::item_t> bag = data::bag().records();
  if (!player() || skill == nullptr || index < 0 || static_cast<std::size_t>(index) >= bag.size())
    return refused;
  // The skill is the caller's own choice, not one looked up from the item; the bag record only
  // lends its id and index to the use.
  logic::use_context_t use(skill, 1, {}, 0);
  use.bag_item_id = bag[static_cast<std::size_t>(index)].id;
  use.bag_item_index = index;
  return run_item_use(use);
}

void io_t::identify_item(data::item_t* item) {
  if (item == nullptr || item->id == 0) return;
  // Clearing one bit and setting the other makes is_unidentified() false regardless of the kind's
  // default.
  item->flags = (item->flags & ~data::item_t::kUnidentified) | data::item_t::kIdentified;
  mark_known(item->id);
}

// Gives 1 when the item can be used now, 0 when it is not something to use, and -1 when the record
// or the player is absent or the player cannot afford the skill.
int32_t io_t::get_item_use_state(int32_t index) {
  const auto unit = player();
  const data::item_t* record = bag_record(index);
  if (!unit || record == nullptr) return -1;
  if (!has_use_kind(*record)) return 0;
  const info::skillinf_t* skill = info::find_skillinf(record->id);
  if (skill == nullptr) return 0;
  const std::vector<data::item_t>& records = data::bag().records();
  const bool held = std::any_of(records.begin(), records.end(),
                                [&](const data::item_t& item) { return item.id == skill->id; });
  if (!held) return 0;
  return logic::skill_affordable(*unit, *skill) ? 1 : -1;
}

// Folds the two negative answers, 0 and -1, into one refusal.
bool io_t::can_use_item(int32_t index) { return get_item_use_state(index) > 0; }

bool io_t::can_throw_item(int32_t index, bool strict) {
  const data::item_t* record = bag_record(index);
  // A cursed item that is being worn cannot leave the bag by throwing.
  if (record == nullptr || record->is_worn_cursed() || record->info == nullptr) return false;
  if ((info_flags(*record, 0x44) & 0x80) == 0) return false;
  // The strict form asks for a second info bit on top of the throwable one.
  if (strict && (info_flags(*record, 0x47) & 0x04) == 0) return false;
  const auto unit = player();
  return unit && logic::may_use_items(*unit);
}

bool io_t::can_put_item_down(int32_t index) {
  const data::item_t* record = bag_record(index);
  const auto unit = player();
  // The info test must come before the cell search, which dereferences it.
  if (record == nullptr || record->is_worn_cursed() || record->info == nullptr || !unit) return false;
  return free_cell_for(*system, *unit, *record).found;
}

// Checks only that the record has info and is not held by a curse; whether its skill exists or is
// affordable is answered by get_item_use_state().
bool io_t::has_usable_item(int32_t index) {
  const data::item_t* record = bag_record(index);
  return record != nullptr && !record->is_worn_cursed() && record->info != nullptr;
}

int32_t io_t::submit_item_use(const data::item_t& item, logic::use_context_t& use, data::item_t* item_a,
                              data::item_t* item_b) {
  // Attaches the report that follows the use, then submits it. Equipment, items without info and
  // other use types go straight to run_item_use() with no completion set here.
  if (item.info != nullptr && !item.is_equipment()) {
    const int32_t use_type = item.info->value_switch;
    if (use_type == kIdentifyType && item_b != nullptr) {
      // Shared ownership, because the completion needs the list after this function has returned.
      auto identified = std::make_shared<std::vector<data::item_t>>();
      const auto add_once = [&identified](const data::item_t& record) {
        // The chosen item can turn up again in the sweep of the bag below; this keeps it to one
        // log entry.
        if (std::find(identified->begin(), identified->end(), record) == identified->end())
          identified->push_back(record);
      };
      mark_known(item_b->id);
      add_once(*item_b);
      data::dungeon_state_for_write();
      const bool rolled = data::identify_roll(get_config_real(76, 0.0));
      if (rolled) {
        // On a successful roll the whole bag is covered. Records with id 0 are listed first, then
        // the unidentified ones, whose kinds are also marked as known.
        std::vector<data::item_t>& records = data::bag().modify();
        for (const data::item_t& record : records) {
          if (record.id == 0) add_once(record);
        }
        for (const data::item_t& record : records) {
          if (record.id == 0 || !is_unidentified(record)) continue;
          mark_known(record.id);
          add_once(record);
        }
        // The motion is changed in a copy so that the shared skill record keeps its own. The use
        // takes ownership of the copy; moving the unique_ptr leaves the object's address as it
        // was, so use.skill stays valid.
        auto copy = std::make_unique<info::skillinf_t>(*use.skill);
        std::memcpy(reinterpret_cast<std::uint8_t*>(copy.get()) + 8, &kIdentifyMotion,
                    sizeof kIdentifyMotion);
        use.skill = copy.get();
        use.record_copies.push_back(std::move(copy));
      }
      // The closure captures the system pointer instead of this, so it does not depend on the
      // interface object still existing when it runs. The system itself must still exist.
      system_t* owner = system;
      use.completion = [owner, identified, rolled] {
        log_batch_t batch(*owner);
        for (const data::item_t& record : *identified) append_item_lines(batch, 97, record);
        // The roll gets a message of its own after the item lines; a blank item fills the label
        // parameter.
        if (rolled) append_item_lines(batch, 256, data::item_t{});
        batch.play_after({}, {});
      };
    } else if (use_type == kCombineType && item_a != nullptr && item_b != nullptr) {
      system_t* owner = system;
      // Copied by value, since the pointers belong to the caller and may be gone when the
      // completion runs.
      const data::item_t first = *item_a;
      const data::item_t second = *item_b;
      use.completion = [owner, first, second] {
        io_support::push_item_message(*owner, 101, &first, &second);
      };
    } else if (use_type == kKeepType && item_b != nullptr) {
      const data::item_t kept = *item_b;
      use.completion = [kept] { (void)kept; };
    }
  }
  return run_item_use(use);
}

int32_t io_t::consume_item(int32_t index, frame_t, data::item_t* item_a, data::item_t* item_b) {
  const data::item_t* record = bag_record(index);
  if (record == nullptr || !player()) return refused;
  const info::skillinf_t* skill = info::find_skillinf(record->id);
  if (skill == nullptr) return refused;
  // A copy, so the item's data stays readable whatever the submitted use does to the bag.
  const data::item_t item = *record;
  logic::use_context_t use(index, skill, 0);
  return submit_item_use(item, use, item_a, item_b);
}

int32_t io_t::use_item_on(int32_t index, int32_t extra, frame_t) {
  const data::item_t* record = bag_record(index);
  if (record == nullptr || !player()) return refused;
  const info::skillinf_t* skill = info::find_skillinf(record->id);
  if (skill == nullptr) return refused;
  // The extra value travels in the context. No completion is attached, because this path skips
  // submit_item_use().
  logic::use_context_t use(index, skill, extra);
  return run_item_use(use);
}

int32_t io_t::unequip_item(int32_t index) {
  data::item_t* record = bag_record(index);
  const auto unit = player();
  if (record == nullptr || !unit) return refused;
  // Only a worn piece of equipment is changed. No use is submitted and the result is done, not
  // scheduled.
  if (record->is_equipment() && record->wearer != 0) {
    data::bag().modify();
    data::unequip(*record);
    // Dropped before the gauge refresh, so that the maximum HP is asked for after the item has
    // come off.
    data::drop_passive_caches();
  }
  io_support::refresh_hp_gauge(*system, *unit);
  io_support::push_item_message(*system, 122, record);
  return done;
}

int32_t io_t::put_item_down(int32_t index, bool* out) {
  const data::item_t* record = bag_record(index);
  const auto unit = player();
  // Repeats the conditions of can_put_item_down(), so a direct call is held to the same rules.
  if (record == nullptr || record->is_worn_cursed() || record->info == nullptr || !unit) return refused;
  const free_cell_t cell = free_cell_for(*system, *unit, *record);
  if (!cell.found) return refused;
  // The unequipping below acts on this copy, which becomes the floor object and fills the message;
  // the bag record stays as it was until it is erased.
  data::item_t item = *record;
  if (item.is_equipment() && item.wearer != 0) {
    data::unequip(item);
    data::drop_passive_caches();
    io_support::refresh_hp_gauge(*system, *unit);
  }
  // Without a view there is no timeline to attach to, and the handle stays null.
  system_t::command_handle_t handle =
      system->view ? system->view->wait_time(system->view->root(), 0.0) : nullptr;
  const system_t::added_item_t added = system->add_item(*item.info, {cell.x, cell.z}, 6, item, &handle);
  if (added.item) system->add_item_actor(added.handle, *added.item, {}, 0.0);
  io_support::push_item_message(*system, 8, &item);
  if (system->view) system->view->sound(system->view->second_driver(), "sb050");
  if (out != nullptr) *out = false;
  // Last, because record points into the bag and is invalid once its entry is gone.
  data::bag().erase(index, true);
  return done;
}

bool io_t::can_use_floor_item(const data::item_t& item) {
  // The floor counterpart of get_item_use_state(), reduced to yes or no.
  if (!has_use_kind(item)) return false;
  const info::skillinf_t* skill = info::find_skillinf(item.id);
  const auto unit = player();
  return skill != nullptr && unit && logic::skill_affordable(*unit, *skill);
}

bool io_t::can_throw_floor_item(const data::item_t& item) {
  // No curse test here, unlike for a bag item.
  if (item.info == nullptr || (info_flags(item, 0x44) & 0x80) == 0) return false;
  const auto unit = player();
  return unit && logic::may_use_items(*unit);
}

bool io_t::can_equip_floor_item(const data::item_t& item) {
  const auto floor_item = find_floor_item_underfoot(item);
  // The tests run on the object found underfoot, not on the argument, because the match may be a
  // merely stackable item. The bag must accept it, and check_equip_by() must return 0 for the
  // player's race.
  if (!floor_item || (floor_item->item.is_equipment() && floor_item->item.wearer != 0)) return false;
  return data::bag().check_add(floor_item->item) == data::item_ok &&
         data::check_equip_by(floor_item->item, get_player_race()) == 0;
}

bool io_t::can_pick_up_item(const data::item_t& item) {
  const auto floor_item = find_floor_item_underfoot(item);
  // A piece of equipment that still names a wearer is not picked up.
  if (!floor_item || (floor_item->item.is_equipment() && floor_item->item.wearer != 0)) return false;
  return data::bag().check_add(floor_item->item) == data::item_ok;
}

bool io_t::can_swap_item(const data::item_t& item) {
  if (item.id == 0) return false;
  // With info present, its id must match the item's, and the kind must suit the record type: 7 to
  // 9 for equipment, 6, 10 or 11 for other items. Bag space is not tested, since swap_item()
  // erases a record before it picks up.
  if (item.info != nullptr) {
    const int32_t kind = item.info->kind;
    const bool fits =
        item.is_equipment() ? (kind >= 7 && kind <= 9) : (kind == 6 || kind == 10 || kind == 11);
    if (item.info->id != item.id || !fits) return false;
  }
  return !data::bag().records().empty() && player() != nullptr;
}

bool io_t::has_trap_underfoot(const info::unitinf_t* trap) { return find_trap_underfoot(trap) != nullptr; }

int32_t io_t::use_floor_item(const data::item_t& item, frame_t, data::item_t* item_a, data::item_t* item_b) {
  const auto floor_item = find_floor_item_underfoot(item);
  const auto unit = player();
  if (!floor_item || !unit) return refused;
  const info::skillinf_t* skill = info::find_skillinf(floor_item->item.id);
  // Affordability is tested here as well as in can_use_floor_item(), so a stale menu choice is
  // refused before a use is built.
  if (skill == nullptr || !logic::skill_affordable(*unit, *skill)) return refused;
  // The context receives the floor object itself in place of a bag index.
  logic::use_context_t use(floor_item, skill, 0);
  return submit_item_use(floor_item->item, use, item_a, item_b);
}

int32_t io_t::use_floor_item_on(const data::item_t& item, int32_t extra, frame_t) {
  const auto floor_item = find_floor_item_underfoot(item);
  const auto unit = player();
  if (!floor_item || !unit) return refused;
  const info::skillinf_t* skill = info::find_skillinf(floor_item->item.id);
  if (skill == nullptr || !logic::skill_affordable(*unit, *skill)) return refused;
  // Differs from use_floor_item() in passing the extra value and attaching no completion.
  logic::use_context_t use(floor_item, skill, extra);
  return run_item_use(use);
}

io_t::taken_t io_t::take_floor_item(const data::item_t& item, bool equip, bool quiet) {
  taken_t taken;
  const auto floor_item = find_floor_item_underfoot(item);
  const auto unit = player();
  const std::shared_ptr<main_t> node = main.lock();
  // The defaults of taken_t already describe a refusal, with bag index -1 and equip code 0.
  if (!floor_item || !unit || !node) return taken;
  // Read before the pick-up, because swap_item() later puts the old item on this cell.
  taken.point = floor_item->point;
  log_batch_t batch(*system);
  const main_t::floor_outcome_t outcome = node->pick_up_floor_item(*floor_item, *unit, batch);
  taken.bag_index = outcome.bag_index;
  // An empty chain from the node is the sign that nothing was picked up.
  taken.result = outcome.chain ? done : refused;
  // Quiet drops only the log lines, so that equipping or swapping can report in its own words; the
  // chain is still played.
  if (quiet && taken.result == done) batch.lines.clear();
  const auto last = batch.play_after(outcome.chain, floor_item);
  batch.append_pause(last);
  // The index comes from the pick-up, so it is checked before equipping. If it is not valid,
  // equip_code stays 0 and finish_equip() skips the effects of a successful equip.
  if (equip && taken.result != refused && data::bag().valid_position(taken.bag_index)) {
    data::bag().modify();
    taken.equip_code = data::equip(data::bag(), taken.bag_index, get_player_race(), true,
                                   [this] { return player_has_condition_107(); });
  }
  return taken;
}

int32_t io_t::pick_up_item(const data::item_t& item, bool* out) {
  const taken_t taken = take_floor_item(item, false, false);
  if (taken.result == refused) return refused;
  if (out != nullptr) *out = false;
  return done;
}

int32_t io_t::passive_message_id() {
  const auto unit = player();
  // Finds the message that the current gear calls for, or 0. Kind 58 is searched before 59, so its
  // message wins when both match.
  if (!unit || !(unit->has_passive(58) || unit->has_passive(59))) return 0;
  int32_t worn[3];
  for (int slot = 0; slot < 3; ++slot) {
    const int32_t at = data::find_worn_in_slot(data::bag(), get_player_race(), slot);
    // An empty slot counts as id 0 in the condition test.
    worn[slot] = at == data::item_list_t::npos ? 0 : data::bag().records()[static_cast<std::size_t>(at)].id;
  }
  for (const int32_t kind : {58, 59}) {
    int32_t found = 0;
    unit->each_passive(kind, [&](const info::passiveinf_t& record) {
      // The passive's addend doubles as the message id, with any fraction cut off: 301.0 gives
      // message 301, while 0.5 becomes 0 and is passed over.
      const auto amount = static_cast<int32_t>(record.addend);
      if (amount == 0) return false;
      int32_t conditions[3];
      // Copies three 32-bit values, bytes 16 to 27 of the record; memcpy avoids reading them
      // through a pointer of another type.
      std::memcpy(conditions, reinterpret_cast<const std::uint8_t*>(&record) + 16, sizeof conditions);
      if (!test_signed_conditions3(worn, conditions)) return false;
      found = amount;
      return true;
    });
    if (found != 0) return found;
  }
  return 0;
}

void io_t::push_passive_message(int32_t before) {
  const int32_t after = passive_message_id();
  // Speaks only when the gear starts to call for a different message. From 0 to 301 pushes 301,
  // from 301 to 301 stays silent, and so does a drop to 0. The earlier id must therefore be taken
  // before equipping.
  if (after != 0 && after != before) io_support::push_item_message(*system, after, nullptr);
}

int32_t io_t::finish_equip(int32_t code, int32_t item_id) {
  const auto unit = player();
  // Only a positive code brings the gauge refresh and the reveals, but the turn at the end is
  // spent for every code when the player and node exist.
  if (unit && code > 0) {
    io_support::refresh_hp_gauge(*system, *unit);
    // A fresh table holding only this item's passives, so the test for 143 tells whether this item
    // brings it, not whether the player has it from elsewhere.
    data::passive_table_t passives;
    data::insert_passives_of(item_id, passives, 1);
    if (data::table_has_kind(143, passives)) reveal_bag_kinds();
    mark_known(item_id);
  }
  // Code 2 adds message 126 with the player's name, then an effect and a motion on the player.
  // Without a view the whole block is skipped.
  if (code == 2 && unit && system->view) {
    Interface::interface_t& view = *system->view;
    log_batch_t batch(*system);
    const std::int32_t count = get_bt_text_count(2, 126);
    for (std::int32_t i = 0; i < count; ++i) {
      bt_message_t message = get_bt_message(126, i);
      unit::fill_unit_name(message, *unit);
      basic_string_t<char> line = to_narrow_text(message);
      if (!line.empty()) batch.lines.push_back({std::move(line), false});
    }
    auto at = batch.play_after({}, {});
    // The effect follows the last log line; if the batch returned no node, it goes on the second
    // driver.
    driver::has_push_t& where = at ? static_cast<driver::has_push_t&>(*at) : view.second_driver();
    at = view.effect(where, "34", 0.0);
    view.callback(*at, "motion", unit->serial, {11.0}, [] {});
    view.wait_time(view.first_driver(), 0.0);
  }
  const std::shared_ptr<main_t> node = main.lock();
  // Equipping costs the player a turn, submitted as a wait; -1 says that no bag item is named.
  if (node && unit) submit_wait(*node, unit, io_support::dash_flag(*unit), -1);
  return scheduled;
}

int32_t io_t::equip_floor_item(const data::item_t& item, int32_t, frame_t) {
  // Taken before the pick-up, because take_floor_item() equips the item in the same call.
  const int32_t before = passive_message_id();
  const taken_t taken = take_floor_item(item, true, true);
  if (taken.result < 0) return taken.result;
  if (const data::item_t* record = bag_record(taken.bag_index)) {
    // Copied, since the record belongs to the bag and the calls below need the item after the
    // messages are pushed.
    const data::item_t equipped = *record;
    io_support::push_item_message(*system, 121, &equipped);
    push_passive_message(before);
    return finish_equip(taken.equip_code, equipped.id);
  }
  // Without a bag record there is no item message, yet the equip code is still handled and the
  // turn is still spent.
  return finish_equip(taken.equip_code, item.id);
}

int32_t io_t::equip_item(int32_t index, frame_t) {
  data::item_t* record = bag_record(index);
  if (record == nullptr || !player()) return refused;
  // Must precede data::equip(), or push_passive_message() would compare the new gear with itself.
  const int32_t before = passive_message_id();
  data::bag().modify();
  const int32_t code =
      data::equip(data::bag(), index, get_player_race(), true, [this] { return player_has_condition_107(); });
  // Read after equipping, so the message and finish_equip() work with the record as it now stands.
  const data::item_t equipped = data::bag().records()[static_cast<std::size_t>(index)];
  io_support::push_item_message(*system, 121, &equipped);
  push_passive_message(before);
  return finish_equip(code, equipped.id);
}

int32_t io_t::swap_item(const data::item_t& item, bool* out, int32_t index) {
  const auto unit = player();
  if (!unit || bag_record(index) == nullptr) return refused;
  // The whole bag is saved, because the old record is erased before it is known whether the
  // pick-up succeeds.
  const std::vector<data::item_t> backup = data::bag().records();
  data::item_t old = backup[static_cast<std::size_t>(index)];
  if (old.is_equipment() && old.wearer != 0) {
    data::unequip(old);
    data::drop_passive_caches();
    io_support::refresh_hp_gauge(*system, *unit);
  }
  // Erasing first makes room, so a swap can work even with a full bag. From here on, index no
  // longer refers to the old item.
  data::bag().erase(index, true);
  const taken_t taken = take_floor_item(item, false, true);
  if (taken.result == refused) {
    // A refusal puts the saved bag back, including the old item's wearer, which was cleared only
    // in the copy. The caches are dropped again because that gear counts once more.
    data::bag().modify() = backup;
    data::drop_passive_caches();
    return refused;
  }
  // The argument stands in for the message if the pick-up reports no valid bag record.
  data::item_t picked = item;
  if (data::item_t* record = bag_record(taken.bag_index)) {
    // Passive 144 identifies the item on arrival, before it is copied, so the message shows it
    // identified.
    if (unit->has_passive(144) && record->id != 0 && is_unidentified(*record)) identify_item(record);
    picked = *record;
  }
  if (old.info != nullptr) {
    system_t::command_handle_t handle =
        system->view ? system->view->wait_time(system->view->root(), 0.0) : nullptr;
    // The old item goes to the cell the new one came from, so no free cell is searched for as in
    // put_item_down().
    const system_t::added_item_t added = system->add_item(*old.info, taken.point, 6, old, &handle);
    if (added.item) system->add_item_actor(added.handle, *added.item, {}, 0.0);
  }
  // The order matters: the item given up fills the first label, the one received the second.
  io_support::push_item_message(*system, 130, &old, &picked);
  if (out != nullptr) *out = false;
  return swapped;
}

int32_t io_t::activate_trap(const info::unitinf_t* info) {
  const auto trap = find_trap_underfoot(info);
  const auto unit = player();
  const std::shared_ptr<main_t> node = main.lock();
  if (!trap || !unit || !node) return refused;
  log_batch_t batch(*system);
  // The trap's own lines are added before it is sprung, so they stand ahead of those the outcome
  // adds.
  batch.add_lower_lines(*trap);
  const main_t::floor_outcome_t outcome = node->spring_floor_object(*trap, *unit, batch, false);
  // No chain means the trap did not act, and the player's turn is not reported as used.
  if (!outcome.chain) return refused;
  // The pause is attached to the last node of the played batch, so it follows both the lines and
  // the trap's effects.
  batch.append_pause(batch.play(outcome.chain, trap));
  return scheduled;
}

}  // namespace velkor::battle
