/*
 * Makes units forget: one action wipes the floor's map knowledge and hides traps again, one turns
 * identified bag items back to unidentified, and one has the AI of an npc reverse its log. The map
 * action does its work in before_compute() without looking at targets, changing the state first
 * and then building the display from the detection that remains. The item and log actions work
 * target by target in apply(), behind the same tests of hit level, remaining HP and special units.
 */
#include "battle/logic/floor/memory_loss_actions.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/orders/markers/detection_suborders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/conditions/change_hooks.h"
#include "battle/logic/floor/detection_actions.h"
#include "battle/logic/floor/floor_effect_actions.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/movement/move_actions.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "data/items/item_list.h"
#include "data/sections/dungeon_values.h"
#include "vlib/random/random_engine.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kMapKeptCode = 14;
constexpr std::int32_t kMapForgottenMessage = 112;
constexpr std::int32_t kWholeMapForgottenMessage = 113;
constexpr std::int32_t kItemsForgottenMessage = 103;
constexpr std::uint32_t kKeptDetection = 0xC0;
constexpr std::uint32_t kViewFlagsForgotten = 0x0F;

bool is_player(const target_entry_t* entry) {
  return entry != nullptr && entry->unit && (entry->unit->type & 0x01) != 0;
}
bool map_never_forgotten(const system_t& world) {
  return world.difficulty != nullptr && (world.difficulty->flags & 0x01) != 0;
}

// The two bits under 0x18 are compared as a number, so a value above kIdentified counts as
// identified too.
bool is_identified(const data::item_t& item) { return (item.flags & 0x18) >= data::item_t::kIdentified; }
void unidentify(data::item_t& item) {
  item.flags = (item.flags & ~data::item_t::kIdentified) | data::item_t::kUnidentified;
}

// The upper edges are outside: an area from 2 to 4 holds 2 and 3 but not 4.
bool inside(const grid_point_t& point, const grid_rect_t& area) {
  return point.x >= area.x0 && point.x < area.x1 && point.z >= area.z0 && point.z < area.z1;
}

// The trap whose effect this use is stays as it is.
bool is_causing_trap(const unit::ltrap_t& trap, const use_context_t* context, const target_entry_t* user) {
  if (!is_trap_use(context)) return false;
  // A serial names the trap exactly. Without one, the trap must share the use's record and lie
  // under the user's area, so with no user nothing matches.
  if (context->floor_object_serial != 0) return trap.serial == context->floor_object_serial;
  return trap.info == context->floor_object_record && user != nullptr && user->unit &&
         inside(trap.point, user->unit->area);
}

std::vector<std::int32_t> rehide_traps(system_t& world, const use_context_t* context,
                                       const target_entry_t* user) {
  std::vector<std::int32_t> hidden;
  for (const cell_index_t::entry_t& entry : world.lowers.entries) {
    auto* trap = dynamic_cast<unit::ltrap_t*>(entry.object.get());
    // Only traps with bit 0 set in byte 71 of their record are hidden again. The record is tested
    // for null first because the byte is read from it.
    if (trap == nullptr || trap->info == nullptr || (byte_at(trap->info, 71) & 0x01) == 0) continue;
    if (is_causing_trap(*trap, context, user)) continue;
    trap->ext = true;
    hidden.push_back(trap->serial);
  }
  return hidden;
}

// Returns without a change when the floor has no structure or no map. still_known means that
// detection bit 0 outlived the reset; the map is then revealed again after the redraw.
void forget_radar(system_t& world, bool still_known) {
  if (!world.stratum || !world.stratum->structure) return;
  stratum::floor_structure_t& structure = *world.stratum->structure;
  if (!structure.rogue_map) return;
  structure.clear_marks();
  structure.radar.redraw_radar_map(*structure.rogue_map);
  if (still_known) structure.reveal_radar_map();
}

// Every floor object and special unit is shown afresh under the new detection.
void reset_markers(system_t& world, act::action_t& action, std::uint32_t detection) {
  std::vector<std::int32_t> serials;
  for (const cell_index_t::entry_t& entry : world.lowers.entries)
    if (entry.object) serials.push_back(entry.object->serial);
  for (const auto& [serial, unit] : world.units)
    if (unit && is_special_unit(*unit)) serials.push_back(serial);
  // With nothing to list, a plain detection update is sent instead, so the action carries the new
  // detection either way.
  if (serials.empty())
    append_suborder(action, std::make_shared<act::update_detect_so>(detection));
  else
    append_suborder(action, std::make_shared<act::reset_marker_t>(detection, std::move(serials)));
}

}  // namespace

// Refuses an item without a record, one whose record has bit 0 of byte 68 set, equipment that
// someone wears, and an item with id 0.
bool is_forgettable(const data::item_t& item) {
  if (item.info == nullptr || (byte_at(item.info, 68) & 0x01) != 0) return false;
  if (item.is_equipment() && item.wearer != 0) return false;
  return item.id != 0;
}

// A negative k keeps half, rounded down: 5 items keep 2. Otherwise k items are lost: 5 with k 2
// keep 3, and k 9 is clamped to keep 0. The 64-bit arithmetic keeps extreme values of k from
// overflowing.
std::int32_t items_kept(std::int32_t count, std::int32_t k) {
  const std::int64_t kept =
      k < 0 ? count - (static_cast<std::int64_t>(count) + 1) / 2 : static_cast<std::int64_t>(count) - k;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(kept, 0, count));
}

bool forget_map_t::before_compute(const targets_t&) {
  if (world == nullptr) return false;
  // A disarmed trap or a difficulty with bit 0 set leaves the map as it is; only the code for a
  // kept map is marked.
  if ((context != nullptr && context->is_disarmed_trap()) || map_never_forgotten(*world)) {
    mark_player_trap_use(act, user, context, kMapKeptCode);
    return false;
  }
  // The cleared bits include bit 1, which reveal_type() reads, so enemies are no longer shown
  // across the whole floor.
  data::floor_flag_word(data::dungeon_state_for_write()) &= ~kViewFlagsForgotten;
  combined_flags_t& flags = world->conditions;
  // Must be read before the reset below, since the second message depends on the knowledge held
  // until now.
  const bool known_before = flags.values && ((*flags.values)[0] & 0x01) != 0;
  // Only bits 6 and 7 survive, so 0xC3 becomes 0xC0. The mask and the cleared list must come
  // before update(), because the detection used from here on is read from the values after it.
  permanent_detection(flags) &= kKeptDetection;
  flags.added.clear();
  flags.update();
  flags.map_knowledge = 0;
  const std::uint32_t detection = (*flags.values)[0];
  const bool known_after = (detection & 0x01) != 0;
  forget_radar(*world, known_after);
  const std::vector<std::int32_t> hidden = rehide_traps(*world, context, user);
  // The map is forgotten with or without an action; only the display and the messages need one.
  if (act != nullptr) {
    reset_markers(*world, *act, detection);
    for (const std::int32_t serial : hidden)
      append_suborder(*act, std::make_shared<act::ignite_actor_t>(serial, false, false));
    append_show_log_move(*act, message_line(get_bt_message(kMapForgottenMessage, 0)));
    if (known_before && !known_after)
      append_show_log_move(*act, message_line(get_bt_message(kWholeMapForgottenMessage, 0)));
  }
  if (user != nullptr && user->unit) queue_unit_recheck(*user->unit);
  mark_player_trap_use(act, user, context, kTrapUseCode);
  return true;
}

bool forget_item_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level < 2 || !target.unit || target.unit->get_raw_hp() < 1.0 ||
      is_special_unit(*target.unit) || !is_player(&target))
    return false;
  std::vector<data::item_t>& bag = data::bag().modify();
  data::dungeon_state_for_write();
  const bool shuffled = int_at(record, 40) != 0;
  // The bag must be shuffled before the list below is built: it holds pointers into the bag, and
  // moving items afterwards would make them point at other items.
  if (shuffled) shuffle_from(rule_stream_t::bag_shuffle, bag);
  std::vector<data::item_t*> known;
  for (data::item_t& item : bag)
    if (is_forgettable(item) && is_identified(item)) known.push_back(&item);
  // With fewer than three identified items there is no draw, and every forgettable item is reset,
  // including those that were not identified.
  if (known.size() < 3) {
    for (data::item_t& item : bag)
      if (is_forgettable(item)) unidentify(item);
  } else {
    // Shuffling the pointers makes the choice random while the bag keeps its order; the loop then
    // takes from the front. With 8 known and k 3, 5 are kept and indexes 0, 1 and 2 are forgotten.
    shuffle_from(rule_stream_t::bag_shuffle, known);
    const std::int32_t low = int_at(record, 32);
    const std::int32_t high = int_at(record, 36);
    // Equal or reversed bounds use the low one without a draw.
    const std::int32_t k = low < high ? draw_uniform_int({low, high}) : low;
    const auto count = static_cast<std::int32_t>(known.size());
    const std::int32_t kept = items_kept(count, k);
    for (std::int32_t still = count; still > kept; --still)
      unidentify(*known[static_cast<std::size_t>(count - still)]);
  }
  if (!shuffled && subject.info != nullptr && (byte_at(subject.info, 70) & 0x20) != 0 && act != nullptr &&
      (act->options & 0x01) != 0)
    subject.codes.push_back(kTrapUseCode);
  target.unit->reset_caches();
  if (act != nullptr) append_show_log_move(*act, message_line(get_bt_message(kItemsForgottenMessage, 0)));
  if (is_trap_use(context)) subject.codes.push_back(kTrapUseCode);
  return true;
}

// Unlike the item action, this is not limited to the player. A target that passes the tests but is
// no npc, or an npc without an AI, still counts as applied, though nothing is reversed.
bool rev_log_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level < 2 || !target.unit || target.unit->get_raw_hp() < 1.0 ||
      is_special_unit(*target.unit))
    return false;
  auto* npc = dynamic_cast<unit::npc_unit_t*>(target.unit.get());
  if (npc == nullptr || world == nullptr) return true;
  if (ai_t* ai = npc->get_ai()) ai->reverse_log(*world, {npc->area.x0, npc->area.z0});
  return true;
}

}  // namespace velkor::battle::logic
