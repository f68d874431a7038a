// The actor's scale and opacity requests: each lasts while its holder keeps it.
#include "interface/actor/actor.h"
#include "interface/actor/puppet_pose.h"
#include "puppet/puppet.h"

namespace velkor::Interface {

std::shared_ptr<float> actor_t::add_scale_factor(float value) {
  auto factor = std::make_shared<float>(value);
  scale_factors.push_back(factor);
  // A factor of exactly 1 leaves the product as it is, so the puppet needs no new scale.
  if (value != 1.0f) update_scale();
  return factor;
}

void actor_t::update_scale() {
  float product = target_scale;
  // The list holds only weak references: one pass multiplies the live factors into target_scale
  // and drops the expired ones. With a target of 2 and live factors 0.5 and 3, the puppet gets 3.
  std::erase_if(scale_factors, [&product](const std::weak_ptr<float>& entry) {
    const std::shared_ptr<float> factor = entry.lock();
    if (!factor) return true;
    product *= *factor;
    return false;
  });
  puppet_pose::set_scale_pair(puppet.get(), product);
}

std::shared_ptr<double> actor_t::add_opacity_factor(double value) {
  // Without a puppet the caller still gets a valid factor to hold, but it is tied to no figure.
  if (!puppet) return std::make_shared<double>(value);
  return puppet->push_alpha(value);
}

}  // namespace velkor::Interface
