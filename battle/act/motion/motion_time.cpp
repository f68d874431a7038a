/*
 * Turns a part's stored anchor flags and time, or a suborder's point number, into seconds on the
 * action's clock by lookups in the timing record, which it leaves unchanged.
 */
#include "battle/act/motion/motion_time.h"

#include <cstddef>

#include "battle/act/timing.h"

namespace velkor::battle::act {

namespace {

struct anchor_value_t {
  std::uint32_t flag;
  int moment;  // -1: the start
};
constexpr anchor_value_t kAnchors[] = {{0x100, -1}, {0x200, 0}, {0x400, 1}, {0x800, 6}, {0x1000, 2}};

double anchor_time(const timing_t& timing, const anchor_value_t& anchor) {
  return anchor.moment < 0 ? 0.0 : timing.moments[static_cast<std::size_t>(anchor.moment)];
}

}  // namespace

double resolve_time(const timing_t& timing, std::uint32_t anchor, double time) {
  const anchor_value_t* primary = nullptr;
  const anchor_value_t* secondary = nullptr;
  // Table order decides which flag becomes the base; a third set flag is ignored.
  for (const anchor_value_t& candidate : kAnchors) {
    if ((anchor & candidate.flag) == 0) continue;
    if (primary == nullptr) {
      primary = &candidate;
    } else {
      secondary = &candidate;
      break;
    }
  }
  const double a = primary != nullptr ? anchor_time(timing, *primary) : timing.moments[3];
  if (secondary == nullptr) return a + time;
  const double b = anchor_time(timing, *secondary);
  // With flags 0x200 and 0x400, moment 0 at 0.5, moment 1 at 1.2 and time 1.4, this gives 1.2 +
  // 0.2 x 0.5 = 1.3. A start base is 0, so the result is then B.
  return time == b ? b : b + (time - b) * a;
}

double timing_point_time(const timing_t& timing, std::int32_t point) {
  const auto& m = timing.moments;
  switch (point) {
    case 1: return m[0];
    case 2: return m[5];
    case 3: return m[1];
    case 4: return m[6];
    case 5: return m[2];
    case 6: return m[3];
    case 7: return m[8];
    case 8: return m[8] + 0.03333333333333333;
    default: return 0.0;
  }
}

}  // namespace velkor::battle::act
