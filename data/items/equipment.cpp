#include "battle/battle_presence.h"
#include "battle/bt_config.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "vlib/info_lookups.h"
#include "vlib/random_draws.h"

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

int item_t::check_equip_by(int32_t race) const {
  if (race == 0) return item_no_race;
  if (id == 0 || info == nullptr || !is_equipment()) return item_invalid;
  if (info->kind == 8 || info->kind == 9) return item_ok;
  if (info->kind != 7) return item_not_wearable;
  const info::unitinf_t* race_info = info::find_unitinf(race);
  if (race_info == nullptr) return item_no_race;
  return (static_cast<uint32_t>(race_info->race_mask) & static_cast<uint32_t>(info->stack_limit)) != 0
             ? item_ok
             : item_not_wearable;
}

int item_list_t::check_equip(int32_t position, int32_t race) {
  std::vector<item_t>& list = records();
  if (!valid_position(position)) return item_not_in_list;
  const item_t& item = list[static_cast<size_t>(position)];
  const int code = item.check_equip_by(race);
  if (code != item_ok) return code;
  if (item.is_worn_cursed()) return item_cursed_in_way;
  for (size_t at = 0; at < list.size(); ++at) {
    if (at == static_cast<size_t>(position)) continue;
    if (worn_by(list[at], item.info->kind, race) && list[at].is_cursed()) return item_cursed_in_way;
  }
  return item_ok;
}

int item_list_t::equip(int32_t position, int32_t race, bool in_battle, const std::function<bool()>& ward) {
  std::vector<item_t>& list = modify();
  item_t& item = list[static_cast<size_t>(position)];
  const int32_t current = item.is_equipment() ? item.wearer : 0;
  if (current == race) return 1;
  const int32_t type = item.item_type();
  for (size_t at = 0; at < list.size(); ++at) {
    if (at == static_cast<size_t>(position)) continue;
    item_t& other = list[at];
    if (worn_by(other, type, race) && !other.is_cursed()) {
      other.wearer = 0;
      invalidate_player_passives();
    }
  }
  item.wearer = race;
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

int item_list_t::check_unequip(int32_t position) {
  if (!valid_position(position)) return item_not_in_list;
  const item_t& item = records()[static_cast<size_t>(position)];
  if (!item.is_equipment()) return item_not_wearable;
  return item.is_worn_cursed() ? item_cursed_in_way : item_ok;
}

int32_t item_list_t::find_worn_in_slot(int32_t race, int slot) {
  if (race == 0 || slot < 0 || slot > 2) return npos;
  const std::vector<item_t>& list = records();
  for (size_t at = 0; at < list.size(); ++at)
    if (worn_by(list[at], 7 + slot, race)) return static_cast<int32_t>(at);
  return npos;
}

bool item_t::settle_curse_and_identification(Xorshift::xorshift_t<64>& roller, int32_t curse, int mode) {
  if (curse != 0 && is_equipment()) {
    if (curse == -1) {
      flags &= ~kCursed;
    } else {
      flags |= kCursed;
    }
  }
  if (!battle::is_battle_running()) {
    make_identified();
    return false;
  }
  const uint16_t value = dungeon_state().known_kind_value(id);
  const bool known = (value & 0xFF) != 0;
  const bool by_default = info != nullptr && (info->flags1 & info::unitinf_t::kIdentifiedByDefault);
  bool identified_by_roll;
  if (!known) {
    if (by_default) {
      identified_by_roll = true;
    } else if (info != nullptr && (info->flags1 & info::unitinf_t::kNeverIdentifiedByRoll)) {
      identified_by_roll = false;
    } else {
      const double p = get_config_real(is_equipment() ? 38 : 39, 0.0);
      identified_by_roll = roll_with_streak(identification_streak(), p, roller);
    }
    dungeon_state_for_write().known_kinds_for_write()[id].level = static_cast<uint8_t>(1 + (identified_by_roll ? 1 : 0));
  } else {
    identified_by_roll = (value & 0xFF) >= 2;
    if (value >> 8) {
      make_identified();
      return known;
    }
  }
  if (mode >= 2 || by_default) {
    make_identified();
  } else if ((info != nullptr && (info->flags1 & info::unitinf_t::kInnatelyCursed)) || mode == 1) {
    make_unidentified();
  } else if (is_equipment() && is_cursed()) {
    make_unidentified();
  } else if ((flags & (kIdentified | kUnidentified)) != 0 || id == 0) {
    // already decided
  } else if (identified_by_roll) {
    make_identified();
  } else {
    make_unidentified();
  }
  return known;
}

}  // namespace velkor::data
