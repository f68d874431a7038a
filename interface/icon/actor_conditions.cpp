/*
 * Brings a unit's condition icons and auras in line with a new list. The icon node is released,
 * given the new ids or made, then the aura requests are folded into one entry per kind. That map
 * is compared with the one kept in the actor's condition_set to decide which kinds go on or off.
 * It is then stored there as the next call's starting point.
 */
#include "interface/icon/actor_conditions.h"

#include <algorithm>

#include "interface/actor/actor.h"
#include "interface/aura/aura_switch.h"
#include "interface/icon/conditions.h"
#include "interface/view/implement.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kLastAuraKind = 21;

}  // namespace

condition_aura_map_t merge_condition_auras(const std::vector<aura_param_t>& requests) {
  condition_aura_map_t merged;
  for (const aura_param_t& request : requests) {
    // An entry already there is kept, so requests (1.0, 2.0) and (0.5, 4.0) of one kind give (1.0,
    // 4.0).
    std::pair<float, float>& entry = merged.try_emplace(request.kind, 0.0f, 0.0f).first->second;
    entry.first = std::max(entry.first, request.scale);
    entry.second = std::max(entry.second, request.particle_size);
  }
  return merged;
}

void switch_condition_auras(actor_t& actor, const condition_aura_map_t& before, const condition_aura_map_t& after,
                            const aura_switch_t& switch_aura) {
  if (!switch_aura) return;
  for (std::int32_t kind = 0; kind <= kLastAuraKind; ++kind) {
    // A kind in both sets is switched on again, so that changed values reach its aura.
    if (const auto now = after.find(kind); now != after.end()) {
      switch_aura(actor, {kind, now->second.first, now->second.second}, true);
    } else if (before.count(kind) != 0) {
      switch_aura(actor, {kind, 1.0f, 1.0f}, false);
    }
  }
}

aura_switch_t actor_aura_switch() {
  return [](actor_t& actor, const aura_param_t& aura, bool on) {
    set_aura(actor, actor.view != nullptr ? actor.view->core : nullptr, aura, on);
  };
}

void set_conditions(actor_t& actor, const std::vector<std::int32_t>& image_ids,
                    const std::vector<aura_param_t>& auras, const aura_switch_t& switch_aura) {
  if (image_ids.empty()) {
    actor.conditions.reset();
  } else if (actor.conditions) {
    actor.conditions->replace_ids(image_ids);
  } else if (actor.view != nullptr && actor.view->core != nullptr) {
    // Without a view and core no icons are made, but the auras below are still switched.
    actor.conditions = make_conditions(*actor.view->core, actor.weak_from_this().lock(), image_ids);
  }
  condition_aura_map_t after = merge_condition_auras(auras);
  switch_condition_auras(actor, actor.condition_set, after, switch_aura);
  // Stored only after the switch, which needs the old set to find the kinds to turn off.
  actor.condition_set = std::move(after);
}

}  // namespace velkor::Interface
