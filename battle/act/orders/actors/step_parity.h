#pragma once
// The pace of walking steps carried from one step to the next: 0 at start, +1 after a pacing
// diagonal step, -1 after a pacing straight step. It lives for the whole process.
#include <cstdint>

namespace velkor::battle::act {

std::int32_t& step_parity();

}  // namespace velkor::battle::act
