/*
 * Runs a short-lived mark over a floor cell. start_exclamation creates it and registers it with
 * the core; each advance then adds to its age and has update derive position, opacity and height
 * from that age, until the lifetime is reached and the mark removes itself.
 */
#include "interface/hud/exclamation.h"

#include <algorithm>

#include "device/sound/sound_play.h"
#include "interface/hud/pop_any.h"
#include "scene/core/core.h"
#include "widget/image_box.h"

namespace velkor::Interface {
namespace {

constexpr float kLift = 100.0f;
constexpr const char* kSound = "sc701";

}  // namespace

// Fades in over the first tenth and out over the last: 0.05 gives 0.5, 0.95 gives about 0.5.
double exclamation_alpha(double t) {
  double alpha = 1.0;
  if (t < 0.1)
    alpha = t / 0.1;
  else if (t > 0.9)
    alpha = 1.0 - (t - 0.9) / 0.1;
  return std::clamp(alpha, 0.0, 1.0);
}

// Grows from 0.05 to full height by 0.15, dips to 0.95 at 0.25 and is back at 1 by 0.35, where the
// clamp holds it.
float exclamation_spring(double t) {
  if (t < 0.15) return std::clamp(static_cast<float>(0.05f + 0.95f * t / 0.15), 0.05f, 1.0f);
  if (t < 0.25) return std::clamp(static_cast<float>(1.0f - 0.05f * (t - 0.15) / 0.1), 0.95f, 1.0f);
  return std::clamp(static_cast<float>(0.95f + 0.05f * (t - 0.25) / 0.1), 0.95f, 1.0f);
}

pop_exclamation_t::pop_exclamation_t(core::core_t& core, horizontal_t<int> cell)
    : picture(std::make_shared<widget::image_box_t>(exclamation_image, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 1.0)),
      cell(cell) {
  picture->set_order(exclamation_priority, 1.0f);
  core.draws->insert(std::static_pointer_cast<draw::node_t>(picture));
  // Places the picture and sets its opacity to 0 before the first advance.
  update(0.0);
  sound::play(kSound, 1.0f, 0.0f, nullptr);
}

pop_exclamation_t::~pop_exclamation_t() = default;

void pop_exclamation_t::advance(const inputter::state_t& state) {
  // The age stands still while the state is not running, so a pause does not use up the lifetime.
  if (!state.running) return;
  age += state.elapsed;
  if (age < lifetime) {
    update(age);
    return;
  }
  picture.reset();
  suicide();
}

void pop_exclamation_t::update(double t) {
  if (!picture) return;
  const D3DXVECTOR2 layout = POP_ANY::project_to_layout(POP_ANY::cell_anchor(cell));
  picture->set_position(D3DXVECTOR2(layout.x, layout.y - kLift));
  picture->set_alpha(exclamation_alpha(t));
  // Only the height springs; the width keeps the base scale.
  picture->set_scale(D3DXVECTOR2(base_scale, base_scale * exclamation_spring(t)));
}

void start_exclamation(core::core_t& core, horizontal_t<int> cell) {
  const auto mark = std::make_shared<pop_exclamation_t>(core, cell);
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(mark));
  core.owned->attach(mark);
}

}  // namespace velkor::Interface
