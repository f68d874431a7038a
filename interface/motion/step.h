#pragma once
// The lunge of an attack: out to a point with an arc, a stay, and back with an arc to the unit's
// cell or to another end cell, where the unit may turn.
#include <cstdint>
#include <memory>
#include <optional>

#include "battle/stratum/grid.h"
#include "interface/command/command.h"
#include "interface/flash/parabola.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"

namespace velkor::Interface {

// Hands a stepping actor a token for the time of its step.
class step_holder_t {
 public:
  virtual ~step_holder_t() = default;
  virtual std::shared_ptr<const void> token(actor_t& actor) = 0;
};

struct step_end_t {
  battle::grid_point_t cell;
  // -1 keeps the facing.
  std::int32_t direction;
};

struct step_params_t {
  battle::float_point_t cell;
  // 0..7; any other gives no direction.
  std::int32_t direction;
  std::optional<step_end_t> end;
  float h1;
  float h2;
  double t1;
  double t2;
  float distance;
  std::shared_ptr<step_holder_t> holder;
  double t3;
  std::optional<battle::float_point_t> target;
};

class step_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  step_t(implement_t* owner, std::int32_t unit, const step_params_t& params);

  // Releases the token, also when the actor went before the step ended.
  void end(actor_t* actor) override;
  void advance(const inputter::state_t& state) override;

  std::optional<step_end_t> end_cell;
  D3DXVECTOR3 start_position;
  D3DXVECTOR3 target_position;
  D3DXVECTOR3 end_position;
  double elapsed1 = 0.0;
  double t1;
  double elapsed2 = 0.0;
  double t2;
  double stay;
  float h1;
  float h2;
  parabola_t arc1;
  parabola_t arc2;
  std::shared_ptr<step_holder_t> holder;
  std::shared_ptr<const void> token;

 private:
  void first_frame(actor_t& actor);
  void arrive(actor_t& actor);
};

}  // namespace velkor::Interface
