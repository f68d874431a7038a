/*
 * Resolves a damaging skill effect against a target, from the hit test to what the hit leaves
 * behind. attack_t::compute tests the hit, settles reflection, has compute_damage work out the
 * amount and passes it to apply_damage in a damage_hit_t. apply_damage lowers the HP, decides
 * between death and subduing, then writes log lines and cues before it runs drains, counters and
 * queued effects. The HP of both sides is read before the damage is computed, and compute_damage
 * leaves its critical and strong verdicts in the subject, where compute picks them up. On
 * reflection, user and target swap places for apply_damage.
 */
#include "battle/logic/damage/attack.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "battle/act/order_pool.h"
#include "battle/act/orders/actors/effect_suborders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/damage/after_hit.h"
#include "battle/logic/damage/damage.h"
#include "battle/logic/damage/hp_lines.h"
#include "battle/logic/damage/miss_tests.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/context/use_context.h"
#include "battle/logic/actions/value_kinds.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "battle/unit/properties.h"
#include "data/items/item_list.h"
#include "data/items/item_prices.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"
#include "vlib/math/rounding.h"

namespace velkor::battle::logic {
namespace {

bool is_player(const unit::unit_t& unit) { return (side_byte_a(unit) & 0x01) != 0; }
bool is_companion(const unit::unit_t& unit) { return (side_byte_a(unit) & 0x02) != 0; }
bool is_player_side(const unit::unit_t& unit) { return side_byte_a(unit) != 0; }
bool is_subduable(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 69) & 0x40) != 0; }
bool is_inert(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 70) & 0x02) != 0; }

// The controller of a computer-controlled unit when it has one; none is made here.
ai_t* npc_controller(const unit::unit_t& unit) { return is_player(unit) ? nullptr : unit.ai.get(); }

// Going through c_str() ends the text at its first zero character.
std::string attack_text(const bt_message_t& message) { return to_narrow_text(message).c_str(); }

// A message without fills as a line's text, composed in a message kept for the next: a strong or
// critical hit writes one.
log_text_t plain_message_text(std::int32_t id) {
  // One message per thread is overwritten by each call, so the text has to be taken out of it
  // before the next one.
  thread_local bt_message_t message;
  get_bt_message_into(message, id, 0);
  return pooled_log_text(to_narrow_view(message));
}

// The skill's attack record (kind 2) with the first parameter flag bit 0 set and the second
// parameter flag bit 1 clear.
bool attack_is_reflectable(std::int32_t skill_id) {
  // Effect records are looked up under the skill id with bit 0x800000 set. A single fitting record
  // is enough, whatever the skill's other records say.
  for (const info::skillinf_t& effect : info::equal_range_skillinf(skill_id | 0x800000)) {
    if (effect.effect_kind != 2) continue;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&effect.params[0]);
    if ((bytes[0] & 0x01) != 0 && (bytes[1] & 0x02) == 0) return true;
  }
  return false;
}

// The ids of the items of types 7, 8 and 9 the unit wears (0 for an empty slot): the bag's
// equipment worn by the player's race, or by a companion's.
void worn_ids(const unit::unit_t& unit, std::int32_t ids[3]) {
  // Ids start at 0 and stay there for a unit that is neither player nor companion, or whose race
  // is 0. With two worn items of one type, the first in bag order is kept.
  ids[0] = ids[1] = ids[2] = 0;
  std::int32_t race = 0;
  if (is_player(unit)) race = data::get_signed(0);
  else if (is_companion(unit)) race = unit.get_race();
  if (race == 0) return;
  for (const data::item_t& item : data::bag().records()) {
    if (!item.is_equipment() || item.wearer != race || item.info == nullptr) continue;
    const std::int32_t type = item.info->kind;
    if (type >= 7 && type <= 9 && ids[type - 7] == 0) ids[type - 7] = item.id;
  }
}

// A unit's cell (its area's first corner) as one word.
std::int32_t cell_key(const unit::unit_t& unit) { return (unit.area.z0 << 16) | (unit.area.x0 & 0xffff); }

}  // namespace

// The parameters point into the record itself, so the record must outlive the action. Offset 32
// makes parameters[1] the byte that damage.cpp reads as flags B.
attack_t::attack_t(act::action_t* act, target_entry_t* user, touched_items_t* touched, use_context_t* context,
                   const info::skillinf_t* record, const info::skillinf_t* lead)
    : action_t(act, user, touched, context, record, lead),
      parameters(reinterpret_cast<const std::uint8_t*>(record) + 32) {}

bool attack_t::is_hit(target_entry_t& target) {
  return target.unit && attack_miss_test(*this, parameters, verdicts, target) == 0;
}

// Decides once per target serial and keeps the answer, refusals included, so later calls for the
// same unit neither draw again nor change their mind. Mode 1 comes from passive 101 without a
// draw, mode 2 from a chance on passive 137. The caller here only asks whether the mode is
// nonzero.
std::int32_t attack_t::reflection_check(const target_entry_t& target) {
  const std::int32_t serial = target.unit->serial;
  auto found = reflection_cache.find(serial);
  if (found != reflection_cache.end()) return found->second;
  std::int32_t mode = 0;
  const info::skillinf_t* skill = context != nullptr ? context->skill : nullptr;
  const bool never = skill != nullptr && (skill->flags_86 & 0x02) != 0;
  // An attack on the user itself, a follow-up with a lead record and a floor object's effect
  // cannot be reflected, nor can a skill with bit 1 of flags_86.
  const bool allowed = is_reflectable(*record) && !never && (user == nullptr || target.unit != user->unit) &&
                       lead == nullptr && (context == nullptr || context->floor_object_record == nullptr);
  if (allowed) {
    if (target.unit->has_passive(101)) {
      mode = 1;
    } else if (target.unit->has_passive(137) && skill != nullptr && attack_is_reflectable(skill->id)) {
      const double v = passive_value_sum(*target.unit, 137);
      // A sum of 1 or more reflects without using up a draw. A sum of 0.3 reflects when the draw
      // comes out below 0.3.
      if (v >= 1.0 || (v > 0.0 && v > draw_real(rule_stream_t::reflection))) mode = 2;
    }
  }
  reflection_cache.emplace(serial, mode);
  return mode;
}

bool attack_t::compute(act::subject_t& subject, target_entry_t& target, const targets_t& targets) {
  // The hit level is tested first, so a subject below level 2 never reaches the miss test. An
  // evasion noted on the target is carried over to the act even though no damage follows.
  if (subject.hit_level < 2 || !is_hit(target)) {
    if (target.evaded != 0 && act != nullptr) act->evaded = true;
    return false;
  }
  unit::unit_t& target_unit = *target.unit;
  // A unit that already has a subdue rank takes no further damage from others, which leaves it at
  // the 1 HP that apply_damage gave it. Its own attacks on itself still go through.
  if (is_subduable(target_unit) && target.unit != user->unit && !is_player(target_unit)) {
    const ai_t* controller = npc_controller(target_unit);
    if (controller != nullptr && controller->subdue_rank != 0) return false;
  }
  const double user_hp = user->capped_hp();
  const double target_hp = target.capped_hp();
  double total = 0.0;
  bool standard = false;
  passive_source_t source{nullptr, user->unit.get()};
  const bool reflected = reflection_check(target) != 0;
  const bool scaled = act != nullptr && (act->flags & 0x04) != 0;
  const info::unitinf_t* trap = context != nullptr ? context->floor_object_record : nullptr;

  damage_request_t request;
  request.target_hp = target_hp;
  request.target = &target;
  request.record = record;
  request.lead = lead;
  request.trap = trap;
  request.item = context != nullptr ? context->item_copy.get() : nullptr;
  request.reflected = reflected;

  // With flags B bit 4 the companions next to the target strike together. Distance is the larger
  // of the two offsets between first corners: (5,5) and (6,4) are 1 apart and count, while (5,5)
  // and (7,5) are 2 apart and do not.
  std::vector<target_entry_t*> joiners;
  if ((parameters[1] & 0x10) != 0) {
    for (target_entry_t* entry : targets) {
      if (entry == nullptr || !entry->unit || !is_companion(*entry->unit) || entry->unit == target.unit)
        continue;
      const grid_rect_t& a = entry->unit->area;
      const grid_rect_t& b = target_unit.area;
      if (std::max(std::abs(a.x0 - b.x0), std::abs(a.z0 - b.z0)) == 1) joiners.push_back(entry);
    }
  }
  // Joiners replace the user's own attack, and their amounts are summed into one hit. Each gets
  // its own passive source, and the request's attacker has to be switched along with it. The
  // user's branch alone hands in the subject and action that compute_damage needs for its critical
  // and strong-hit rolls.
  if (!joiners.empty()) {
    for (target_entry_t* joiner : joiners) {
      passive_source_t own{nullptr, joiner->unit.get()};
      request.attacker = joiner;
      request.source = &own;
      double amount = 0.0;
      if (compute_damage(amount, standard, request)) total += amount;
    }
  } else {
    bool critical = false;
    request.attacker = user;
    request.source = &source;
    request.scaled_chance = scaled;
    request.action = this;
    request.subject = &subject;
    request.critical = &critical;
    compute_damage(total, standard, request);
    // This extra line names the target and the item. It needs flags B bit 7, a critical hit and an
    // item copy with a nonzero id.
    if (critical && (parameters[1] & 0x80) != 0 && context != nullptr && context->item_copy &&
        context->item_copy->id != 0 && act != nullptr) {
      bt_message_t text = get_bt_message(185, 0);
      unit::fill_unit_name(text, target_unit);
      fill_id_name(text, context->item_copy->id);
      append_show_log(*act, std::make_shared<const std::string>(attack_text(text)));
    }
  }
  // The streak counts damaging hits and stops at the largest value instead of wrapping. A target
  // without a controller is passed over, since none is made for it.
  if (total > 0.0) {
    if (ai_t* controller = npc_controller(target_unit))
      controller->attack_streak =
          controller->attack_streak == std::numeric_limits<std::int32_t>::max() ? controller->attack_streak
                                                                              : controller->attack_streak + 1;
  }
  damage_hit_t hit;
  hit.amount = total;
  hit.standard = standard;
  hit.critical = subject.critical;
  hit.strong = subject.hit_level >= 3;
  hit.scaled_chance = scaled;
  // The amount was worked out against the target but is taken from the user: the act's user
  // snapshot and the user's HP go in, and the target becomes the source with its own passives.
  // Without an act there is no such snapshot, and the hit lands on the target.
  if (reflected && act != nullptr) {
    subject.reflected = true;
    passive_source_t target_source{nullptr, target.unit.get()};
    hit.victim_hp = user_hp;
    hit.reflected = true;
    return apply_damage(*this, act->user, *user, target, target_source, hit);
  }
  hit.victim_hp = target_hp;
  return apply_damage(*this, subject, target, *user, source, hit);
}

// Queues an extra presentation for the user's passives 58 and 59 ahead of the damage. A follow-up
// with a lead record skips this, so it is not queued again. The result is true on every path, so
// the action goes on regardless.
bool attack_t::before_compute(const targets_t&) {
  if (lead != nullptr || user == nullptr || !user->unit || act == nullptr) return true;
  const unit::unit_t& unit = *user->unit;
  if (!unit.has_passive(58) && !unit.has_passive(59)) return true;
  std::int32_t worn[3];
  worn_ids(unit, worn);
  std::int32_t n = 0;
  for (std::int32_t kind : {58, 59}) {
    for (const auto& [passive, count] : unit.collect_passives(kind)) {
      const std::int32_t value = truncate_to_int32(passive->addend);
      std::int32_t conditions[3];
      std::memcpy(conditions, reinterpret_cast<const std::uint8_t*>(passive) + 16, sizeof conditions);
      // Three zero conditions mean the entry applies whatever is worn.
      const bool any = conditions[0] == 0 && conditions[1] == 0 && conditions[2] == 0;
      if (value != 0 && (any || test_signed_conditions3(worn, conditions))) {
        // This leaves only the inner loop, so a fitting entry of kind 59 replaces one of kind 58.
        // If 58 gives 12 and 59 gives -30, n ends as -30 and the effect order below receives 30.
        n = value;
        break;
      }
    }
  }
  if (n > 0) {
    act->log_suborders.push_back(
        std::make_shared<act::singly_so>(n, unit.serial, unit.area, unit.area, 0.0, false));
  } else if (n < 0) {
    act->log_suborders.push_back(
        std::make_shared<act::effect_so>(-n, unit::info_int(unit.info, 0), unit.dir, unit.serial, unit.area));
  }
  return true;
}

// The order of steps matters: the HP is stored before the hurt cue, the drains and the passive 81
// ratio, which work from the new value. Victim and snapshot must belong together; for a reflected
// hit both are the user's.
bool apply_damage(action_t& action, act::subject_t& snapshot, target_entry_t& victim, target_entry_t& source,
                  passive_source_t& source_passives, const damage_hit_t& hit) {
  unit::unit_t& victim_unit = *victim.unit;
  victim.damage_total += hit.amount;
  double r = hit.victim_hp - hit.amount;
  bool subdued = false;
  // A subduable unit brought below 1 HP by another is held at exactly 1, so 5 HP less 12 damage
  // gives 1 instead of -7 and the death test further down does not fire. If it did this to itself,
  // it is marked dead and the function ends before any HP change, line or cue.
  if (is_subduable(victim_unit) && r < 1.0) {
    if (source.unit == victim.unit) {
      snapshot.dead = true;
      snapshot.gone = 1;
      return true;
    }
    subdued = true;
    r = 1.0;
    system_t* world = victim_unit.owner != nullptr ? victim_unit.owner : current_system();
    if (world != nullptr) {
      if (!world->subdued_units) world->subdued_units = std::make_unique<std::deque<std::int32_t>>();
      world->subdued_units->push_back(victim_unit.serial);
    }
    if (ai_t* controller = npc_controller(victim_unit)) {
      // The rank is 1 when the source is missing or on the player's side. Otherwise it is one more
      // than the source's own rank, so a source of rank 2 gives 3. An existing rank can only be
      // lowered.
      std::int32_t rank = 1;
      if (source.unit && !is_player_side(*source.unit)) {
        const ai_t* own = npc_controller(*source.unit);
        const std::int32_t source_rank = own != nullptr ? own->subdue_rank : 0;
        rank = source_rank >= std::numeric_limits<std::int32_t>::max() ? source_rank
                                                                       : std::max(1, source_rank + 1);
      }
      controller->subdue_rank = controller->subdue_rank != 0 ? std::min(controller->subdue_rank, rank) : rank;
    }
  }
  set_value(victim, 23, r);
  record_hp_change(snapshot, victim, r, -hit.amount, hit.victim_hp);
  // Death starts below 1, not at 0, so a remainder of 0.5 HP is dead.
  if (r < 1.0) {
    snapshot.dead = true;
    snapshot.gone = 1;
  }
  if (subdued && snapshot.hp.set) snapshot.hp.subdued = true;
  if (hit.amount > 0.0 && source.unit) {
    if (ai_t* controller = npc_controller(victim_unit))
      controller->hit_flags |= static_cast<std::uint32_t>(source.unit->type);
  }

  act::action_t* act = action.act;
  if (act != nullptr && hit.reflected && source.unit) {
    // The emplace tells whether the entry is new, so a unit reflecting repeatedly from one cell
    // within an act is announced once.
    if (act->reflection_lines.emplace(source.unit->serial, cell_key(*source.unit)).second) {
      const std::int32_t skill_id =
          action.context != nullptr && action.context->skill != nullptr ? action.context->skill->id : 0;
      bt_message_t text;
      if (get_bt_text(1, skill_id).empty()) {
        text = get_bt_message(194, 0);
        unit::fill_unit_name(text, *source.unit);
      } else {
        text = get_bt_message(193, 0);
        fill_skill_name(text, skill_id);
        unit::fill_unit_name(text, *source.unit);
      }
      append_show_log(*act, std::make_shared<const std::string>(attack_text(text)));
    }
  }
  // Nothing is shown when source and victim are both inert. A critical hit shows message 12 in
  // place of the number, while a strong hit shows message 13 and then the number.
  if (act != nullptr && snapshot.hp.set &&
      !(source.unit && is_inert(*source.unit) && is_inert(victim_unit))) {
    if (hit.critical) {
      append_show_log_move(*act, plain_message_text(12));
    } else {
      if (hit.strong)
        append_show_log_move(*act, plain_message_text(13));
      auto& line =
          append_show_log_move(*act, hp_number_text(victim_unit, shown_hp_change(snapshot.hp), false));
      // The previous number line of this victim holds the same flag as its cancel, so raising it
      // withdraws that line. The pointer must then get a new flag, or the new line would start out
      // cancelled.
      if (victim.superseded) *victim.superseded = true;
      // The flag lives as long as the line's order, whose pool it shares.
      victim.superseded = act::make_pooled_order<bool>(false);
      line.cancel = victim.superseded;
    }
  }
  if (act != nullptr) {
    // Lines gathered while the damage was computed, such as those on race immunity, come after the
    // number. They are dropped when there is no act.
    for (std::string& line : victim.pending_lines)
      append_show_log_move(*act, std::make_shared<const std::string>(std::move(line)));
  }
  victim.pending_lines.clear();

  const bool reacts = snapshot.info != nullptr && (unit::info_byte(snapshot.info, 70) & 0x20) != 0;
  const std::uint8_t byte_81 = reinterpret_cast<const std::uint8_t*>(action.record)[81];
  if (hit.amount > 0.0 && reacts && (byte_81 & 0x20) == 0) {
    victim.reacted = 1;
    if (act != nullptr && (act->flags & 0x01) != 0) snapshot.cues.push_back(12);
    push_hurt_cue(snapshot, victim_unit, source.unit.get(), hit.victim_hp, r, victim.hp_snapshot);
  }
  break_conditions_on_damage(act, victim_unit, victim,
                             reinterpret_cast<const std::uint8_t*>(action.record) + 32);
  // This is the same bit that calls in the joiners, so a joint attack neither drains nor provokes
  // a counter. Damage written to the act's own user, as in a reflection, draws no counter either.
  if ((reinterpret_cast<const std::uint8_t*>(action.record)[33] & 0x10) == 0) {
    drain_tp_on_hit(action, snapshot, source, victim, source_passives, hit.amount);
    if (act == nullptr || &snapshot != &act->user) counter_attack(action, victim, source, hit.amount);
    drain_hp_on_hit(action, source, victim, hit.standard, source_passives, hit.scaled_chance, hit.amount);
  }
  // Passive 81: the first entry whose threshold the HP ratio has reached names the unit the
  // victim turns into.
  if (hit.amount > 0.0 && victim_unit.get_raw_hp() >= 1.0 && victim_unit.has_passive(81) &&
      victim.hp_snapshot > 0.0) {
    // The ratio uses the HP after this hit against the snapshot: 60 of 200 gives 0.3, which
    // satisfies a threshold of 0.5 but not one of 0.2. An entry whose unit record is not found is
    // passed over for the next.
    const double ratio = victim.capped_hp() / victim.hp_snapshot;
    for (const auto& [passive, count] : victim_unit.collect_passives(81)) {
      const info::unitinf_t* record = info::find_unitinf(passive->value_id);
      if (static_cast<double>(passive->addend) >= ratio && record != nullptr) {
        victim.transformation_record = record;
        break;
      }
    }
  }
  queue_split(action, victim, hit.amount);
  queue_reinforcements(action, victim, hit.amount);
  return true;
}

}  // namespace velkor::battle::logic
