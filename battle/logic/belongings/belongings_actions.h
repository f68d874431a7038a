#pragma once
// What the actions on the party's belongings share: which bag entries an appraisal can still
// identify, the thief's restriction, the money effect of a record and their log lines.
#include <cstdint>

#include "battle/logic/orders/show_log.h"
#include "battle/unit/enemy.h"
#include "data/items/item_record.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::logic {

// A unit of the player's side: its side byte A is set.
inline bool on_player_side(const unit::unit_t& unit) { return static_cast<std::uint8_t>(unit.type) != 0; }

// The category a restricted thief takes, and the only one it looks for.
inline constexpr std::int32_t kRestrictedLoot = 0x21000060;

// State 1, or no state and a kind not known from the start; an empty entry counts too.
bool is_unappraised(const data::item_t& item);
// Unit record byte 72 bit 1: the thief takes only the restricted category.
bool is_restricted_thief(const info::unitinf_t* thief_info);
std::int32_t item_category(const data::item_t& item);

// The record's amount rule (kind 62: fixed amount or amount by level).
unit::money_effect_t money_effect(const info::skillinf_t& record);
// Script variable 3, 0 while it does not exist; its cap is configuration 9.
std::int64_t party_money();
std::int64_t money_cap();
void set_party_money(std::int64_t amount);

// A battle message with its item placeholder filled with the item's label.
log_text_t item_label_line(std::int32_t message_id, const data::item_t& item);
// A battle message with its number placeholder filled.
log_text_t amount_line(std::int32_t message_id, std::int32_t amount);
// A battle message naming the unit, then its number placeholder filled.
log_text_t unit_amount_line(std::int32_t message_id, const unit::unit_t& unit, std::int32_t amount);

// The NPC's controller keeps it from coming back for a while after it took something.
void keep_fleeing(unit::enemy_unit_t& thief);

}  // namespace velkor::battle::logic
