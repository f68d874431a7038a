/*
 * Drives a scene light through its fades by rewriting the colours in its slot. add_light makes the
 * light and enters it in the core's advancers and owner list; advance then moves it from fading in
 * to steady and, once its holder has expired, to fading out. Each change goes from target_ scaled
 * into current_ and through store into the render states. The end comes by suicide, whose
 * on_suicide switches the slot off.
 */
#include "interface/camera/light.h"

#include <cmath>

#include "scene/core/core.h"
#include "scene3d/render_state.h"

namespace velkor::Interface {
namespace {

void scale_colour(D3DCOLORVALUE& out, const D3DCOLORVALUE& from, double factor) {
  out.r = static_cast<float>(from.r * factor);
  out.g = static_cast<float>(from.g * factor);
  out.b = static_cast<float>(from.b * factor);
  out.a = static_cast<float>(from.a * factor);
}

void scale_colours(D3DLIGHT9& out, const D3DLIGHT9& from, double factor) {
  scale_colour(out.Diffuse, from.Diffuse, factor);
  scale_colour(out.Specular, from.Specular, factor);
  scale_colour(out.Ambient, from.Ambient, factor);
}

// A point light placed nowhere would light nothing sensible: a missing coordinate is 0.
void clear_nan_position(D3DLIGHT9& light) {
  if (light.Type != D3DLIGHT_POINT) return;
  if (std::isnan(light.Position.x)) light.Position.x = 0.0f;
  if (std::isnan(light.Position.y)) light.Position.y = 0.0f;
  if (std::isnan(light.Position.z)) light.Position.z = 0.0f;
}

}  // namespace

// The slot is asked for once, here; a negative answer means none was free, and store and
// on_suicide then leave the states alone.
light_t::light_t(const std::shared_ptr<render_state_t>& states, std::weak_ptr<const void> holder,
                 const D3DLIGHT9& light, double fade_in, double fade_out)
    : states_(states),
      slot_(states->free_light()),
      holder_(std::move(holder)),
      target_(light),
      current_(light),
      fade_in_(fade_in),
      fade_out_(fade_out),
      has_slot_(slot_ >= 0) {
  if (fade_in_ > 0.0) {
    state_ = fading_in;
    current_.Diffuse = current_.Specular = current_.Ambient = D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 0.0f};
  }
  if (has_slot_) {
    // Written through store, not apply: apply does nothing without an owner, and add_light
    // attaches the light only after it is made.
    store(*states);
    states->data->current.light_enabled[slot_] = 1;
  }
}

void light_t::advance(const inputter::state_t& frame) {
  if (!frame.running) return;
  if (!holder_.expired()) {
    if (state_ != fading_in) return;
    elapsed_ += frame.elapsed;
    if (fade_in_ > elapsed_) {
      scale_colours(current_, target_, elapsed_ / fade_in_);
    } else {
      state_ = steady;
      current_ = target_;
    }
    apply();
    return;
  }
  if (state_ != fading_out) {
    // Fading out starts from the colours reached, not the full ones. A light at half strength when
    // its holder dies has 0.5 × 0.75 = 0.375 of its colours after a quarter of the fade-out.
    target_ = current_;
    elapsed_ = 0.0;
    state_ = fading_out;
  }
  elapsed_ += frame.elapsed;
  // Written as a negation so that a zero, negative or NaN fade-out ends the light on the first
  // running frame after the holder's death.
  if (!(fade_out_ > elapsed_)) {
    suicide();
    return;
  }
  scale_colours(current_, target_, 1.0 - elapsed_ / fade_out_);
  apply();
}

void light_t::on_suicide(bool) {
  const std::shared_ptr<render_state_t> states = states_.lock();
  if (has_slot_ && states) states->data->current.light_enabled[slot_] = 0;
}

void light_t::apply() {
  if (suicider::node_t::owner == nullptr) return;
  if (const std::shared_ptr<render_state_t> states = states_.lock()) store(*states);
}

void light_t::store(render_state_t& states) {
  if (!has_slot_) return;
  clear_nan_position(current_);
  states.set_light(static_cast<unsigned>(slot_), current_);
}

void add_light(core::core_t& core, const std::shared_ptr<render_state_t>& states,
               const std::shared_ptr<const void>& holder, const D3DLIGHT9& light, double fade_in, double fade_out) {
  if (!holder || !states) return;
  auto node = std::make_shared<light_t>(states, holder, light, fade_in, fade_out);
  if (!node->has_slot()) return;
  core.advancers->insert(node);
  core.owned->attach(node);
}

}  // namespace velkor::Interface
