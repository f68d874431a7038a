#pragma once
// Resident auras: one effect, started by id from the aura's singly record, held on the actor and
// moved, scaled and faded with its figure every frame. An effect that the effect list runs is
// kept on finish, so that the aura alone deletes it (unless a clear of the list deletes it
// first); one that the list does not run the aura drives itself.
#include <cstdint>
#include <memory>

#include "effect/effect.h"
#include "effect/held_effect.h"
#include "interface/aura/aura.h"
#include "scene/node/advancer.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

// Comes first so that the record is found before the aura takes its size from it.
class pre_resident_aura_t {
 public:
  explicit pre_resident_aura_t(std::int32_t singly_id);

  const singlyinf_t* record;
};

class resident_aura_t : public pre_resident_aura_t, public aura_t, public aura_i, public advancer::node_t {
 public:
  resident_aura_t(std::weak_ptr<resident_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                  float scale, float particle_size, std::int32_t singly_id);

  void tick(double dt) override;
  void advance(const inputter::state_t& state) override;

  efEffect::CHeldEffect effect;
  bool listed = false;
};

class twinkle_aura_t : public resident_aura_t {
 public:
  twinkle_aura_t(std::weak_ptr<twinkle_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                 float scale, float particle_size);
};

}  // namespace velkor::Interface
