#pragma once
// The auras of pre-roll actors, which the battle view runs for a second before it shows them.
#include <memory>
#include <vector>

namespace velkor::Interface {

class aura_i;

std::vector<std::weak_ptr<aura_i>>& aura_pre_roll_list();
// Appended after the expired entries are dropped.
void add_pre_roll_aura(std::weak_ptr<aura_i> aura);
// 30 passes of 1/30 s: every live listed aura ticks, then the effects of every group but the
// attached one advance, so only what pre-roll actors started moves.
void pre_roll_auras();

}  // namespace velkor::Interface
