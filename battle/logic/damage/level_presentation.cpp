/*
 * Presents a level change, either as suborders of a running log or as top-level orders. Both ways
 * show the change itself first, then the texts from compose_level_texts, then an effect for a unit
 * that learned skills. The texts read the unit's present level, so the new level must be set
 * before either emit function is called. A result of kind 0 shows nothing.
 */
#include "battle/logic/damage/level_presentation.h"

#include <algorithm>

#include "battle/act/orders/actors/effect_suborders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle_records/bt_text.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle_records/mastered_skills.h"
#include "battle/unit/object.h"
#include "battle/unit/properties.h"

namespace velkor::battle::logic {
namespace {

// Shared by both emit functions, so a learned skill looks the same in a log and among orders.
constexpr std::int32_t kLearnedEffect = 345;

bt_message_t unit_message(std::int32_t id, const unit::unit_t& unit) {
  bt_message_t text = get_bt_message(id, 0);
  unit::fill_unit_name(text, unit);
  return text;
}

// A line of message 5 for every skill the race masters at the new level and not at the old.
void learned_lines(level_texts_t& texts, const unit::unit_t& unit, std::int32_t from, std::int32_t to) {
  if (unit.info == nullptr) return;
  const std::vector<info::skill_ref_t> before = info::mastered_skills(unit.info->id, from, 0);
  const std::vector<info::skill_ref_t> after = info::mastered_skills(unit.info->id, to, 0);
  for (const info::skill_ref_t& skill : after) {
    if (skill.entry == nullptr) continue;
    // Skills are matched by the address of their entry, not by id, so both lists must refer to the
    // same table records.
    const bool known = std::any_of(before.begin(), before.end(),
                                   [&](const info::skill_ref_t& old) { return old.entry == skill.entry; });
    if (known) continue;
    bt_message_t text = unit_message(5, unit);
    fill_skill_name(text, skill.entry->skill_id);
    texts.lines.push_back(text.text);
  }
}

std::string narrow(const std::wstring& line) { return to_narrow_text(bt_message_t{line, 0}).c_str(); }

}  // namespace

// Kinds 1 and 2 give message 3, kind -1 gives message 4, and other kinds give no level line.
// Learned skills are added behind it.
level_texts_t compose_level_texts(const info::level_result_t& result, const unit::unit_t& unit,
                                  std::int32_t level_before) {
  level_texts_t texts;
  if (result.kind == 1 || result.kind == 2)
    texts.lines.push_back(unit_message(3, unit).text);
  else if (result.kind == -1)
    texts.lines.push_back(unit_message(4, unit).text);
  // The two type bits use different level ranges. Bit 0x01 trusts the result's own range and only
  // for kind 2. Bit 0x02 compares the level before with the unit's present one: from 4 to 6 it
  // lists what is mastered at 6 but not at 4. When both bits are set, the first rule wins.
  if ((unit.type & 0x01) != 0) {
    if (result.kind == 2 && result.from < result.to) learned_lines(texts, unit, result.from, result.to);
  } else if ((unit.type & 0x02) != 0 && level_before < unit.get_level()) {
    const std::size_t count = texts.lines.size();
    learned_lines(texts, unit, level_before, unit.get_level());
    // Only a line actually added by learned_lines marks the unit for the effect; a level gained
    // without a new skill does not. Units under the 0x01 rule never get an entry here.
    if (texts.lines.size() > count) texts.learned[unit.serial] = unit.area;
  }
  return texts;
}

// The level, HP and danger state are copied into the suborder now, so later changes to the unit do
// not alter what it carries. The flag decides only the sound.
void emit_level_up_to_log(act::log_t& log, const unit::unit_t& unit, const info::level_result_t& result,
                          std::int32_t level_before, bool flag) {
  if (result.kind == 0) return;
  auto levelup = std::make_shared<act::show_levelup_t>();
  levelup->target = static_cast<std::uint8_t>(unit.type & 0xff);
  levelup->serial = unit.serial;
  levelup->area = unit.area;
  levelup->level = unit.get_level();
  levelup->hp = unit.get_raw_hp();
  levelup->max_hp = unit.get_max_hp();
  levelup->danger = unit.is_in_danger();
  levelup->gain = result.kind;
  levelup->sound = flag ? 1 : 0;
  log.append(levelup);
  const level_texts_t texts = compose_level_texts(result, unit, level_before);
  for (const std::wstring& line : texts.lines)
    log.append(std::make_shared<act::show_log_t<8>>(std::make_shared<const std::string>(narrow(line))));
  for (const auto& [serial, area] : texts.learned)
    log.append(std::make_shared<act::singly_so>(kLearnedEffect, serial, area, area, 0.1, true));
}

void emit_level_up_to_orders(act::orders_t& orders, const unit::unit_t& unit, const unit::unit_t& source,
                             const info::level_result_t& result, const unit::unit_t* second,
                             std::int32_t level_before, bool flag) {
  if (result.kind == 0) return;
  // An installed hook takes over the level order entirely and is the only user of the source, the
  // second unit and the flag. Without it a plain order with serial and level is made. The texts
  // and effects below follow in both cases.
  if (rule_hooks().level_change_order)
    rule_hooks().level_change_order(orders, source, second, unit, result, flag);
  else
    orders.push_back(std::make_shared<act::change_lv_t>(unit.serial, unit.get_level()));
  const level_texts_t texts = compose_level_texts(result, unit, level_before);
  for (const std::wstring& line : texts.lines)
    orders.push_back(std::make_shared<act::log_t>(act::event_serial(), narrow(line)));
  for (const auto& [serial, area] : texts.learned)
    orders.push_back(std::make_shared<act::singly_od>(kLearnedEffect, serial, area, area, 0.1, true));
}

}  // namespace velkor::battle::logic
