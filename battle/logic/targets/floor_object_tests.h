#pragma once
// Tests of floor objects that walks over the floor hand around.
#include <cstdint>

namespace velkor::battle::unit {
class lower_t;
}

namespace velkor::battle::logic {

// The stop that switches the passive-79 sense aura on where it lies.
inline constexpr std::int32_t kSenseObjectId = 1014;

// The object is that stop (stop number 1014 in the low three bytes of its information id).
bool is_sense_object(const unit::lower_t& object);

}  // namespace velkor::battle::logic
