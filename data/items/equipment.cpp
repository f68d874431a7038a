/*
 * Decides who may wear an item, changes the wearer inside a list, and settles the curse and
 * identification of new items. The check functions only answer codes, while equip changes the list
 * without testing position or race, so its caller runs check_equip first. A worn item stays in its
 * list with the race in its wearer field. When equip changes a wearer or a curse it also
 * invalidates the player's passives, which would otherwise stay stale.
 */
#include "data/items/equipment.h"

#include "battle_records/battle_presence.h"
#include "battle_records/bt_config.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"

namespace velkor::data {
namespace {

// The identification rolls keep one streak for the whole process.
streak_state_t& identification_streak() {
  static streak_state_t state;
  return state;
}

bool worn_by(const item_t& record, int32_t type, int32_t race) {
  return record.info != nullptr && record.info->kind == type && record.is_equipment() && record.wearer == race;
}

}  // namespace

int check_equip_by(const item_t& item, int32_t race) {
  if (race == 0) return item_no_race;
  if (item.id == 0 || item.info == nullptr || !item.is_equipment()) return item_invalid;
  // Kinds 8 and 9 fit any race except 0, even one without a unit record.
  if (item.info->kind == 8 || item.info->kind == 9) return item_ok;
  if (item.info->kind != 7) return item_not_wearable;
  const info::unitinf_t* race_info = info::find_unitinf(race);
  if (race_info == nullptr) return item_no_race;
  // For kind 7 stack_limit is a bit mask of races, not a count: 6 admits race masks 2 and 4 but
  // refuses 1.
  return (static_cast<uint32_t>(race_info->race_mask) & static_cast<uint32_t>(item.info->stack_limit)) != 0
             ? item_ok
             : item_not_wearable;
}

int check_equip(item_list_t& items, int32_t position, int32_t race) {
  std::vector<item_t>& list = items.records();
  if (!items.valid_position(position)) return item_not_in_list;
  const item_t& item = list[static_cast<size_t>(position)];
  const int code = check_equip_by(item, race);
  if (code != item_ok) return code;
  if (item.is_worn_cursed()) return item_cursed_in_way;
  for (size_t at = 0; at < list.size(); ++at) {
    if (at == static_cast<size_t>(position)) continue;
    // A cursed item of the same kind on this race can't be displaced, so it blocks the new one.
    if (worn_by(list[at], item.info->kind, race) && list[at].is_cursed()) return item_cursed_in_way;
  }
  return item_ok;
}

int equip(item_list_t& items, int32_t position, int32_t race, bool in_battle, const std::function<bool()>& ward) {
  std::vector<item_t>& list = items.modify();
  item_t& item = list[static_cast<size_t>(position)];
  const int32_t current = item.is_equipment() ? item.wearer : 0;
  if (current == race) return 1;
  const int32_t type = item.item_type();
  for (size_t at = 0; at < list.size(); ++at) {
    if (at == static_cast<size_t>(position)) continue;
    item_t& other = list[at];
    // A cursed item is left worn here; check_equip is what keeps a second one of its kind from
    // joining it.
    if (worn_by(other, type, race) && !other.is_cursed()) {
      other.wearer = 0;
      invalidate_player_passives();
    }
  }
  item.wearer = race;
  // Outside a battle the curse is lifted without asking ward, and the identification stays as it
  // was.
  if (!in_battle) {
    item.flags &= ~item_t::kCursed;
    invalidate_player_passives();
    return 1;
  }
  item.make_identified();
  const bool innate = item.info != nullptr && (item.info->flags1 & info::unitinf_t::kInnatelyCursed);
  if (innate || item.is_cursed()) {
    item.flags |= item_t::kCursed;
    invalidate_player_passives();
    // An empty ward counts as no protection, so the curse holds and the answer is 2.
    if (ward && ward()) {
      item.flags &= ~item_t::kCursed;
      invalidate_player_passives();
      return 1;
    }
    return 2;
  }
  item.flags &= ~item_t::kCursed;
  invalidate_player_passives();
  return 1;
}

int check_unequip(item_list_t& items, int32_t position) {
  if (!items.valid_position(position)) return item_not_in_list;
  const item_t& item = items.records()[static_cast<size_t>(position)];
  if (!item.is_equipment()) return item_not_wearable;
  return item.is_worn_cursed() ? item_cursed_in_way : item_ok;
}

int32_t find_worn_in_slot(item_list_t& items, int32_t race, int slot) {
  // Slots 0 to 2 stand for kinds 7 to 9, so slot 1 looks for kind 8.
  if (race == 0 || slot < 0 || slot > 2) return item_list_t::npos;
  const std::vector<item_t>& list = items.records();
  for (size_t at = 0; at < list.size(); ++at)
    if (worn_by(list[at], 7 + slot, race)) return static_cast<int32_t>(at);
  return item_list_t::npos;
}

bool settle_curse_and_identification(item_t& item, Xorshift::xorshift_t<64>& roller, int32_t curse, int mode) {
  // A curse of -1 clears the flag, 0 leaves it alone and any other value sets it; stacks are never
  // touched.
  if (curse != 0 && item.is_equipment()) {
    if (curse == -1) {
      item.flags &= ~item_t::kCursed;
    } else {
      item.flags |= item_t::kCursed;
    }
  }
  if (!battle::is_battle_running()) {
    item.make_identified();
    return false;
  }
  // The low byte is 0 for a kind not met yet, 1 once met without identification and 2 once
  // identified; a nonzero high byte identifies the item at once.
  const uint16_t value = dungeon_state().known_kind_value(item.id);
  const bool known = (value & 0xFF) != 0;
  const bool by_default = item.info != nullptr && (item.info->flags1 & info::unitinf_t::kIdentifiedByDefault);
  bool identified_by_roll;
  if (!known) {
    if (by_default) {
      identified_by_roll = true;
    } else if (item.info != nullptr && (item.info->flags1 & info::unitinf_t::kNeverIdentifiedByRoll)) {
      identified_by_roll = false;
    } else {
      const double p = get_config_real(item.is_equipment() ? 38 : 39, 0.0);
      identified_by_roll = roll_with_streak(identification_streak(), p, roller);
    }
    // Storing the outcome lets later items of this kind reuse it instead of rolling again. The
    // return value is still false for this first one, because known was read before the write.
    dungeon_state_for_write().known_kinds_for_write()[item.id].level =
        static_cast<uint8_t>(1 + (identified_by_roll ? 1 : 0));
  } else {
    identified_by_roll = (value & 0xFF) >= 2;
    if (value >> 8) {
      item.make_identified();
      return known;
    }
  }
  // The first match wins: mode 2 or a kind identified by default beats even a curse, then mode 1
  // and curses hide the item, and the roll decides only what is still open.
  if (mode >= 2 || by_default) {
    item.make_identified();
  } else if ((item.info != nullptr && (item.info->flags1 & info::unitinf_t::kInnatelyCursed)) || mode == 1) {
    item.make_unidentified();
  } else if (item.is_equipment() && item.is_cursed()) {
    item.make_unidentified();
  } else if ((item.flags & (item_t::kIdentified | item_t::kUnidentified)) != 0 || item.id == 0) {
    // already decided
  } else if (identified_by_roll) {
    item.make_identified();
  } else {
    item.make_unidentified();
  }
  return known;
}

}  // namespace velkor::data
