/*
 * Moves at most one item between the player's bag and what an NPC carries, in either direction.
 * can_steal and has_loot decide whether a theft is possible, for both the hit test and the AI, and
 * apply then branches on the target's side. Both branches choose an item, take it from its holder
 * and pass it to give_loot, which lets an enemy carry it or stores it in the bag. An item with id
 * 0 stands for "nothing found" all along this path.
 */
#include "battle/logic/belongings/steal_action.h"

#include <array>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle/core/system.h"
#include "battle_records/drop_queries.h"
#include "battle/logic/belongings/belongings_actions.h"
#include "battle/logic/actions/level_actions.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/unit/controllers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/items/equipment.h"
#include "data/items/item_list.h"
#include "data/items/item_making.h"
#include "data/items/item_prices.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/game_sections.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {
namespace {

// What a thief finds on an NPC that holds nothing, one slot each.
constexpr std::array<std::int32_t, 13> kRandomCategories = {
    0x21000020, 0x21000021, 0x21000022, 0x21000023, 0x21000024, 0x21000030, 0x21000030,
    0x21000040, 0x21000060, 0x21000061, 0x21000061, 0x21000062, 0x21000062};

template <class Value>
using weighted_t = data::weighted_entry_t<Value>;

// Shuffled on the theft stream, then one real: the first entry heavier than what is left of it.
template <class Value>
const Value* shuffled_pick(std::vector<weighted_t<Value>>& entries, double total) {
  // Reorders the caller's list, and the returned pointer leads into it, so the list must outlive
  // the result.
  shuffle_from(rule_stream_t::theft, entries);
  double rest = draw_real(rule_stream_t::theft) * total;
  // With weights 3, 10 and 6 and a draw of 0.5, the rest starts at 9.5; 3 is taken off, leaving
  // 6.5, and the entry of 10 is picked.
  for (const weighted_t<Value>& entry : entries) {
    if (entry.weight > rest) return &entry.value;
    rest -= entry.weight;
  }
  // Reached with an empty list, or if the total exceeds the weights in the list.
  return nullptr;
}

// As a floor drop of the record is made.
data::item_t dropped_item(system_t& world, const info::unitinf_t& record) {
  data::item_t item;
  item.id = record.id;
  item.info = &record;
  // Equipment gets its flag instead of a stack; everything else starts as a single piece.
  if (record.kind >= 7 && record.kind <= 9) {
    item.flags = data::item_t::kEquipment;
  } else {
    item.stack_count = 1;
  }
  const info::floorinf_t* floor = world.floor_state ? world.floor_state->floor : nullptr;
  // For these kinds the record gives the stack size and the curse is settled directly, with or
  // without a floor. The others need a floor record to be finished and fall back to the same
  // settling without one.
  if (record.kind == 6 || record.kind == 10 || record.kind == 11) {
    item.stack_count = unit::info_int(&record, 28);
    data::settle_curse_and_identification(item, world.rng_acq[0], 0, 0);
  } else if (floor != nullptr) {
    data::finish_made_item(item, floor, world.rng_acq.data(), world.difficulty, item.stack_count);
  } else {
    data::settle_curse_and_identification(item, world.rng_acq[0], 0, 0);
  }
  return item;
}

data::item_t random_loot(system_t& world) {
  // Each slot is equally likely, so a category listed twice comes up in 2 of 13 draws and the
  // others in 1 of 13.
  const std::int32_t category = kRandomCategories[static_cast<std::size_t>(
      draw_below(rule_stream_t::theft, static_cast<std::int32_t>(kRandomCategories.size())))];
  std::vector<steal_candidate_t> candidates;
  double total = 0.0;
  const std::int32_t level =
      world.floor_state ? static_cast<std::int32_t>(world.floor_state->floor_level) : 0;
  collect_steal_candidates(world.difficulty ? world.difficulty->id : 0, level, category, candidates, total);
  const info::unitinf_t* const* picked = shuffled_pick(candidates, total);
  // A category without candidates yields a default item, which the caller sees as nothing.
  return picked != nullptr ? dropped_item(world, **picked) : data::item_t{};
}

data::item_t configured_loot(system_t& world) {
  const info::unitinf_t* record = info::find_unitinf(data::pick_configured_entry(world.rng_item, false));
  data::item_t item;
  // A missing record or a kind outside 6 to 11 leaves the item as default-made.
  if (record != nullptr && record->kind >= 6 && record->kind <= 11) item.init(record, 0);
  return item;
}

void settle_known_identification(data::item_t& item) {
  if (!item.is_identified() && data::dungeon_state().known_kind_value(item.id) == 2) item.make_identified();
}

bool is_worn(const data::item_t& item) { return item.is_equipment() && item.wearer != 0; }

}  // namespace

robbed_player_scope_t& robbed_player_scope() {
  // One hook for the whole program, made on the first call. It can be empty, so it has to be
  // tested before it is called.
  static robbed_player_scope_t hook;
  return hook;
}

// Relative weights, not chances: against one item of weight 10, an item of weight 20 is taken 2
// times in 3. Zero keeps a category out of the pick.
double theft_weight(std::int32_t category) {
  switch (category) {
    case 0x21000020:
    case 0x21000021:
    case 0x21000022:
    case 0x21000023:
    case 0x21000024:
    case 0x21000050:
      return 3.0;
    case 0x21000030:
      return 6.0;
    case 0x21000040:
    case 0x21000061:
    case 0x21000063:
      return 10.0;
    case 0x21000060:
      return 20.0;
    case 0x21000062:
      return 1.0;
    default:
      return 0.0;
  }
}

bool steal_t::can_steal(unit::unit_t& thief, unit::unit_t& target) {
  if (is_fixture(target) || (thief.type & 0x01) != 0 || (target.type & 0x02) != 0) return false;
  if (!on_player_side(thief)) {
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&thief);
    if (enemy == nullptr) return false;
    // An enemy steals only with empty hands, unless its side byte has bit 0x02 set.
    return (side_byte_b(thief) & 0x02) != 0 || enemy->get_npc_status().carried.empty();
  }
  data::item_list_t& bag = data::bag_section();
  // A thief on the player's side puts the loot in the bag, so a full bag rules the theft out
  // beforehand.
  return static_cast<std::int64_t>(bag.records().size()) < bag.limit();
}

bool steal_t::has_loot(unit::unit_t& target, const info::skillinf_t&, const info::unitinf_t* thief_info) {
  const bool restricted = is_restricted_thief(thief_info);
  const auto takeable = [restricted](const data::item_t& item) {
    return item.info != nullptr && (!restricted || item_category(item) == kRestrictedLoot);
  };
  if (!on_player_side(target)) {
    auto* npc = dynamic_cast<unit::enemy_unit_t*>(&target);
    if (npc == nullptr) return false;
    // An NPC not yet marked counts as worth robbing for a restricted thief without a look at what
    // it carries. Once steal_from_npc has marked it, only matching carried loot counts.
    if (restricted && !npc->get_ai()->marked) return true;
    return npc->any_carried(takeable);
  }
  for (const data::item_t& item : data::bag_section().records())
    if (takeable(item) && !item.is_worn_cursed()) return true;
  return false;
}

bool steal_t::is_hit(target_entry_t& target) {
  if (user == nullptr || !user->unit || !can_steal(*user->unit, *target.unit)) return false;
  // Only the loot answer is cached per unit; can_steal is checked afresh on each call. As in the
  // other hit tests, 0 is a hit.
  return cached_hit(target.unit.get(),
                    [&] { return has_loot(*target.unit, *record, user->unit->info) ? 0 : 1; });
}

bool steal_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level < 2 || !is_hit(target)) return false;
  if (on_player_side(*target.unit)) return steal_from_bag(target);
  if (auto* npc = dynamic_cast<unit::enemy_unit_t*>(target.unit.get())) return steal_from_npc(target, *npc);
  return false;
}

bool steal_t::steal_from_bag(target_entry_t& target) {
  unit::unit_t& robbed = *target.unit;
  // Every refusal in this method goes through here, so the player sees a line for it.
  const auto fail = [&] {
    if (act != nullptr) append_show_log_move(*act, unit_line(174, robbed));
    return false;
  };
  if (robbed.has_passive(12)) return fail();
  const bool restricted = is_restricted_thief(user->unit->info);
  std::vector<weighted_t<std::size_t>> candidates;
  double total = 0.0;
  const std::vector<data::item_t>& items = data::bag_section().records();
  for (std::size_t index = 0; index < items.size(); ++index) {
    const data::item_t& item = items[index];
    if (item.is_worn_cursed()) continue;
    double weight = 0.0;
    // A restricted thief gives all matching items the same weight. For others a worn item weighs
    // 20 whatever its category, and the rest go by theft_weight.
    if (restricted)
      weight = item.info != nullptr && item_category(item) == kRestrictedLoot ? 1.0 : 0.0;
    else if (is_worn(item))
      weight = 20.0;
    else if (item.info != nullptr)
      weight = theft_weight(item_category(item));
    // Dropping zero weights here means that a list with entries also has a total above zero.
    if (weight == 0.0) continue;
    candidates.push_back({weight, index});
    total += weight;
  }
  if (candidates.empty()) return fail();
  const std::size_t* picked = shuffled_pick(candidates, total);
  if (picked == nullptr) return fail();

  std::vector<data::item_t>& bag = data::bag_section().modify();
  data::item_t& taken = bag[*picked];
  // The copy is what the thief receives; the reference to the bag record is no longer valid once
  // the record is erased.
  data::item_t copy = taken;
  if (copy.is_equipment())
    copy.wearer = 0;
  else
    copy.stack_count = 1;
  // From a stack of 5 the bag keeps 4 and the copy carries 1. A last piece or equipment leaves the
  // bag entirely, unequipped first while its record still exists.
  if (!taken.is_equipment() && taken.stack_count > 1) {
    --taken.stack_count;
  } else {
    data::unequip(taken);
    bag.erase(bag.begin() + static_cast<std::ptrdiff_t>(*picked));
  }
  if (!give_loot(target, copy, 87)) return fail();
  if (dynamic_cast<unit::player_unit_t*>(&robbed) != nullptr && act != nullptr && robbed_player_scope())
    robbed_player_scope()(*act, robbed);
  return true;
}

bool steal_t::give_loot(target_entry_t& target, const data::item_t& item, std::int32_t message_id) {
  if (item.id == 0 || user == nullptr || !user->unit) return false;
  unit::unit_t& thief = *user->unit;
  if (!on_player_side(thief)) {
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&thief);
    if (enemy == nullptr) return false;
    // An enemy takes the item without a capacity test. The given message id is used only on this
    // branch; the bag branch has its own.
    enemy->carry(item);
    target.theft_message = 1;
    if (act != nullptr) append_show_log_move(*act, item_label_line(message_id, item));
    keep_fleeing(*enemy);
    return true;
  }
  if (is_worn(item)) return false;
  return store_in_bag(target, item);
}

// Taken by value, so settling the identification doesn't touch the caller's item, which may still
// have to go back to the NPC.
bool steal_t::store_in_bag(target_entry_t& target, data::item_t item) {
  // Asked before anything changes, so a refusal leaves the bag, the target and the log as they
  // were.
  if (data::bag_section().check_add(item) != data::item_ok) return false;
  settle_known_identification(item);
  data::bag_section().add(item);
  target.theft_message = 1;
  if (act != nullptr) append_show_log_move(*act, item_label_line(149, item));
  return true;
}

data::item_t steal_t::find_loot(unit::enemy_unit_t& npc, bool restricted) {
  // A restricted thief takes only matching carried loot and never reaches the random pick below.
  if (restricted)
    return npc.take_carried([](const data::item_t& item) {
      return item.info != nullptr && item_category(item) == kRestrictedLoot;
    });
  data::item_t item = npc.take_carried([](const data::item_t& held) { return held.info != nullptr; });
  // The chance is drawn only when the NPC held nothing usable, so robbing one that carries loot
  // doesn't use this draw.
  if (item.id == 0 && world != nullptr && roll_chance(rule_stream_t::theft, get_config_real(96, 0.1)))
    item = random_loot(*world);
  return item;
}

bool steal_t::steal_from_npc(target_entry_t& target, unit::enemy_unit_t& npc) {
  data::item_t item = find_loot(npc, is_restricted_thief(user->unit->info));
  // The last resort for both sorts of thief, tried when find_loot comes back with nothing.
  if (item.id == 0 && world != nullptr) item = configured_loot(*world);
  if (item.id == 0) return false;
  // Set as soon as loot is found, before it is handed over, so the NPC stays marked even if the
  // item is refused and returned.
  npc.get_ai()->marked = true;
  if (give_loot(target, item, 149)) return true;
  // Refused by the thief or the bag: the NPC holds it again rather than the item vanishing.
  npc.carry(item);
  return false;
}

std::int32_t steal_t::ai_check(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& record,
                               std::int32_t mode) {
  // Asks the checks directly instead of through is_hit, so an AI trial leaves no cached answer
  // behind. 0 means the theft is possible; otherwise 2 is given only in mode 1 to a user with side
  // bit 0x02, and 1 in the remaining cases.
  if (can_steal(user, target) && has_loot(target, record, user.info)) return 0;
  return (side_byte_b(user) & 0x02) != 0 && mode == 1 ? 2 : 1;
}

}  // namespace velkor::battle::logic
