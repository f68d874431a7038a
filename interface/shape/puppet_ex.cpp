/*
 * Joins a shape to a base position and, for bobbing records, moves it on each advance. The
 * constructor places the shape and enters the advancers; advance then sets new positions computed
 * from the base. A null shape is allowed and makes the calls do nothing.
 */
#include "interface/shape/puppet_ex.h"

#include <cmath>
#include <utility>

#include "device/graphics/drawing/graphic_settings.h"
#include "interface/actor/actor_info.h"
#include "scene/core/core.h"

namespace velkor::Interface {

namespace {

constexpr double kBobSpeed = 2.0;
constexpr double kBobHeight = 5.0;

}  // namespace

puppet_ex::puppet_ex(std::weak_ptr<puppet_ex> self, core::core_t& core, const actorinf_t& record,
                     std::shared_ptr<shape_t> shape, float x, float y, float scale, double opacity)
    : enable_pre_shared_from_this(std::move(self)), shape(std::move(shape)), x(x), y(y) {
  // The parameter of the same name has been moved from, so the member must be named through this.
  if (this->shape) {
    this->shape->set_position(x, y);
    this->shape->set_scale(scale);
    this->shape->set_opacity(opacity);
  }
  if ((record.flags & actor_flag_bobbing) != 0 && core.advancers)
    core.advancers->insert(std::static_pointer_cast<advancer::node_t>(shared_from_this()));
}

puppet_ex::~puppet_ex() = default;

void puppet_ex::set_opacity(double opacity) {
  if (shape) shape->set_opacity(opacity);
}

void puppet_ex::advance(const inputter::state_t& state) {
  if (!state.running || !shape) return;
  phase += kBobSpeed * state.elapsed;
  const double lift = std::cos(phase) * kBobHeight * graphic::content_scale();
  // Measured from the fixed base y, so the bobbing does not drift; the lift runs between -5 and 5
  // layout units.
  shape->set_position(x, static_cast<float>(y + lift));
}

std::shared_ptr<puppet_ex> make_puppet_ex(core::core_t& core, const actorinf_t& record, std::shared_ptr<shape_t> shape,
                                          float x, float y, float scale, double opacity) {
  return pre_shared::make<puppet_ex>(core, record, std::move(shape), x, y, scale, opacity);
}

}  // namespace velkor::Interface
