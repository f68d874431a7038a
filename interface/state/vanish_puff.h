#pragma once
// The smoke a unit leaves as it vanishes: two rings of four puffs around its position, the
// higher one nearer the camera, and the sound "sc113".
#include <cstdint>

namespace velkor::Interface {

class actor_t;

void vanish_puff(const actor_t& actor, std::int32_t size);

}  // namespace velkor::Interface
