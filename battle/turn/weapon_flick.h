#pragma once
// A hit target may knock the player's weapon away; the player then throws it behind itself.
#include <vector>

#include "battle/act/order.h"
#include "battle/logic/actions/rule_hooks.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

class use_context_t;

// Whether the player's use knocks its worn weapon away: a flicking attack record, a weapon
// that may go, and a passive-102 try of a hit target that succeeds.
bool weapon_flick_check(unit::unit_t& user, const use_context_t& context,
                        const std::vector<hit_record_t>& hits);
// The player throws its worn weapon behind itself; its facing is restored. True when thrown.
bool flick_weapon(act::orders_t& orders, unit::unit_t& player);

// Makes the skill execution answer a given weapon-flick slot with `weapon_flick_check`.
void install_weapon_flick_check();

}  // namespace velkor::battle::logic
