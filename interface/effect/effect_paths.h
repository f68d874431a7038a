#pragma once
// The effect table's command: an entry of "btEffect" played along paths from a
// source to each of its targets, with the entry's timing points, which the
// presentation orders also read to place their hits. Only one path is fired
// with sound; the others play muted.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <vector>

#include "battle/stratum/grid.h"
#include "effect/dispatch/effect_request.h"
#include "interface/command/command.h"
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::Interface {

struct effect_source_t {
  battle::float_point_t point{0.0f, 0.0f};  // grid coordinates
  battle::grid_rect_t area{0, 0, 1, 1};
  std::int32_t facing = 8;  // direction 0 to 7; 8 or more: none
  std::int32_t unit = 0;    // whose actor's height raises the start (flag 10.4)
};

struct effect_targets_t {
  std::vector<battle::float_point_t> points;
  std::vector<battle::float_point_t> second;
  std::vector<battle::grid_point_t> cells;
};

// Moves a path's source-side point as the command is made.
using point_adjuster_t = std::function<void(D3DXVECTOR3& point)>;

// Travel time and the three timing points of the entry towards `target`; zeros
// without a record.
std::array<double, 4> effect_timing(std::int32_t key, battle::float_point_t source, battle::float_point_t target);

// A parameter of the request as the entry hands it over: an int or a float.
struct effect_param_t {
  bool integer = false;
  double value = 0.0;

  efEffect::SEffectParam bits() const;
};

struct effect_params_t {
  effect_param_t first;
  effect_param_t second;
};

// The request parameters of an entry for the battle's player key (0 without
// one).
effect_params_t choose_effect_params(const effectinf_t& record, std::int32_t player_key, double travel_time);

struct effect_path_t {
  D3DXVECTOR3 start;
  D3DXVECTOR3 end;
};

class effect_command_t : public moment_command_t {
 public:
  effect_command_t(implement_t* owner, const effectinf_t& record, std::pmr::vector<effect_path_t> paths,
                   effect_params_t params, float scale, float facing);

  void execute() override;

  std::pmr::vector<effect_path_t> paths;
  std::int32_t effect_id;
  effect_params_t params;
  float scale;
  float height;
  float base_angle;
  float facing;
  bool last_first;
  bool mirror_first;
  bool mirror_second;
  efEffect::SEffectRequest request;

 private:
  void fire(const effect_path_t& path);
  void fire_quietly(const effect_path_t& path);
};

// A command that does nothing for a key without a record.
std::shared_ptr<driver::node_t> make_effect_command(implement_t& view, std::int32_t key, const effect_source_t& source,
                                                    const effect_targets_t& targets,
                                                    const point_adjuster_t& adjust_source);

}  // namespace velkor::Interface
