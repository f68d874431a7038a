// A puppet's frame: sub-steps no longer than the step of the fastest rate involved, each
// advancing the motion and then the figure.
#include <cmath>
#include <cstdint>
#include <exception>

#include "puppet/holder/holder.h"
#include "puppet/implement.h"
#include "vlib/log.h"

namespace velkor::puppet {

void implement_t::advance(const inputter::state_t& state) {
  try {
    if (!state.running) {
      update(0.0);
      return;
    }
    recompute_scale();
    const std::uint32_t rate = main_holder ? main_holder->update_rate() : 0;
    const double dt = std::isfinite(state.elapsed) ? state.elapsed : 0.0;
    std::int64_t steps = 1;
    if (rate != 0 && 1.0 / rate < dt) steps = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(dt / (1.0 / rate))));
    const double step = dt / static_cast<double>(steps);
    for (std::int64_t i = 0; i < steps; ++i) {
      advance_motion(step);
      update(step);
    }
  } catch (const std::exception& error) {
    LogPrintf("puppet:implement_t::advance: error. %s", error.what());
  }
}

void implement_t::update(double step) {
  if (!(step > 0.0)) step = 0.0;
  if (main_holder) main_holder->update(step);
  // Faces, accessories and trails step here once the puppet carries them.
}

}  // namespace velkor::puppet
