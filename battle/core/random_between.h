#pragma once
// A uniform integer between two bounds from the global engine.
#include <cstdint>

namespace velkor::battle {

// `a` when a equals b; otherwise uniform over [min(a, b), max(a, b)], bounds included.
std::int32_t random_between(std::int32_t a, std::int32_t b);

}  // namespace velkor::battle
