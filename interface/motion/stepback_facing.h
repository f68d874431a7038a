#pragma once
// What the step-back maker works out before its command exists.
#include <cstdint>

namespace velkor::Interface {

// The facing a unit steps back to: the angle of the direction's step plus a quarter turn; NaN
// (keep the facing) for no direction.
float stepback_facing(std::int32_t direction);

}  // namespace velkor::Interface
