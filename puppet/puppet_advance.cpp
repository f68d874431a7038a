// A puppet's frame: sub-steps no longer than the step of the fastest rate involved, each
// advancing the motion and then the figure.
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "puppet/accessory.h"
#include "puppet/holder/holder.h"
#include "puppet/implement.h"
#include "puppet/locus.h"
#include "puppet/table/locus_records.h"
#include "puppet/motion/motion_face.h"
#include "vlib/log.h"

namespace velkor::puppet {

void implement_t::advance(const inputter::state_t& state) {
  try {
    if (!state.running) {
      update(0.0, &state);
      return;
    }
    recompute_scale();
    std::uint32_t rate = main_holder ? main_holder->update_rate() : 0;
    if (const auto trail = current_locus(); trail && trail->sampling()) {
      rate = std::max(rate, static_cast<std::uint32_t>(trail->param().sampling_rate));
    }
    const double dt = std::isfinite(state.elapsed) ? state.elapsed : 0.0;
    std::int64_t steps = 1;
    if (rate != 0 && 1.0 / rate < dt) steps = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(dt / (1.0 / rate))));
    const double step = dt / static_cast<double>(steps);
    for (std::int64_t i = 0; i < steps; ++i) {
      advance_motion(step);
      update(step, &state);
    }
  } catch (const std::exception& error) {
    LogPrintf("puppet:implement_t::advance: error. %s", error.what());
  }
}

void implement_t::update(double step, const inputter::state_t* frame) {
  if (!(step > 0.0)) step = 0.0;
  if (!main_holder) return;
  main_holder->update(step);
  if (frame != nullptr && main_holder && main_holder->observers) {
    inputter::state_t observed = *frame;
    observed.elapsed = step;
    auto& observers = *main_holder->observers;
    std::erase_if(observers, [](const std::weak_ptr<advancer::node_t>& node) { return node.expired(); });
    // An observer's advance may change the list; the nodes of this step are taken first. The
    // pass borrows the holder's room, so a steady step allocates nothing; a nested step of the
    // same figure finds it taken and makes its own.
    std::vector<std::shared_ptr<advancer::node_t>> live = std::move(main_holder->observer_pass);
    live.clear();
    for (const auto& node : observers) {
      if (auto held = node.lock()) live.push_back(std::move(held));
    }
    for (const auto& node : live) node->advance(observed);
    live.clear();
    if (main_holder) main_holder->observer_pass = std::move(live);
  }
  if (face_controller) face_controller->step(step);
  if (accessories) {
    for (const auto& accessory : *accessories) {
      if (accessory) accessory->update();
    }
  }
  step_loci(step);
}

}  // namespace velkor::puppet
