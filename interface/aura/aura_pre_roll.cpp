/*
 * Runs registered auras ahead of time so that they already look under way when first seen. Auras
 * are added to a shared weak list, and the pre-roll then ticks each live one in small steps,
 * moving the effect groups along after every pass. The list owns nothing, so expired entries are
 * cleared on the way.
 */
#include "interface/aura/aura_pre_roll.h"

#include <algorithm>

#include "effect/effect_globals.h"
#include "effect/effect_screen_steps.h"
#include "interface/aura/aura.h"

namespace velkor::Interface {
namespace {

constexpr int kPreRollPasses = 30;
// Thirty passes of 1/30 make one second of pre-roll.
constexpr double kPreRollStep = 1.0 / 30.0;

void drop_expired(std::vector<std::weak_ptr<aura_i>>& list) {
  std::erase_if(list, [](const std::weak_ptr<aura_i>& entry) { return entry.expired(); });
}

}  // namespace

std::vector<std::weak_ptr<aura_i>>& aura_pre_roll_list() {
  static std::vector<std::weak_ptr<aura_i>> list;
  return list;
}

void add_pre_roll_aura(std::weak_ptr<aura_i> aura) {
  std::vector<std::weak_ptr<aura_i>>& list = aura_pre_roll_list();
  // Clearing expired entries on each addition keeps the list from growing with auras that are
  // gone.
  drop_expired(list);
  list.push_back(std::move(aura));
}

void pre_roll_auras() {
  std::vector<std::weak_ptr<aura_i>>& list = aura_pre_roll_list();
  for (int pass = 0; pass < kPreRollPasses; ++pass) {
    for (std::size_t i = 0; i < list.size();) {
      if (const std::shared_ptr<aura_i> aura = list[i].lock()) {
        aura->tick(kPreRollStep);
        ++i;
      } else {
        // Erasing moves the next entry into place i, so the index advances only after a live aura.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    // Effects step once per pass, after all the auras have ticked, so both cover the same time;
    // the attached group is left out.
    efEffect::UpdateEffectGroups(kPreRollStep, efEffect::kEffectAllGroups & ~efEffect::kEffectAttachedGroup);
  }
}

}  // namespace velkor::Interface
