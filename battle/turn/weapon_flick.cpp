/*
 * Decides whether a use costs the player its worn weapon, and performs the throw that follows. The
 * check is installed as a rule hook and only answers yes or no; flick_weapon is a separate step
 * that turns the player round, prepares a throw and executes it. Both find the weapon through the
 * same lookup in the bag.
 */
#include "battle/turn/weapon_flick.h"

#include <memory>

#include "battle/core/system.h"
#include "battle/io/battle_io.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/context/use_context.h"
#include "battle/turn/use_execution.h"
#include "battle/unit/object.h"
#include "data/items/equipment.h"
#include "data/items/item_list.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kFlickGuardPassive = 12;
constexpr std::int32_t kFlickPassive = 102;
// The slot of the worn weapon (item type 7).
constexpr int kWeaponSlot = 0;
constexpr std::uint8_t kFlickThrowOptions = 0x03;
// The throw preparation's target cell for a throw behind the player (the quiet throw's mode).
constexpr std::int32_t kBehindTargetCell = -1;

std::int32_t worn_weapon_index(const unit::unit_t& player) {
  return data::find_worn_in_slot(data::bag(), unit::info_int(player.info, 0), kWeaponSlot);
}

bool user_may_lose_weapon(unit::unit_t& user, const use_context_t& context) {
  if ((user.type & 0x01) == 0) return false;
  // Uses that involve an item, or that carry a first value, as a bare record use can, never cost
  // the weapon.
  if (context.item_copy != nullptr || context.item_id != 0 || context.reserved_1 != 0) return false;
  // Written as a negated comparison so that a NaN is refused too; 0.5 hit points also count as too
  // few.
  if (!(user.get_raw_hp() >= 1.0) || user.has_passive(kFlickGuardPassive)) return false;
  const info::skillinf_t* record = context.second_skill != nullptr ? context.second_skill : context.skill;
  return record != nullptr && (record->flags_83 & 0x02) != 0;
}

// One try per occurrence of each passive-102 record of the target, each at the record's r1.
bool target_flicks(const unit::unit_t& target) {
  for (const auto& [record, count] : target.collect_passives(kFlickPassive)) {
    if (record == nullptr) continue;
    const double chance = passive_real(*record, 1);
    // A record with count 3 gets up to three rolls. The first success ends the whole search, so no
    // further numbers are drawn from the stream.
    for (std::int32_t i = 0; i < count; ++i)
      if (roll_chance(rule_stream_t::weapon_flick, chance)) return true;
  }
  return false;
}

}  // namespace

bool weapon_flick_check(unit::unit_t& user, const use_context_t& context,
                        const std::vector<hit_record_t>& hits) {
  // The tests that draw no random numbers come first, so the flick stream advances only when the
  // weapon could really go.
  if (!user_may_lose_weapon(user, context) || user.owner == nullptr) return false;
  const std::int32_t index = worn_weapon_index(user);
  if (index == data::item_list_t::npos) return false;
  io_t io(user.owner, user.owner->controller);
  if (!io.can_flick_item(index)) return false;
  data::dungeon_state_for_write();
  for (const hit_record_t& hit : hits) {
    if (hit.hit && hit.target && target_flicks(*hit.target)) return true;
  }
  return false;
}

bool flick_weapon(act::orders_t& orders, unit::unit_t& player) {
  if (player.owner == nullptr) return false;
  const std::int32_t worn = worn_weapon_index(player);
  // With no weapon worn the index is one past the last bag record, 12 for a bag of 12, and the
  // throw preparation decides what becomes of it.
  const auto index =
      worn != data::item_list_t::npos ? worn : static_cast<std::int32_t>(data::bag().records().size());
  const std::int32_t kept = player.dir;
  // Half a turn on eight directions: 6 becomes 2. The preparation and the execution both run with
  // this facing.
  player.dir = (kept + 4) % 8;
  ++act::event_serial();
  io_t io(player.owner, player.owner->controller);
  std::unique_ptr<use_context_t> context = io.prepare_throw_use(index, kBehindTargetCell);
  if (!context) {
    // Each way out after the turn must put the facing back, so a new early return needs the same
    // line.
    player.dir = kept;
    return false;
  }
  std::shared_ptr<act::action_t> action;
  const std::int32_t executed =
      execute_turn_use(orders, action, player, false, *context, nullptr, nullptr, kFlickThrowOptions);
  player.dir = kept;
  return executed != 0;
}

void install_weapon_flick_check() { rule_hooks().weapon_flick_check = weapon_flick_check; }

}  // namespace velkor::battle::logic
