/*
 * Compares the conditions a unit held before and after a change, carries out what follows from the
 * difference and reports it through the presentation hooks. compose_change_log drives the steps in
 * a fixed order: release, form, sight, level, hug, face and passive effects, then the end lines.
 * The steps are not only presentation, since they can replace the unit's record, adjust its HP,
 * change its level or move a hug partner. Both id lists must be sorted, because membership is
 * tested by binary search.
 */
#include "battle/logic/conditions/condition_composer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/logic/actions/level_actions.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/unit/enemy.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/properties.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kFormConditionA = 0x24000011;
constexpr std::int32_t kFormConditionB = 0x24000012;
constexpr std::int32_t kDisguiseCondition = 0x24000019;
constexpr std::int32_t kSizeCondition = 0x24000035;
constexpr std::int32_t kSightCondition = 0x24000006;
constexpr std::int32_t kReleaseCondition = 0x24000028;
constexpr std::int32_t kLevelDrainCondition = 0x2400002d;
constexpr std::int32_t kPairedCondition = 0x24000004;
constexpr std::int32_t kNoFaceCondition = 0x24000010;
constexpr std::int32_t kFirstWordedId = 0x24000001;
constexpr std::int32_t kNoShape = 0x21ffffff;
constexpr std::int32_t kLevelRestoreMessage = 245;

constexpr std::uint32_t kPlayerBit = 0x01;
constexpr std::uint32_t kFormBits = 0x0c;
constexpr std::uint32_t kEnemyBits = 0xff00;
constexpr std::uint32_t kKeyUnitBit = 0x200;
constexpr std::uint32_t kSpecialFormBit = 0x400;
constexpr std::uint32_t kAlwaysFormBBit = 0x800;

bool holds_id(const condition_ids_t& ids, std::int32_t id) {
  return std::binary_search(ids.begin(), ids.end(), id);
}

std::uint32_t type_word(const unit::unit_t& unit) { return static_cast<std::uint32_t>(unit.type); }

// The end lines: one case per worded condition, and a byte per condition id 1 to 54 naming its
// case (kNoEndText for none).
struct end_case_t {
  std::int16_t message;
  std::int8_t timing;
  bool paired;
  bool hug;  // the message is 154 + the hug variant
};
// One past the last index of kEndCases, so it can never name a real case; it must grow with that
// table.
constexpr std::uint8_t kNoEndText = 28;
constexpr std::array<end_case_t, 28> kEndCases = {{
    {24, 0, false, false},  {27, 0, false, false},  {30, 0, false, false},  {33, 0, true, false},
    {36, 0, false, false},  {39, 0, false, false},  {154, 0, false, true},  {42, 0, false, false},
    {42, 0, false, false},  {50, 0, false, false},  {50, 0, false, false},  {53, 0, false, false},
    {53, 0, false, false},  {56, 0, false, false},  {56, 0, false, false},  {65, 0, false, false},
    {76, 0, false, false},  {47, 2, false, false},  {50, 0, false, false},  {171, 0, false, false},
    {68, 0, false, false},  {189, 0, false, false}, {192, 0, false, false}, {79, 0, false, false},
    {227, 0, false, false}, {267, 0, false, false}, {271, 0, false, false}, {274, 0, false, false},
}};
constexpr std::uint8_t kNoLine = kNoEndText;
// Indexed by the condition id minus 0x24000001. For example, 0x24000004 gives index 3 and case 3,
// which is message 33 with the paired mark, while 0x24000015 gives index 20 and case 17, message
// 47 with timing 2.
constexpr std::array<std::uint8_t, 54> kEndCaseOf = {
          0,       1,       2,       3,       4,       5,       6,       7,  // 0x01-0x08
          8,       9,      10,      11,      12,      13,      14,      15,  // 0x09-0x10
         16, kNoLine, kNoLine, kNoLine,      17, kNoLine,      18, kNoLine,  // 0x11-0x18
    kNoLine,      19,      20, kNoLine, kNoLine, kNoLine,      21, kNoLine,  // 0x19-0x20
         22,      23,      24, kNoLine, kNoLine, kNoLine, kNoLine, kNoLine,  // 0x21-0x28
    kNoLine, kNoLine, kNoLine, kNoLine, kNoLine, kNoLine, kNoLine, kNoLine,  // 0x29-0x30
    kNoLine,      25, kNoLine, kNoLine,      26,      27,  // 0x31-0x36
};

log_text_t narrow_line(const bt_message_t& message) {
  return std::make_shared<const std::string>(to_narrow_text(message).c_str());
}

// The OR of the 32-bit flag words of the conditions' records.
std::uint32_t condition_flag_word(const info::conditioninf_t& record) {
  std::uint32_t word = 0;
  const std::uint8_t bytes[4] = {record.flags_50, record.flags_51, record.flags_52, record.flags_53};
  // Builds the word with flags_50 as the lowest byte, whatever the platform's byte order: bit 22
  // of the result is bit 6 of flags_52.
  for (int i = 3; i >= 0; --i) word = (word << 8) | bytes[i];
  return word;
}

std::uint32_t display_flags(const unit::unit_t& unit, const condition_ids_t& ids) {
  std::uint32_t flags = 0;
  // Unless bit 0 of this byte is set in the unit's record, only the paired condition may influence
  // the display.
  const bool every_condition = (unit::info_byte(unit.info, 75) & 0x01) != 0;
  for (std::int32_t id : ids) {
    if (!every_condition && id != kPairedCondition) continue;
    if (const info::conditioninf_t* record = info::find_conditioninf(id))
      flags |= condition_flag_word(*record);
  }
  return flags;
}

struct form_inputs_t {
  bool a, d, b, s;
  bool operator==(const form_inputs_t&) const = default;
};

form_inputs_t form_inputs(const unit::unit_t& unit, const condition_ids_t& ids) {
  const bool disguise = holds_id(ids, kDisguiseCondition);
  // A disguise suppresses form B even for units whose type always has it, so gaining a disguise
  // can change two inputs at once.
  const bool b = !disguise && ((type_word(unit) & kAlwaysFormBBit) != 0 || holds_id(ids, kFormConditionB));
  return {holds_id(ids, kFormConditionA), disguise, b, holds_id(ids, kSizeCondition)};
}

bool special_form(const unit::unit_t& unit, bool disguise) {
  return !disguise && ((type_word(unit) & kSpecialFormBit) != 0 || (type_word(unit) & kFormBits) != 0);
}

std::int32_t form_a_id(const unit::unit_t& unit, bool disguise) {
  const std::uint32_t type = type_word(unit);
  // Ordinary and disguised units share one record, but a key unit goes by grade even under a
  // disguise: grade 1 or less gives 0x123, grade 2 gives 0x124, and 3 or more gives 0x125.
  if ((type & kKeyUnitBit) == 0 && (disguise || ((type & kSpecialFormBit) == 0 && (type & kFormBits) == 0)))
    return 0x122;
  const std::int32_t grade = unit::info_int(unit.base_info, 16);
  return grade >= 3 ? 0x125 : grade == 2 ? 0x124 : 0x123;
}

void run_form_step(unit::unit_t& unit, const form_inputs_t& was, const form_inputs_t& now,
                   const condition_ids_t& after, const change_hooks_t& hooks) {
  // A change counts only if its marker is absent from the new conditions. The actor hook receives
  // the negated value.
  bool changed = false;
  if (was.a != now.a && !holds_id(after, kFormMarkerA))
    changed = true;
  else if (was.b != now.b && !holds_id(after, kFormMarkerB))
    changed = true;
  else if (was.s != now.s && !holds_id(after, kSizeMarker))
    changed = true;

  act::footer_value_t footer;
  std::int32_t marker = 0;
  const info::unitinf_t* record = nullptr;
  if (now.d) {
    if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit)) {
      disguise_form_t disguise = get_disguise_form(*enemy);
      if (disguise.record != nullptr) {
        record = disguise.record;
        marker = disguise.marker;
        footer.text = std::move(disguise.name);
        changed = false;
      }
    }
  }
  // Form A is settled after the disguise, so its record and marker win when both hold. If neither
  // supplies a record, the unit returns to its base one.
  if (now.a) {
    if (const info::unitinf_t* form = info::find_unitinf(form_a_id(unit, now.d))) {
      record = form;
      marker = 0;
    }
  }
  if (record == nullptr) record = unit.base_info;
  if (record == nullptr) return;

  // Both values must be taken before set_info swaps the record, as the HP gain is measured against
  // the old gauge.
  const double old_gauge = unit.get_gauge_max_hp();
  const double old_hp = unit.get_hp();
  // If the record is not taken over, the step ends here: HP stays as it was and neither the actor
  // nor the aura hook is called.
  if (!unit.set_info(record, now.b ? 1 : 0, now.s, now.a ? 1 : 0)) return;

  const double new_gauge = unit.get_gauge_max_hp();
  if ((type_word(unit) & kEnemyBits) != 0 && was.b && !now.b) {
    // An enemy leaving form B is brought within the new gauge. The inner max keeps the upper bound
    // at 1 or above, since clamp is undefined when its bounds cross.
    unit.add_hp(std::clamp(unit.get_raw_hp(), 1.0, std::max(1.0, new_gauge)), false);
  } else {
    // Whole points of gauge growth are added to the current HP: from 120.6 to 150.2 the gain is
    // 30, so 80 HP becomes a total of 110. That total is what is passed on, not the gain. A
    // smaller gauge changes nothing here.
    const double gained = std::floor(new_gauge) - std::floor(old_gauge);
    if (gained >= 1.0) unit.add_hp(old_hp + gained, false);
  }
  // Read after the HP adjustment, so that the footer shows the final values.
  footer.hp = unit.get_raw_hp();
  footer.max_hp = unit.get_max_hp();
  footer.in_danger = unit.is_in_danger() ? 1 : 0;

  const actor_form_t form = get_actor_form(unit, now.s, now.d);
  hooks.actor(form.shape, form.form_scale, form.size_scale, special_form(unit, now.d), !changed, marker,
              footer);

  if (rule_hooks().update_aura79_state) {
    // An empty optional means there is nothing to report; only a value, on or off, reaches the
    // aura hook.
    const std::optional<bool> aura =
        rule_hooks().update_aura79_state(unit, unit.get_controller(), unit.has_passive(79));
    if (aura) hooks.aura(*aura);
  }
}

void run_level_step(unit::unit_t& unit, const change_hooks_t& hooks) {
  const level_change_t change = change_level(unit, 1);
  if (!change.changed) return;
  bt_message_t message = get_bt_message(kLevelRestoreMessage, 0);
  fill_tag_narrow(message, tag_str, change.text ? velkor::string_t(change.text->c_str()) : velkor::string_t(),
                  nullptr);
  hooks.level(change.kind, narrow_line(message));
}

void run_hug_step(unit::unit_t& unit, const condition_ids_t& before, const condition_ids_t& after,
                  const change_hooks_t& hooks) {
  const bool had = holds_id(before, kHugConditionId);
  const bool holds = holds_id(after, kHugConditionId);
  if (had && !holds) {
    // Without a hug object there is no partner to free, so only the back link is cleared and no
    // hook runs.
    if (!unit.hug) {
      unit.hugged_by.reset();
      return;
    }
    const unit::hug_end_t ended = unit::end_hug(unit.hug);
    if (!ended.partner || ended.partner.get() == &unit) return;
    unit::unit_t& partner = *ended.partner;
    const grid_point_t at = ended.release_cell;
    // The partner is put on its release cell before the hook is told. The far edges are exclusive:
    // size 2 released at (3, 5) covers 3 to 5 by 5 to 7.
    unit::set_area(partner, {at.x, at.z, unit::wrapping_add(at.x, partner.size),
                             unit::wrapping_add(at.z, partner.size)});
    hooks.hug(partner, true);
  } else if (!had && holds) {
    // The partner is held by a shared pointer for the length of the hook call; a partner already
    // gone, or the unit itself, starts no hug.
    if (const std::shared_ptr<unit::unit_t> partner = unit::lock_hug_unit(unit);
        partner && partner.get() != &unit)
      hooks.hug(*partner, false);
  }
}

void report_missing_hook() {
  static std::atomic<bool> reported{false};
  // The atomic exchange lets just one caller through, so the error is logged once per run even
  // with several threads.
  if (!reported.exchange(true))
    LogPrintf("compose_change_log: error. a presentation hook is unset; the change is not composed.");
}

}  // namespace

void compose_change_log(unit::unit_t& unit, const condition_ids_t& before, const condition_ids_t& after,
                        const worded_set_t& worded, std::int32_t hug_variant, const change_hooks_t& hooks) {
  // Checked before anything else, so an incomplete hook set leaves the unit untouched instead of
  // half changed.
  if (!hooks.complete()) return report_missing_hook();

  // The release may take the unit off the floor; it stays alive until the composition ends.
  std::shared_ptr<unit::object_t> kept;
  bool released = false;
  if (holds_id(before, kReleaseCondition) && !holds_id(after, kReleaseCondition)) {
    kept = unit.weak_from_this().lock();
    released = hooks.release();
  }
  // A released unit skips the form, sight and level steps, but its hug, display and end lines are
  // still handled below.
  if (!released) {
    const form_inputs_t was = form_inputs(unit, before);
    const form_inputs_t now = form_inputs(unit, after);
    if (!(was == now)) run_form_step(unit, was, now, after, hooks);
    const bool sight_now = holds_id(after, kSightCondition);
    if (holds_id(before, kSightCondition) != sight_now) hooks.sight(sight_now);
    // The level is restored only for units other than the player, and only when the drain has just
    // ended.
    if ((type_word(unit) & kPlayerBit) == 0 && holds_id(before, kLevelDrainCondition) &&
        !holds_id(after, kLevelDrainCondition))
      run_level_step(unit, hooks);
  }
  run_hug_step(unit, before, after, hooks);

  const condition_display_t display = get_condition_display(unit, before, after);
  hooks.face(display.face);
  for (const auto& [effect, on] : display.passives) hooks.passive(effect, on);

  for (std::int32_t id : before) {
    // Conditions still held have not ended, and those in the worded set already have their text.
    // The rest are reported in ascending id order, following the sorted list.
    if (holds_id(after, id) || worded.count(id) != 0) continue;
    const condition_end_text_t end = condition_end_text(unit, id, hug_variant);
    if (end.text) hooks.log(end.text, end.timing, end.paired);
  }
}

condition_end_text_t condition_end_text(const unit::unit_t& unit, std::int32_t condition_id,
                                        std::int32_t hug_variant) {
  // Widened to 64 bits so that subtracting from a very low id cannot overflow; ids outside the
  // table give an empty text, which the composer skips.
  const std::int64_t index = static_cast<std::int64_t>(condition_id) - kFirstWordedId;
  if (index < 0 || index >= static_cast<std::int64_t>(kEndCaseOf.size())) return {};
  const std::uint8_t which = kEndCaseOf[static_cast<std::size_t>(index)];
  if (which == kNoEndText) return {};
  const end_case_t& end = kEndCases[which];
  // A hug's end uses message 154 for variant 0 and 155 for any other variant.
  const std::int32_t message_id = end.hug ? end.message + (hug_variant != 0 ? 1 : 0) : end.message;
  bt_message_t message = get_bt_message(message_id, 0);
  unit::fill_unit_name(message, unit);
  return {narrow_line(message), end.timing, end.paired};
}

actor_form_t get_actor_form(const unit::unit_t& unit, bool size_condition, bool disguise) {
  actor_form_t form;
  form.shape = unit::info_int(unit.info, 8);
  // This value marks a record without a shape of its own, and the first field of the record is
  // used instead.
  if (form.shape == kNoShape) form.shape = unit::info_int(unit.info, 0);
  if (special_form(unit, disguise))
    form.form_scale =
        (type_word(unit) & 0xff) != 0 ? get_config_float(116, 1.0f) : get_config_float(117, 1.0f);
  if (size_condition) {
    float smallest = std::numeric_limits<float>::max();
    for (const info::passiveinf_t& record : info::equal_range_passiveinf(kSizeCondition))
      if (record.kind == 159) smallest = std::min(smallest, record.addend);
    // The smallest kind-159 value wins: 0.7 and 0.4 give 0.4. With no such record the starting
    // maximum remains, fails the limit of 10 and yields 0.5.
    form.size_scale = smallest <= 10.0f ? smallest : 0.5f;
  }
  return form;
}

disguise_form_t get_disguise_form(unit::enemy_unit_t& enemy) {
  enemy.get_controller();
  logic::ai_t* ai = enemy.ai.get();
  if (ai == nullptr) return {};
  // The pick is made once and kept with the AI, so later calls for this enemy show the same
  // disguise.
  if (!ai->spawn_pick) ai->spawn_pick = std::make_unique<spawn_pick_t>(get_npc_spawn_passive(enemy));
  const info::unitinf_t* record = info::find_unitinf(static_cast<std::int32_t>(ai->spawn_pick->id));
  if (record == nullptr) return {};
  return {std::make_shared<const std::string>(get_bt_text(1, record->id).c_str()), 3, record};
}

condition_display_t get_condition_display(const unit::unit_t& unit, const condition_ids_t& before,
                                          const condition_ids_t& after) {
  condition_display_t display;
  const std::uint32_t was = display_flags(unit, before);
  const std::uint32_t now = display_flags(unit, after);
  constexpr std::uint32_t kEffect2 = 1u << 22;
  constexpr std::uint32_t kEffect4 = 1u << 23;
  // Effects are reported only when their bit differs between the two lists, along with the new
  // state.
  if ((was ^ now) & kEffect2) display.passives.emplace_back(2, (now & kEffect2) != 0);
  if ((was ^ now) & kEffect4) display.passives.emplace_back(4, (now & kEffect4) != 0);
  // The face follows from the new conditions alone, and the first match wins: with bits 21 and 20
  // both set it is 2. The no-face condition outranks bit 19 but not the two bits above it.
  if (now & (1u << 21))
    display.face = 2;
  else if (now & (1u << 20))
    display.face = 1;
  else if (holds_id(after, kNoFaceCondition))
    display.face = -1;
  else if (now & (1u << 19))
    display.face = 7;
  return display;
}

}  // namespace velkor::battle::logic
