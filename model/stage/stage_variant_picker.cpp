/*
 * Picks a part's variant letter from a private copy of the random state, by a rule the mode
 * selects.
 */
#include "model/stage/stage_variant_picker.h"

#include "vlib/random/random_draws.h"

namespace {

constexpr int kMostRedraws = 3;

}  // namespace

int32_t CStageVariantPicker::DrawBelow(int32_t low, int32_t end) {
  return velkor::draw_uniform_int_from(random_, low, end - 1);
}

double CStageVariantPicker::DrawUnit() {
  const double first = random_.next();
  const double second = random_.next();
  return (first + second * 4294967296.0) / 18446744073709551616.0;
}

char CStageVariantPicker::Pick(int32_t kind, int32_t count) {
  int32_t index = 0;
  if (mode_ >= 2) {
    // Below 0.5 keeps 'a'; with 3 variants 'b' and 'c' share the other half, a quarter each.
    if (count > 1 && !(DrawUnit() < 0.5)) index = count == 2 ? 1 : DrawBelow(1, count);
  } else {
    index = DrawBelow(0, count);
    if (mode_ == 1 && count >= 2) {
      // Starts at 0, so a kind's first pick also redraws on 'a'. After the last redraw a repeat
      // stands.
      int32_t& last = last_[kind];
      for (int redraw = 0; redraw < kMostRedraws && index == last; ++redraw) index = DrawBelow(0, count);
      last = index;
    }
  }
  return static_cast<char>('a' + index);
}
