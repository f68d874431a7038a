/*
 * Turns the effect records of a skill into the action objects that the phases later run. The
 * records are fetched by the used skill's id, each is matched by its kind to a concrete action
 * type, and the results are appended to the use in record order. Up to three condition follow-ups
 * then join them, decided from the user, the targets and the attack records. The use owns the
 * actions, while they are built with plain pointers to the records, the touched items and parts of
 * the use, so those have to outlive them.
 */
#include "battle/logic/actions/action_factory.h"

#include <algorithm>

#include "battle/logic/belongings/appraise_action.h"
#include "battle/logic/damage/attack.h"
#include "battle/logic/summons/capture_actions.h"
#include "battle/logic/summons/bomb_actions.h"
#include "battle/logic/movement/combine_actions.h"
#include "battle/logic/conditions/condition_actions.h"
#include "battle/logic/floor/detection_actions.h"
#include "battle/logic/belongings/drop_actions.h"
#include "battle/logic/floor/floor_effect_actions.h"
#include "battle/logic/actions/inert_actions.h"
#include "battle/logic/belongings/item_actions.h"
#include "battle/logic/movement/knockback.h"
#include "battle/logic/actions/level_actions.h"
#include "battle/logic/floor/memory_loss_actions.h"
#include "battle/logic/movement/move_actions.h"
#include "battle/logic/conditions/reactions.h"
#include "battle/logic/damage/recovery.h"
#include "battle/logic/damage/sacrifice_actions.h"
#include "battle/logic/belongings/steal_action.h"
#include "battle/logic/summons/summon_actions.h"
#include "battle/logic/movement/swap_action.h"
#include "battle/logic/belongings/take_action.h"
#include "battle/logic/summons/unit_calling.h"
#include "battle/logic/actions/timed_reservations.h"
#include "battle/logic/actions/trap_actions.h"
#include "battle/logic/belongings/vital_action.h"
#include "battle/logic/movement/warp.h"
#include "battle/logic/actions/zone_actions.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

namespace {

// Marks a skill id as the key of its effect records: id 300 is looked up as 300 | 0x800000 =
// 8388908. The lead lookup uses the plain id without this bit.
constexpr std::int32_t kEffectBit = 0x800000;

// A summon empties the use's targets and makes the newcomers its targets.
template <class Action>
std::unique_ptr<action_t> made_summon(const info::skillinf_t& record, use_t& use, touched_items_t& touched,
                                      const info::skillinf_t* lead) {
  auto action = std::make_unique<Action>(use.act, use.user, &touched, use.context, &record, lead);
  // The action gets the address of the use's own list, not a copy, so what it changes there is
  // seen by the phases. Moving the use_t to another place after this would leave the pointer aimed
  // at the old object.
  action->use_targets = &use.targets;
  return action;
}

template <class Action>
std::unique_ptr<action_t> made(const info::skillinf_t& record, use_t& use, touched_items_t& touched,
                               const info::skillinf_t* lead) {
  return std::make_unique<Action>(use.act, use.user, &touched, use.context, &record, lead);
}

}  // namespace

std::unique_ptr<action_t> make_inflict_action(act::action_t* act, target_entry_t* user, touched_items_t* touched,
                                              use_context_t* context, const info::skillinf_t* record,
                                              const info::skillinf_t* lead) {
  return std::make_unique<inflict_t>(act, user, touched, context, record, lead);
}

std::unique_ptr<action_t> make_nothing_action(act::action_t* act, target_entry_t* user, touched_items_t* touched,
                                              use_context_t* context, const info::skillinf_t* record,
                                              const info::skillinf_t* lead) {
  return std::make_unique<nothing_t>(act, user, touched, context, record, lead);
}

// Chooses the action type by effect_kind alone; the new action belongs to the caller. It is given
// the address of the record, so a temporary or a short-lived copy must not be passed. The lead is
// handed on unread and may be null.
std::unique_ptr<action_t> make_action(const info::skillinf_t& record, use_t& use, touched_items_t& touched,
                                      const info::skillinf_t* lead) {
  switch (record.effect_kind) {
    case 2:
      return made<attack_t>(record, use, touched, lead);
    case 3:
      return made<repair_t>(record, use, touched, lead);
    case 4:
      return made<condition_t>(record, use, touched, lead);
    // Wired like a summon: the action gets a pointer to the use's target list, which the plain
    // builder does not set. Kinds 7 and 58 are done the same way, so changing any of them to the
    // plain builder would lose that link.
    case 5: {
      auto action = std::make_unique<refresh_t>(use.act, use.user, &touched, use.context, &record, lead);
      action->use_targets = &use.targets;
      return action;
    }
    case 6:
      return made<balloon_t>(record, use, touched, lead);
    case 7: {
      auto action = std::make_unique<warp_t>(use.act, use.user, &touched, use.context, &record, lead);
      action->use_targets = &use.targets;
      return action;
    }
    case 8:
      return made<level_t>(record, use, touched, lead);
    case 9:
      return made<curse_t>(record, use, touched, lead);
    case 12:
      return made_summon<summon_t>(record, use, touched, lead);
    case 13:
      return made<call_t>(record, use, touched, lead);
    case 11:
      return made<capture_t>(record, use, touched, lead);
    case 14:
      return made<refine_t>(record, use, touched, lead);
    case 15:
      return made<append_t>(record, use, touched, lead);
    case 16:
      return made<detector_t>(record, use, touched, lead);
    case 17:
      return made<retreat_t>(record, use, touched, lead);
    case 18:
      return made<cremation_t>(record, use, touched, lead);
    case 19:
      return made<remove_t>(record, use, touched, lead);
    case 20:
      return made<dash_t>(record, use, touched, lead);
    case 21:
      return made<knockback_t>(record, use, touched, lead);
    case 22:
      return made<combine_t>(record, use, touched, lead);
    case 23:
      return made<oust_t>(record, use, touched, lead);
    case 24:
      return made<mutant_t>(record, use, touched, lead);
    case 25:
      return made<rev_log_t>(record, use, touched, lead);
    case 26:
      return made<down_mtg_t>(record, use, touched, lead);
    case 27:
      return made<forget_map_t>(record, use, touched, lead);
    // A record of this kind comes from the skill's data. create_actions can add the same action
    // type again from the built-in record and does not look whether one is already there, so a use
    // may hold two.
    case 28:
      return make_inflict_action(use.act, use.user, &touched, use.context, &record, lead);
    case 29:
      return made<forget_item_t>(record, use, touched, lead);
    case 30:
      return made<hit_t>(record, use, touched, lead);
    case 31:
      return made<alert_t>(record, use, touched, lead);
    case 32:
      return made<drop_items_t>(record, use, touched, lead);
    case 34:
      return made<sacrifice_t>(record, use, touched, lead);
    case 35:
      return made<add_zone_t>(record, use, touched, lead);
    case 36:
      return made<appraise_t>(record, use, touched, lead);
    case 37:
      return made<steal_t>(record, use, touched, lead);
    case 38:
      return made<req_step_t>(record, use, touched, lead);
    case 41:
      return made<e_summon_t>(record, use, touched, lead);
    case 42:
      return made<absorb_t>(record, use, touched, lead);
    case 45:
      return made<take_bomb_t>(record, use, touched, lead);
    case 47:
      return made<greed_t>(record, use, touched, lead);
    case 49:
      return made<swap_t>(record, use, touched, lead);
    case 51:
      return made<walk_t>(record, use, touched, lead);
    case 52:
      return made<dealert_t>(record, use, touched, lead);
    case 55:
      return made<repos_valet_t>(record, use, touched, lead);
    case 56:
      return made<loss_t>(record, use, touched, lead);
    case 58: {
      auto action = std::make_unique<add_tp_t>(use.act, use.user, &touched, use.context, &record, lead);
      action->use_targets = &use.targets;
      return action;
    }
    case 59:
      return made<add_trap_t>(record, use, touched, lead);
    case 61:
      return made<copy_conditions_t>(record, use, touched, lead);
    case 62:
      return made<take_t>(record, use, touched, lead);
    case 63:
      return made<add_trap_fr_t>(record, use, touched, lead);
    case 65:
      return made<usage_rate_t>(record, use, touched, lead);
    case 67:
      return made<jamming_t>(record, use, touched, lead);
    case 66:
      return made<add_trap_ex_t>(record, use, touched, lead);
    case 68:
      return made<drop_equip_t>(record, use, touched, lead);
    case 69:
      return made<message_t>(record, use, touched, lead);
    case 70:
      return made<unequip_t>(record, use, touched, lead);
    case 72:
      return made<dark_kfh_t>(record, use, touched, lead);
    case 76:
      return made<the_world_t>(record, use, touched, lead);
    case 71:
      return made_summon<r_summon_t>(record, use, touched, lead);
    case 73:
      return made<y_summon_t>(record, use, touched, lead);
    case 75:
      return made_summon<s_summon_t>(record, use, touched, lead);
    case 77:
      return made<z_summon_t>(record, use, touched, lead);
    case 78:
      return made<sweets_t>(record, use, touched, lead);
    case 79:
      return made<decurse_t>(record, use, touched, lead);
    case 80:
      return made<append_vital_t>(record, use, touched, lead);
    case 81:
      return made<anacoustic_t>(record, use, touched, lead);
    case 82:
      return made<deanacoustic_t>(record, use, touched, lead);
    case 83:
      return made<reset_hunger_t>(record, use, touched, lead);
    case 84:
      return made<handover_t>(record, use, touched, lead);
    case 86:
      return made<ensuite_t>(record, use, touched, lead);
    // Kinds 87, 88 and 89 share one template whose argument is the kind less 86, so kind 88 gets
    // 2.
    case 87:
      return made<reserve_t<1>>(record, use, touched, lead);
    case 88:
      return made<reserve_t<2>>(record, use, touched, lead);
    case 89:
      return made<reserve_t<3>>(record, use, touched, lead);
    case 90:
      return made<add_trap_eff_t>(record, use, touched, lead);
    // Unlike the default branch this gives a real object, so the use's list is not empty and its
    // record counts in the checks the phases make over the actions.
    case 91:
      return make_nothing_action(use.act, use.user, &touched, use.context, &record, lead);
    // Null means the record adds no action, and create_actions skips it. Kind 1, the lead record,
    // ends here, as do 60 and 64, whose actions create_actions builds directly from built-in
    // records.
    default:
      return nullptr;
  }
}

// Returns null both for a skill without a record and for a head record of another kind, so callers
// cannot tell the two apart.
const info::skillinf_t* lead_record(std::int32_t skill_id) {
  const info::skillinf_t* head = info::find_skillinf(skill_id);
  return head != nullptr && head->effect_kind == 1 ? head : nullptr;
}

// Appends to use.actions without clearing it, so a second call would add the same actions again.
// The context, user and targets have to be set beforehand, because the follow-ups are decided from
// them; without a context or skill nothing is added.
void create_actions(use_t& use, touched_items_t& touched) {
  const info::skillinf_t* skill = use.context != nullptr ? use.context->skill : nullptr;
  if (skill == nullptr) return;
  const std::span<const info::skillinf_t> records = info::equal_range_skillinf(skill->id | kEffectBit);
  const info::skillinf_t* lead = lead_record(skill->id);
  // The reference matters: each action is given the address of its record, and a loop copy would
  // be gone after its turn.
  for (const info::skillinf_t& record : records)
    if (auto action = make_action(record, use, touched, lead)) use.actions.push_back(std::move(action));

  const unit::unit_t* user = use.user != nullptr ? use.user->unit.get() : nullptr;
  const bool trap = use.context->floor_object_record != nullptr;
  // Every part must hold: the bit in the user's info, the flag on the skill, no lead record and no
  // trap behind the use. Byte 72 is read by raw offset, so a change to the layout of info has to
  // be matched here.
  const bool special_user = user != nullptr && user->info != nullptr &&
                            (reinterpret_cast<const std::uint8_t*>(user->info)[72] & 0x40) != 0 &&
                            (skill->flags_84 & 0x80) != 0 && lead == nullptr && !trap;
  const std::uint8_t bit = special_user ? 0x02 : 0x01;
  // Only the low byte of the first parameter counts. A value of 1 matches an ordinary use, 2 a
  // special one and 3 both, while 0x100 matches neither. Several matching attack records still add
  // a single follow-up.
  const bool carries = std::any_of(records.begin(), records.end(), [&](const info::skillinf_t& record) {
    return record.effect_kind == 2 && (static_cast<std::uint8_t>(record.params[0]) & bit) != 0;
  });
  if (carries) use.actions.push_back(made<inflict_t>(built_in_record(28), use, touched, lead));
  // The targets are looked at as they stand now, so ones added in the before-compute phase do not
  // bring this about. One holder, user or target, is enough, and several still give one action.
  const bool bad = (user != nullptr && user->has_passive(114)) ||
                   std::any_of(use.targets.begin(), use.targets.end(),
                               [](const target_entry_t* entry) { return entry->unit && entry->unit->has_passive(114); });
  if (bad) use.actions.push_back(made<bad_condition_t>(built_in_record(60), use, touched, lead));
  // Only the user's own passive counts here; the targets are not asked. The action goes behind
  // those already in the list, and the phases walk the list in order.
  if (user != nullptr && user->has_passive(120))
    use.actions.push_back(made<hug_condition_t>(built_in_record(64), use, touched, lead));
  // The auto capture (kind 74) is the executor's own addition (make_use_actions).
}

}  // namespace velkor::battle::logic
