/*
 * Gathers the HP changes of one snapshot into a single record and works out the whole number to
 * show for it.
 */
#include "battle/act/snapshots/hp_ex.h"

#include <algorithm>
#include <cmath>

#include "vlib/math/rounding.h"

namespace velkor::battle::act {

void hp_ex::record(double before_hp, double after_hp, double max_hp, double delta, std::int32_t recorder) {
  // NaN stands for an HP not yet known; the first recorder fills it and later ones leave it.
  if (std::isnan(before)) before = before_hp;
  after = after_hp;
  max = max_hp;
  tag = recorder;
  change += delta;
}

std::int32_t hp_ex::displayed() const {
  const double b = std::trunc(before);
  const double a = std::trunc(after);
  const double m = std::trunc(max);
  const double c = std::trunc(change);
  const bool loss = change < 0.0 && (whole != 0 || after <= 0.0);
  const bool gain = change > 0.0 && (whole != 0 || after >= max);
  // From 100 HP, a change of -150 that ends at 0 shows -150, not -100.
  if (loss) return truncate_to_int32(std::min(-b, c));
  if (gain) return truncate_to_int32(std::max(c, m - b));
  // Both ends are cut before subtracting: 100.9 to 90.2 shows -10.
  return truncate_to_int32(a - b);
}

void record_hp_change(std::shared_ptr<hp_ex>& hp, double before, double after, double max, double change,
                      std::int32_t tag) {
  if (!hp) {
    hp = std::make_shared<hp_ex>(before, after, max, change, tag);
    return;
  }
  hp->record(before, after, max, change, tag);
}

}  // namespace velkor::battle::act
