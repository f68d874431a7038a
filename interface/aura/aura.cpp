/*
 * Supplies what auras share: finding the actor's figure, deciding when to hold still and working
 * out size and depth. The actor is held weakly and locked anew in each call, so an aura never
 * keeps it alive. A caller should test the result of locate before it uses the point and size,
 * which are written only on success.
 */
#include "interface/aura/aura.h"

#include <bit>
#include <cmath>

#include "interface/actor/actor.h"
#include "puppet/camera_pull.h"
#include "puppet/puppet.h"

namespace velkor::Interface {
namespace {

constexpr double kHiddenOpacity = 0.25;
constexpr float kAuraSizeDivisor = 1.75f;

}  // namespace

base_aura_t::base_aura_t(const std::shared_ptr<actor_t>& actor, float size, float depth)
    : actor(actor), size(size), depth(depth), pre_roll(actor && actor->pre_roll) {}

int base_aura_t::locate(D3DXVECTOR3& point, float& located, double& opacity) const {
  const std::shared_ptr<actor_t> held = actor.lock();
  if (!held) return 0;
  const puppet::implement_t* figure = held->puppet ? held->puppet->get() : nullptr;
  // An actor without a figure counts as fully transparent, so the result is -1 and not 0.
  opacity = figure != nullptr ? static_cast<double>(figure->opacity) : 0.0;
  if (opacity <= kHiddenOpacity) return -1;
  point = figure->position;
  // The size scales with the figure: a base scale of 1 and a size of 3.5 give 2 before the camera
  // pull.
  located = figure->base_scale * size / kAuraSizeDivisor;
  float ratio = 1.0f;
  // The ratio shrinks the size only when the pull reports that it took place.
  if (puppet::camera_pull(point, ratio, held->lift() + depth)) located *= ratio;
  return 1;
}

bool base_aura_t::is_suspended(bool flag) const {
  // Auras without the flag are never suspended, and the actor is not even looked up.
  if (!flag) return false;
  const std::shared_ptr<actor_t> held = actor.lock();
  return held && held->passive_stopped();
}

aura_t::aura_t(const std::shared_ptr<actor_t>& actor, float size, float depth, float scale, float particle_size)
    : base_aura_t(actor, size, depth), scale(scale), particle_size(particle_size) {}

void aura_t::set_params(float new_scale, float new_particle_size) {
  scale = new_scale;
  particle_size = new_particle_size;
}

aura_extent_t aura_extent(const singlyinf_t* record, const actor_t* actor) {
  const float width = actor != nullptr ? actor->width() : 5.0f;
  if (record == nullptr) return {width, 0.0f};
  // The record stores the depth as raw bits, which are reinterpreted as a float, not converted by
  // value.
  const float depth = std::bit_cast<float>(record->depth);
  // NaN marks a missing relative size, so the absolute size is used. Otherwise the size follows
  // the actor: a width of 5 and a relative size of 0.5 give 2.5.
  if (std::isnan(record->relative_size)) return {record->size, depth};
  return {width * record->relative_size, depth};
}

}  // namespace velkor::Interface
