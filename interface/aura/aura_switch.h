#pragma once
// The actor's aura slots, one per aura kind 1 to 21: switching a kind on makes a new aura of that
// kind for the actor's current figure, switching it off releases the slot's aura.
#include <cstdint>
#include <memory>

#include "battle/core/actor_init.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

class actor_t;
class aura_t;

inline constexpr std::int32_t kAuraKindCount = 22;

// Null for kind 0 and kinds without a class.
std::shared_ptr<aura_t> make_aura(std::int32_t kind, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                                  float scale, float particle_size);

// On records the request's values as the actor's aura parameters and replaces the kind's aura
// with a new one (the old one goes after the new one is stored); off, or kind 0, empties the
// slot. A kind outside 0 to 21 does nothing and is logged once.
void set_aura(actor_t& actor, core::core_t* core, const aura_param_t& request, bool on);

// What a new actor shows: its creation record's aura, then kinds 1, 3 and 4 when its figure
// record asks for them.
void switch_creation_auras(actor_t& actor, const aura_param_t& record_aura);

// Every aura of the actor made again, for a figure that replaced the old one.
void remake_auras(actor_t& actor);

}  // namespace velkor::Interface
