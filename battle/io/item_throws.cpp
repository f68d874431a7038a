// Throwing from the bag and from the floor: the thrown piece first lies on the player's cell as
// a floor item of its own, then the mode's action skill carries it.
#include <cstdint>
#include <memory>

#include "battle/core/system.h"
#include "battle/io/battle_io.h"
#include "battle/io/io_support.h"
#include "battle/logic/context/use_context.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "data/items/equipment.h"
#include "data/items/item_list.h"
#include "data/passives/passive_caches.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {
namespace {

using io_support::info_flags;

// Both the starting choice of item_throw_skill and its last resort, so an item without info or
// with an unlisted kind is still carried by this skill.
constexpr std::int32_t kPlainThrow = 0x10000030;
// Added to the chosen skill id, so each stronger variant sits 0x30 above its base: 0x10000034
// becomes 0x10000064.
constexpr std::int32_t kStrongerThrowOffset = 0x30;

// The action skill of a throw mode; null for a mode without one.
const info::skillinf_t* action_skill(std::int32_t mode) {
  // Here -1 is a mode like the others, not an error value. A null from any other mode makes the
  // throw functions refuse before they touch the bag or the floor.
  switch (mode) {
    case -1:
      return info::find_skillinf(0x1000002b);
    case 0:
      return info::find_skillinf(0x10000020);
    case 1:
      return info::find_skillinf(0x10000029);
    case 2:
      return info::find_skillinf(0x1000002a);
    default:
      return nullptr;
  }
}

// The skill that carries a thrown item, by its kind and category.
const info::skillinf_t* item_throw_skill(const data::item_t& item, const unit::unit_t& player) {
  std::int32_t chosen = kPlainThrow;
  if (item.info != nullptr) {
    const std::int32_t category = item.info->family_id;
    switch (item.info->kind) {
      case 6:
        chosen = 0x10000034;
        break;
      case 7:
        chosen = 0x10000031;
        break;
      case 8:
        chosen = 0x10000032;
        break;
      case 9:
        chosen = 0x10000033;
        break;
      case 10:
        if (category == 0x21000060 || category == 0x21000061) {
          // These two categories are carried by a skill whose id equals the item's own. It returns
          // at once, so the passive 128 upgrade below does not apply. Without such a skill,
          // kPlainThrow stays chosen and can still be upgraded.
          if (const info::skillinf_t* own = info::find_skillinf(item.id)) return own;
        } else if (category == 0x21000062) {
          chosen = 0x10000035;
        } else if (category == 0x21000063) {
          // Keeps the low 16 bits of the item id and forces bit 6 on: id 0x22000105 gives 0x0105,
          // then 0x10000145. Items that differ only in bit 6 or in the upper half share one skill.
          chosen = (item.id & 0xffbf) | 0x10000040;
        }
        break;
      default:
        break;
    }
  }
  if (player.has_passive(128)) {
    // A missing stronger variant is no error: the lookup falls through to the unshifted skill,
    // then to the plain throw.
    if (const info::skillinf_t* stronger = info::find_skillinf(chosen + kStrongerThrowOffset))
      return stronger;
  }
  if (const info::skillinf_t* skill = info::find_skillinf(chosen)) return skill;
  return info::find_skillinf(kPlainThrow);
}

// The null test also protects the callers, which dereference the item's info for add_item once
// this has returned true.
bool throwable(const data::item_t& item) {
  return item.info != nullptr && (info_flags(item, 0x44) & 0x80) != 0;
}

// The throw is meant for the player's side: the throwing skill's byte 0x55 bit 2, unless the
// item's byte 0x47 bit 2 is set.
bool meant_for_player_side(const info::skillinf_t& throwing, const data::item_t& item) {
  const bool skill_bit = (reinterpret_cast<const std::uint8_t*>(&throwing)[0x55] & 0x04) != 0;
  return skill_bit && (info_flags(item, 0x47) & 0x04) == 0;
}

}  // namespace

// The target resolution is not built yet: no throw reaches anything, so every throw avoids the
// player's side and reaches no target.
bool io_t::throw_avoids_player_side(int32_t index, int32_t mode) {
  const data::item_t* record = io_support::bag_record(index);
  const auto unit = player();
  // The same conditions open prepare_throw, so false here can also mean that the throw itself
  // would be refused. This is a query and changes nothing.
  if (action_skill(mode) == nullptr || !unit || record == nullptr || record->is_worn_cursed()) return false;
  const info::skillinf_t* throwing = item_throw_skill(*record, *unit);
  if (throwing == nullptr) return false;
  if (meant_for_player_side(*throwing, *record)) return true;
  return true;
}

bool io_t::throw_reaches_target_side(int32_t index, int32_t mode) {
  const data::item_t* record = io_support::bag_record(index);
  const auto unit = player();
  if (action_skill(mode) == nullptr || !unit || record == nullptr || record->is_worn_cursed()) return false;
  return false;
}

// Turns a bag entry into a floor item and returns it, or null on refusal. The mode, item and skill
// checks all come before the first change.
std::shared_ptr<unit::litem_t> io_t::prepare_throw(int32_t index, int32_t mode) {
  const auto unit = player();
  data::item_t* record = io_support::bag_record(index);
  if (action_skill(mode) == nullptr || !unit || record == nullptr || record->is_worn_cursed()) return nullptr;
  if (!throwable(*record) || item_throw_skill(*record, *unit) == nullptr) return nullptr;
  // A worn piece comes off first. The copy below is taken afterwards, so it carries whatever
  // unequip changed in the record; passive caches and the hp gauge follow the new state.
  if (record->is_equipment() && record->wearer != 0) {
    data::bag().modify();
    data::unequip(*record);
    data::drop_passive_caches();
    io_support::refresh_hp_gauge(*system, *unit);
  }
  // Works on a copy because the bag entry is erased further down. From a stack only one piece goes
  // to the floor: a stack of 5 yields a piece with count 1, while equipment keeps its count.
  data::item_t piece = *record;
  if (!piece.is_equipment()) piece.stack_count = 1;
  const grid_rect_t area = unit::current_area(*unit);
  const system_t::added_item_t added = system->add_item(*piece.info, {area.x0, area.z0}, 6, piece);
  if (!added.item) return nullptr;
  // Erased only after the floor has accepted the piece, so a failed add_item leaves the entry in
  // the bag.
  data::bag().erase(index, false);
  if (system->view) system->view->hide(system->view->first_driver(), added.item->serial, true);
  return added.item;
}

// The context is owned here and outlives run_item_use. A null context stands for every refusal
// made during preparation.
int32_t io_t::throw_item(int32_t index, frame_t, int32_t mode) {
  const std::unique_ptr<logic::use_context_t> use = prepare_throw_use(index, mode);
  return use ? run_item_use(*use) : refused;
}

bool io_t::can_flick_item(int32_t index) {
  const data::item_t* record = io_support::bag_record(index);
  return record != nullptr && record->is_equipment() && record->wearer != 0 && !record->is_worn_cursed();
}

// The parameter target_cell is used as the throw mode: throw_item passes its mode here, and it
// goes on to prepare_throw and action_skill.
std::unique_ptr<logic::use_context_t> io_t::prepare_throw_use(int32_t index, int32_t target_cell) {
  const auto unit = player();
  if (!unit || io_support::bag_record(index) == nullptr) return nullptr;
  // Copied, and the throwing skill picked, before prepare_throw takes off or erases the piece. The
  // passive 128 test thus sees the player as he was before the throw.
  const data::item_t item = *io_support::bag_record(index);
  const info::skillinf_t* throwing = item_throw_skill(item, *unit);
  const std::shared_ptr<unit::litem_t> thrown = prepare_throw(index, target_cell);
  if (!thrown) return nullptr;
  // Cannot be null at this point, since prepare_throw has already refused modes without an action
  // skill.
  const info::skillinf_t* action = action_skill(target_cell);
  auto use = std::make_unique<logic::use_context_t>(action, 0, std::weak_ptr<unit::unit_t>{}, 0);
  use->init_from_item(thrown, action, throwing, std::shared_ptr<void>());
  return use;
}

// Throws the first throwable floor item under the player that has the same id as `item`. The match
// is by id only, so it need not be the very object the caller looked at.
int32_t io_t::throw_floor_item(const data::item_t& item, int32_t, frame_t, int32_t mode) {
  const auto unit = player();
  const info::skillinf_t* action = action_skill(mode);
  if (action == nullptr || !unit) return refused;
  for (const auto& object : system->lowers.collect_in_area(unit::current_area(*unit))) {
    auto floor_item = std::dynamic_pointer_cast<unit::litem_t>(object);
    if (!floor_item || floor_item->item.id != item.id || !throwable(floor_item->item)) continue;
    const info::skillinf_t* throwing = item_throw_skill(floor_item->item, *unit);
    if (throwing == nullptr) continue;
    std::shared_ptr<unit::litem_t> thrown = floor_item;
    // Splits one piece off a stack: 5 becomes 4 on the floor plus a new item of 1. The count drops
    // only after add_item succeeds, so a refusal leaves the stack whole. A single item or
    // equipment is thrown as the existing object.
    if (!floor_item->item.is_equipment() && floor_item->item.stack_count >= 2) {
      data::item_t piece = floor_item->item;
      piece.stack_count = 1;
      const system_t::added_item_t added = system->add_item(*piece.info, floor_item->point, 1, piece);
      if (!added.item) return refused;
      --floor_item->item.stack_count;
      if (system->view) system->view->hide(system->view->first_driver(), added.item->serial, true);
      thrown = added.item;
    }
    logic::use_context_t use(action, 0, {}, 0);
    use.init_from_item(thrown, action, throwing, std::shared_ptr<void>());
    return run_item_use(use);
  }
  return refused;
}

}  // namespace velkor::battle
