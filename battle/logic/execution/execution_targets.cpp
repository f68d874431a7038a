/*
 * Supports a skill use around its target list: it appends the discard of a held floor object,
 * wraps units in snapshot entries, finds an entry again by serial and passes awareness updates to
 * the action. The `owned` list keeps the snapshots alive while the target list holds raw pointers
 * to them, so `owned` must live as long as the targets are used.
 */
#include "battle/logic/execution/execution_targets.h"

#include <utility>

#include "battle/logic/summons/npc_hiding.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/unit/object.h"

namespace velkor::battle::logic {

void append_held_object_discard(act::action_t& action, std::shared_ptr<void> held,
                                const info::skillinf_t& record) {
  if (!held) return;
  if ((record.flags_84 & 0x80) == 0) {
    append_discard_object<2>(action, std::move(held));
  } else {
    append_discard_object<3>(action, std::move(held));
  }
}

std::unique_ptr<target_entry_t> make_snapshot(const std::shared_ptr<unit::unit_t>& unit) {
  return std::make_unique<target_entry_t>(unit);
}

void make_target_snapshots(const unit_list_t& units, owned_targets_t& owned, targets_t& targets) {
  for (const std::shared_ptr<unit::unit_t>& unit : units) {
    owned.push_back(make_snapshot(unit));
    // The pointer leads to the heap object and not to the slot in `owned`, so it stays valid when
    // that vector grows.
    targets.push_back(owned.back().get());
  }
}

target_entry_t* find_snapshot_before(const targets_t& targets, std::size_t end, std::int32_t serial) {
  // The end is exclusive and clamped to the list: with end 5 and three entries the scan starts at
  // index 2, and with end 0 it finds nothing.
  for (std::size_t i = std::min(end, targets.size()); i > 0; --i) {
    target_entry_t* entry = targets[i - 1];
    if (entry != nullptr && entry->unit && entry->unit->serial == serial) return entry;
  }
  return nullptr;
}

action_t* first_action_without_condition_flag(const std::vector<std::unique_ptr<action_t>>& actions) {
  for (const std::unique_ptr<action_t>& action : actions)
    if (!is_condition_only(*action->record)) return action.get();
  return nullptr;
}

moved_object_record_t landing_variant(const moved_object_record_t& record, std::int32_t extra) {
  moved_object_record_t variant = record;
  variant.landing = record.to;
  variant.extra = extra;
  return variant;
}

void refresh_npc_awareness(act::action_t& action, unit::unit_t&) {
  for_each_aware_npc([&action](unit::npc_unit_t& npc) { update_awareness_suborders(npc, action); });
}

}  // namespace velkor::battle::logic
