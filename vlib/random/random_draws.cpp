/*
 * Rolls true or false with a bias against long runs, using the streak kept in the caller's state;
 * forced outcomes and a p at or beyond 0 or 1 consume no generator output.
 */
#include "vlib/random/random_draws.h"

#include "vlib/math/curve_remap.h"

namespace velkor::data {

bool roll_with_streak(streak_state_t& state, double p, Xorshift::xorshift_t<64>& generator) {
  bool outcome;
  if (p <= 0.0) {
    outcome = false;
  } else if (p >= 1.0) {
    outcome = true;
  } else {
    double q = p;
    const bool threshold_met = piecewise_curve_remap(q, static_cast<unsigned>(state.streak));
    if (threshold_met && q <= 0.45 && state.last) {
      state = {false, 1};
      return false;
    }
    if (threshold_met && q >= 0.55 && !state.last) {
      state = {true, 1};
      return true;
    }
    // The middle band flips the last outcome: q = 0.5 after true gives false and restarts the
    // streak at 1.
    if (threshold_met && q > 0.45 && q < 0.55) {
      outcome = !state.last;
    } else {
      outcome = q > generator.canonical_real();
    }
  }
  if (outcome == state.last) {
    ++state.streak;
  } else {
    state = {outcome, 1};
  }
  return outcome;
}

}  // namespace velkor::data
