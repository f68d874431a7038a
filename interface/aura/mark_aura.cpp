/*
 * Keeps an emotion mark alive through an opaque pointer and reaches it only through the installed
 * hooks. The mark is made in the constructor, so a maker installed later does not give an existing
 * aura its mark.
 */
#include "interface/aura/mark_aura.h"

#include <utility>

namespace velkor::Interface {
namespace {

constexpr std::int32_t kAngryImage = 1019;
constexpr std::int32_t kAngryImageSecond = 1020;

}  // namespace

aura_mark_hooks_t& aura_mark_hooks() {
  static aura_mark_hooks_t hooks;
  return hooks;
}

manpu_aura_t::manpu_aura_t(std::weak_ptr<manpu_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                           float scale, float particle_size, std::vector<std::int32_t> images)
    : aura_t(actor, 1.0f, 0.0f, scale, particle_size), enable_pre_shared_from_this(std::move(self)) {
  if (aura_mark_hooks().make) {
    mark = aura_mark_hooks().make(core, actor, std::move(images), weak_this, scale, particle_size);
  }
}

void manpu_aura_t::set_params(float new_scale, float new_particle_size) {
  if (new_scale == scale && new_particle_size == particle_size) return;
  aura_t::set_params(new_scale, new_particle_size);
  // The setter takes the scale alone; the particle size reaches the mark when it is made. A change
  // of particle size still sends the unchanged scale again.
  if (mark && aura_mark_hooks().set_size) aura_mark_hooks().set_size(mark.get(), new_scale);
}

angry_aura_t::angry_aura_t(std::weak_ptr<angry_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                           float scale, float particle_size)
    : manpu_aura_t(std::move(self), core, actor, scale, particle_size, {kAngryImage, kAngryImageSecond}) {}

}  // namespace velkor::Interface
