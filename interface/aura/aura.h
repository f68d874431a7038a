#pragma once
// Auras: lasting effects that hang on a battle actor while it stands on the floor. Each reads its
// actor every time it acts, through a weak reference: where the figure stands, how opaque it is,
// and whether it is still there at all. The actor's slot for the aura's kind is its only owner.
#include <memory>

#include "platform/gfx/math/d3dx_math.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::Interface {

class actor_t;

class aura_i {
 public:
  virtual ~aura_i() = default;
  // Advances the aura by dt seconds.
  virtual void tick(double dt) = 0;
};

class base_aura_t {
 public:
  base_aura_t(const std::shared_ptr<actor_t>& actor, float size, float depth);

  // 0 when the actor is gone, -1 while its figure is nearly transparent (opacity 0.25 or less),
  // else 1 with the point pulled toward the camera and the size shrunk with it. The opacity is
  // written whenever the actor is there.
  int locate(D3DXVECTOR3& point, float& size, double& opacity) const;
  // A pre-roll actor's auras hold still while its passive motion is stopped.
  bool is_suspended(bool pre_roll) const;

  std::weak_ptr<actor_t> actor;
  float size;
  float depth;
  bool pre_roll;
};

class aura_t : public base_aura_t {
 public:
  aura_t(const std::shared_ptr<actor_t>& actor, float size, float depth, float scale, float particle_size);
  virtual ~aura_t() = default;

  virtual void set_params(float scale, float particle_size);

  float scale;
  float particle_size;
};

struct aura_extent_t {
  float size;
  float depth;
};

// The size and depth of an aura from its singly record (null: none) and its actor (null: gone).
aura_extent_t aura_extent(const singlyinf_t* record, const actor_t* actor);

}  // namespace velkor::Interface
