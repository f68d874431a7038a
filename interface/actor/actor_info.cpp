/*
 * Finds the actor information record of a race, using its id as the key.
 */
#include "interface/actor/actor_info.h"

#include "vlib/records/info_lookups.h"

namespace velkor::Interface {

const actorinf_t* find_actorinf(gameid::RACE_ID race) {
  return find_by_key<actorinf_t>(static_cast<int32_t>(race));
}

}  // namespace velkor::Interface
