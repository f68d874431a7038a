#pragma once
// The face a unit's figure shows while the actor holds its request.
#include <cstdint>

namespace velkor::Interface {

class actor_t;

// A figure without faces leaves the actor with no face request.
void change_face(actor_t& actor, std::int32_t face);

}  // namespace velkor::Interface
