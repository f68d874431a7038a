#pragma once
// A unit's condition icons together with the auras its conditions imply.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "battle/core/actor_init.h"

namespace velkor::Interface {

class actor_t;

using condition_aura_map_t = std::map<std::int32_t, std::pair<float, float>>;
// Switches one aura kind of the actor on (with the request's values) or off.
using aura_switch_t = std::function<void(actor_t&, const aura_param_t&, bool on)>;

// Requests of one kind merge value by value into the larger.
condition_aura_map_t merge_condition_auras(const std::vector<aura_param_t>& requests);

// Kinds 0 to 21 in order: those of the new set switch on with their values, those only the old
// set had switch off with (1.0, 1.0); kinds in neither stay as they are.
void switch_condition_auras(actor_t& actor, const condition_aura_map_t& before, const condition_aura_map_t& after,
                            const aura_switch_t& switch_aura);

// The actor's own aura switch (its view's core).
aura_switch_t actor_aura_switch();

// No ids releases the icons; otherwise the icons take the list. Then the auras follow.
void set_conditions(actor_t& actor, const std::vector<std::int32_t>& image_ids,
                    const std::vector<aura_param_t>& auras, const aura_switch_t& switch_aura);

}  // namespace velkor::Interface
