#include "interface/aura/mark_aura.h"

#include <utility>

#include "interface/icon/conditions.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kAngryImage = 1019;
constexpr std::int32_t kAngryImageSecond = 1020;

}  // namespace

manpu_aura_t::manpu_aura_t(std::weak_ptr<manpu_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                           float scale, float particle_size, std::vector<std::int32_t> images)
    : aura_t(actor, 1.0f, 0.0f, scale, particle_size), enable_pre_shared_from_this(std::move(self)) {
  if (core != nullptr && actor && !images.empty()) mark = make_manpu(*core, actor, std::move(images), scale);
}

void manpu_aura_t::set_params(float new_scale, float new_particle_size) {
  if (new_scale == scale && new_particle_size == particle_size) return;
  aura_t::set_params(new_scale, new_particle_size);
  if (mark) mark->size = new_scale;
}

angry_aura_t::angry_aura_t(std::weak_ptr<angry_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                           float scale, float particle_size)
    : manpu_aura_t(std::move(self), core, actor, scale, particle_size, {kAngryImage, kAngryImageSecond}) {}

}  // namespace velkor::Interface
