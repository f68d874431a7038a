/*
 * Resets items between runs, tests the player's HP, fills shortcut slots and sets up test values.
 * Each function works directly on the bag, the dungeon state, the shortcut section or the player
 * status record. A shortcut id is first turned into a packed 64-bit entry, and the slot is written
 * only if that succeeds.
 */
#include "data/script_bodies/player_script_bodies.h"

#include <algorithm>
#include <cfloat>

#include "battle_records/bt_config.h"
#include "data/items/item_list.h"
#include "data/items/item_record.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"

namespace velkor::data {
namespace {

constexpr int kShortcutSlots = 10;

// The entry an id gives, or false when the id is refused.
bool shortcut_entry(int32_t id, int32_t extra, int64_t& entry) {
  // Puts high in the upper 32 bits and low in the lower. For id 0x10000005 and extra 3 the entry
  // is 0x0000000310000005. The casts through uint32_t keep a negative low from spreading its sign
  // into the upper half.
  const auto pack = [](int32_t low, int32_t high) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low));
  };
  const uint32_t top = static_cast<uint32_t>(id) >> 24;
  if (id == 0) {
    entry = 0;
  } else if (top >= 0x02 && top <= 0x08) {
    const info::unitinf_t* kind = info::find_unitinf(id);
    if (kind == nullptr) return false;
    // A throwaway item is initialised from the kind to learn its id and level; extra is ignored
    // for these ids.
    item_t item;
    item.init(kind, 0);
    entry = pack(item.id, item.is_equipment() ? item.level : 0);
  } else if (top == 0x00) {
    entry = pack(id, 0);
  } else if (top == 0x10 || top == 0x12 || top == 0x14) {
    entry = pack(id, extra);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool BTL_ResetItem() {
  const std::set<int32_t>& entered = entered_players();
  for (item_t& record : bag().modify()) {
    if (record.id != 0) record.flags = (record.flags & ~item_t::kUnidentified) | item_t::kIdentified;
    if (!record.is_equipment()) continue;
    record.flags &= ~item_t::kCursed;
    // Gear of a character still in the entered set stays on.
    if (record.wearer != 0 && entered.count(record.wearer) == 0) record.wearer = 0;
  }
  // Cleared only when it holds something, which avoids a needless write access.
  if (dungeon_state_t* dungeon = dungeon_state_holder().find(); dungeon != nullptr && !dungeon->known_kinds().empty())
    dungeon->known_kinds_for_write().clear();
  invalidate_player_passives();
  return true;
}

bool is_player_alive() {
  player_status_t* status = player_status_holder().find();
  return status != nullptr && std::max(status->get().hp, 0.0) >= 1.0;
}

bool set_shortcut(int32_t owner, int32_t slot, int32_t id, int32_t extra) {
  if ((owner != 0 && owner != 10) || slot < 0 || slot >= kShortcutSlots) return false;
  int64_t entry = 0;
  if (!shortcut_entry(id, extra, entry)) return false;
  // Both accepted owners write the same ten slots.
  shortcuts_section().modify()[static_cast<size_t>(slot)] = entry;
  return true;
}

void BTL_TestStatus2(int32_t level, double hp_rate, int32_t mp, int32_t value, int32_t word,
                     const std::function<double()>& max_hp) {
  info::level_result_t ignored;
  // Must precede the max_hp call below, which is to see the maximum of the new level.
  player_progress_for_write().set_level(ignored, level, ::get_config_int(6, 100), 1);
  // A rate of 0.25 with a maximum of 200 gives 50.5, and the result never drops below 1. A rate of
  // 1 or more stores DBL_MAX without calling max_hp.
  const double hp = hp_rate < 1.0 ? std::max(1.0, hp_rate * max_hp() + 0.5) : DBL_MAX;
  player_status_t& status = player_status_holder().get().get_for_write();
  status.hp = hp;
  status.mp = mp;
  status.tp = word;
  status.dp = static_cast<float>(value);
}

}  // namespace velkor::data
