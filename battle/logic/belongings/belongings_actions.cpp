/*
 * Holds the helpers that belongings actions build on: the appraisal state of an entry, the party's
 * money in a script variable, the amount rule of a record, and log lines made from numbered
 * messages. Reading, limiting and storing money are separate calls, and storing does not apply the
 * cap.
 */
#include "battle/logic/belongings/belongings_actions.h"

#include <algorithm>
#include <memory>
#include <string>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/unit/controllers.h"
#include "battle/unit/properties.h"
#include "data/items/item_text.h"
#include "data/sections/game_variables.h"

namespace velkor::battle::logic {
namespace {

constexpr std::uint32_t kMoneyVariable = 3;

log_text_t as_log_text(const bt_message_t& message) {
  return std::make_shared<const std::string>(to_narrow_text(message).c_str());
}

}  // namespace

bool is_unappraised(const data::item_t& item) {
  if (item.id == 0) return true;
  // The entry's own flags outrank its record. With both bits set it passes the first test and
  // counts as identified; with neither, the record's default decides, and a missing record counts
  // as unidentified.
  const std::uint32_t state = item.flags & (data::item_t::kUnidentified | data::item_t::kIdentified);
  if (state == data::item_t::kUnidentified) return true;
  if (state != 0) return false;
  return item.info == nullptr || (item.info->flags1 & info::unitinf_t::kIdentifiedByDefault) == 0;
}

bool is_restricted_thief(const info::unitinf_t* thief_info) {
  return thief_info != nullptr && (unit::info_byte(thief_info, 72) & 0x02) != 0;
}

std::int32_t item_category(const data::item_t& item) {
  return item.info != nullptr ? item.info->family_id : 0;
}

unit::money_effect_t money_effect(const info::skillinf_t& record) {
  unit::money_effect_t effect;
  effect.kind = record.effect_kind;
  effect.rule.kind = record.params[0];
  effect.rule.fixed_count = record.params[1];
  effect.rule.factor = record.factors[0];
  return effect;
}

// The 64-bit result lets a caller add a gain beyond the 32-bit range before comparing it with the
// cap.
std::int64_t party_money() {
  const std::vector<std::int32_t>& values = data::ivalues();
  return values.size() > kMoneyVariable ? values[kMoneyVariable] : 0;
}

std::int64_t money_cap() { return get_config_int(9, 99999999); }

void set_party_money(std::int64_t amount) {
  // The variable stores 32 bits, so the amount has to be within that range before this call.
  data::set_ivalue(kMoneyVariable, static_cast<std::int32_t>(amount));
}

log_text_t item_label_line(std::int32_t message_id, const data::item_t& item) {
  bt_message_t message = get_bt_message(message_id, 0);
  data::format_item_label(message, item);
  return as_log_text(message);
}

log_text_t amount_line(std::int32_t message_id, std::int32_t amount) {
  bt_message_t message = get_bt_message(message_id, 0);
  fill_num(message, amount);
  return as_log_text(message);
}

log_text_t unit_amount_line(std::int32_t message_id, const unit::unit_t& unit, std::int32_t amount) {
  bt_message_t message = get_bt_message(message_id, 0);
  unit::fill_unit_name(message, unit);
  fill_num(message, amount);
  return as_log_text(message);
}

void keep_fleeing(unit::enemy_unit_t& thief) {
  // Raises the count without ever shortening a longer flight: 3 becomes 10, 15 stays 15. A thief
  // without a controller is left as it is.
  if (logic::ai_t* ai = thief.get_ai()) ai->flee_turns = std::max(ai->flee_turns, 10);
}

}  // namespace velkor::battle::logic
