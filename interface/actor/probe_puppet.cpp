// Hidden figures of a race, loaded ahead of use: tiny, transparent, far below the floor and in no
// node container, so they are never drawn or advanced.
#include "interface/actor/probe_puppet.h"

#include "interface/actor/actor_info.h"
#include "interface/actor/puppet_pose.h"
#include "interface/actor/shape_factory.h"
#include "interface/view/implement.h"
#include "puppet/load_accelerator.h"
#include "puppet/puppet.h"

namespace velkor::Interface {
namespace {

constexpr float kSmallestScale = 1.17549435e-38f;

}  // namespace

std::shared_ptr<race_puppet_t> implement_t::probe_puppet(std::int32_t race) {
  const actorinf_t* record = find_actorinf(static_cast<gameid::RACE_ID>(race));
  if (record == nullptr) return nullptr;
  actor_shape_t shape = make_shape(scene, *record, false, kSmallestScale, 0.0f, false, false);
  if (!shape.puppet) return nullptr;
  puppet_pose::set_display_point(shape.puppet.get(), {0.0f, -1000.0f, 0.0f});
  puppet_pose::restart_motion(shape.puppet.get());
  return std::make_shared<race_puppet_t>(std::move(shape.puppet), std::move(shape.opacity));
}

void implement_t::preload_puppets(const std::vector<std::int32_t>& races) {
  if (races.empty()) return;
  if (!puppet_cache) puppet_cache = std::make_unique<std::map<std::int32_t, std::shared_ptr<race_puppet_t>>>();
  for (const std::int32_t race : races) {
    std::shared_ptr<race_puppet_t>& entry = (*puppet_cache)[race];
    if (!entry || !entry->first) entry = probe_puppet(race);
  }
}

void keep_puppet_load_cache(std::vector<std::shared_ptr<void>>& keep) {
  keep.push_back(puppet::acquire_load_accelerator());
}

}  // namespace velkor::Interface
