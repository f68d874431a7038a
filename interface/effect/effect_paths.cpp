/*
 * Turns a record of the effect table into a command that requests the effect along one path per
 * target. make_effect_command does the geometry up front: it picks the ends, scatters and raises
 * them, and settles the parameters and the scale. When the command's turn comes, execute fires the
 * paths one after another through a single request object that is refilled for each, with sound on
 * just one of them. Two effect ids branch off to screen objects of the view instead of the effect
 * dispatcher.
 */
#include "interface/effect/effect_paths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "effect/dispatch/dispatch_effect.h"
#include "interface/actor/actor.h"
#include "interface/command/callback.h"
#include "interface/effect/effect_tables.h"
#include "interface/effect/quiet_play_guard.h"
#include "interface/effect/returned_effect.h"
#include "interface/effect/screen_objects.h"
#include "interface/view/implement.h"
#include "puppet/camera_pull.h"
#include "scene3d/effect_setting_guards.h"
#include "vlib/math/rounding.h"

namespace velkor::Interface {
namespace {

constexpr float kPathPi = 3.14159265f;
constexpr float kPathTwoPi = 6.2831855f;
constexpr float kPathCellSize = 5.0f;
constexpr float kCameraPull = 0.5f;

// Flag bits: byte index into `flags`, then the bit.
struct flag_t {
  int byte;
  int bit;
};
constexpr flag_t kTravel{0, 0};
constexpr flag_t kSwap{0, 1};
constexpr flag_t kScaleByWidth{0, 2};
constexpr flag_t kFirstFromTravel{0, 3};
constexpr flag_t kSinglePath{0, 4};
constexpr flag_t kFirstInteger{0, 6};
constexpr flag_t kSecondInteger{0, 7};
constexpr flag_t kTurnAround{1, 0};
constexpr flag_t kFirstFromPlayer{1, 1};
constexpr flag_t kFirstZero{1, 2};
constexpr flag_t kSquareEnd{1, 3};
constexpr flag_t kTargetsAreCells{1, 4};
constexpr flag_t kTargetsAreSecond{1, 5};
constexpr flag_t kLastFirst{1, 6};
constexpr flag_t kMirrorFirst{1, 7};
constexpr flag_t kMirrorSecond{2, 0};
constexpr flag_t kFirstIsPlayerKey{2, 1};
constexpr flag_t kSecondFromPlayer{2, 2};
constexpr flag_t kPlayerInTens{2, 3};
constexpr flag_t kStartByHeight{2, 4};

// The shift binds tighter than the mask, so {2, 4} reads bit 4 of flags[2].
bool path_flag(const effectinf_t& record, flag_t flag) { return (record.flags[flag.byte] >> flag.bit & 1) != 0; }

float grid_distance_squared(battle::float_point_t a, battle::float_point_t b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// The strict comparison lets the earlier of two equally near targets win. With no targets the
// source itself is the answer, which makes the distance, and so a travel time by distance, zero.
battle::float_point_t nearest_target(battle::float_point_t source, const std::vector<battle::float_point_t>& targets) {
  if (targets.empty()) return source;
  battle::float_point_t nearest = targets.front();
  float best = grid_distance_squared(source, nearest);
  for (const battle::float_point_t& target : targets) {
    const float distance = grid_distance_squared(source, target);
    if (distance < best) {
      best = distance;
      nearest = target;
    }
  }
  return nearest;
}

D3DXVECTOR3 path_world_point(battle::float_point_t point, float height) {
  const battle::world_point_t at = battle::float_point_to_world(point);
  return {at.x, height, at.z};
}

float path_facing_angle(std::int32_t facing) {
  // The unsigned cast sends negative facings out of range too, so one test covers both sides.
  // Facing 2 gives 2 * 2pi / 8 = pi/2; no facing gives NaN.
  if (static_cast<std::uint32_t>(facing) >= 8) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(facing) * kPathTwoPi * 0.125f;
}

// The direction of a path in grid terms, for the scatter of its ends.
float path_angle(battle::float_point_t source, battle::float_point_t target, std::int32_t facing, bool single) {
  // Ends within a tenth of a cell have no usable direction, so the facing decides, as it does for
  // a single path. The quarter turn converts a facing into an angle from the grid's x axis: facing
  // 2 becomes pi/2 - pi/2 = 0, along +x.
  if (!single && grid_distance_squared(source, target) > 0.1f * 0.1f)
    return std::atan2(target.z - source.z, target.x - source.x);
  if (static_cast<std::uint32_t>(facing) >= 8) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(facing) * kPathTwoPi * 0.125f - kPathPi * 0.5f;
}

battle::float_point_t scattered(battle::float_point_t point, float radius, float angle) {
  // Returning before the angle is used keeps a NaN angle, from a source without facing, out of an
  // unscattered point.
  if (radius == 0.0f) return point;
  return {point.x + radius * std::cos(angle), point.z + radius * std::sin(angle)};
}

std::int32_t player_key(const implement_t& view) {
  if (view.display == nullptr) return 0;
  const auto player = view.display->get_player();
  return player ? battle::unit::info_int(player->info, 0) : 0;
}

// Integer division drops the units: 23 becomes 20, and 7 becomes 0.
std::int32_t player_key_in_tens(std::int32_t key) { return key / 10 * 10; }

float source_actor_height(implement_t& view, std::int32_t unit) {
  const std::shared_ptr<actor_t> actor = view.find_actor(unit);
  // A height of 1 leaves the start level unchanged when the unit has no actor.
  return actor ? actor->height() : 1.0f;
}

void mirror_param(effect_param_t& param) {
  if (param.integer) {
    param.value = -param.value;
  } else {
    // Flips the sign bit of the value as a float, so 0.0 turns into -0.0.
    param.value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(static_cast<float>(param.value)) ^ 0x80000000u);
  }
}

float wrapped_angle(float angle) {
  // Brings the angle into the range from -pi up to, but not including, pi. fmod keeps the sign of
  // its input, hence the correction below. For 3pi/2: the sum 5pi/2 leaves pi/2, and taking pi off
  // gives -pi/2.
  float wrapped = std::fmod(angle + kPathPi, kPathTwoPi);
  if (wrapped < 0.0f) wrapped += kPathTwoPi;
  return wrapped - kPathPi;
}

std::int32_t flash_speed(double first) {
  if (first < -0.01) return 0;
  if (first > 0.01) return 2;
  return 1;
}

}  // namespace

efEffect::SEffectParam effect_param_t::bits() const {
  if (integer) return efEffect::SEffectParam::FromInt(truncate_to_int32(value));
  return efEffect::SEffectParam::FromFloat(static_cast<float>(value));
}

std::array<double, 4> effect_timing(std::int32_t key, battle::float_point_t source, battle::float_point_t target) {
  const effectinf_t* record = find_effectinf(key);
  if (record == nullptr) return {0.0, 0.0, 0.0, 0.0};
  // Without the travel flag the record's times hold as they stand. With it, travel_time counts per
  // cell and the three points move back by the whole flight: 20 world units are 4 cells, so 0.1
  // per cell gives a travel of 0.4, and a point at 0.2 lands at 0.6.
  if (!path_flag(*record, kTravel)) return {record->travel_time, record->times[0], record->times[1], record->times[2]};
  const D3DXVECTOR3 from = path_world_point(source, 0.0f);
  const D3DXVECTOR3 to = path_world_point(target, 0.0f);
  const float dx = to.x - from.x;
  const float dz = to.z - from.z;
  const double cells = static_cast<double>(std::sqrt(dx * dx + dz * dz) / kPathCellSize);
  const double travel = cells * record->travel_time;
  return {travel, record->times[0] + travel, record->times[1] + travel, record->times[2] + travel};
}

effect_params_t choose_effect_params(const effectinf_t& record, std::int32_t player, double travel_time) {
  const std::int32_t key = path_flag(record, kPlayerInTens) ? player_key_in_tens(player) : player;
  effect_params_t params;
  params.first.integer = path_flag(record, kFirstInteger);
  params.second.integer = path_flag(record, kSecondInteger);
  // The flags are tested in order of precedence, so the first one set wins and param1 is the
  // fallback. kFirstIsPlayerKey hands over the key unrounded, while kFirstFromPlayer takes the one
  // that kPlayerInTens may have rounded.
  if (path_flag(record, kFirstZero)) {
    params.first.value = 0.0;
  } else if (path_flag(record, kFirstIsPlayerKey)) {
    params.first.value = player;
  } else if (path_flag(record, kFirstFromPlayer)) {
    params.first.value = key;
  } else if (path_flag(record, kFirstFromTravel)) {
    params.first.value = travel_time;
  } else {
    params.first.value = record.param1;
  }
  if (path_flag(record, kSecondFromPlayer)) {
    // Swaps 10 and 20 and sends other keys to 0. A player key of 13 gets 20 here if kPlayerInTens
    // is set, and 0 if not.
    params.second.value = key == 10 ? 20.0 : key == 20 ? 10.0 : 0.0;
  } else {
    params.second.value = record.param2;
  }
  // Truncated here and not just in bits(), because the white flash reads the values themselves.
  if (params.first.integer) params.first.value = truncate_to_int32(params.first.value);
  if (params.second.integer) params.second.value = truncate_to_int32(params.second.value);
  return params;
}

effect_command_t::effect_command_t(implement_t* owner, const effectinf_t& record, std::pmr::vector<effect_path_t> paths,
                                   effect_params_t params, float scale, float facing)
    : moment_command_t(owner),
      paths(std::move(paths)),
      effect_id(record.effect_id),
      params(params),
      scale(scale),
      height(record.height),
      base_angle(path_flag(record, kTurnAround) ? kPathPi : 0.0f),
      facing(facing),
      last_first(path_flag(record, kLastFirst)),
      mirror_first(path_flag(record, kMirrorFirst)),
      mirror_second(path_flag(record, kMirrorSecond)) {}

void effect_command_t::execute() {
  // An effect without targets has no paths, and front() and back() need at least one.
  if (paths.empty()) return;
  if (last_first) {
    fire(paths.back());
    // The last path has been fired with sound, so the loop starts just below it: with three paths
    // the order is 2, 1, 0. Without last_first the order is 1, 2, 0, and the first path is the one
    // heard.
    for (std::size_t i = paths.size() - 1; i-- > 0;) fire_quietly(paths[i]);
    return;
  }
  for (std::size_t i = 1; i < paths.size(); ++i) fire_quietly(paths[i]);
  fire(paths.front());
}

void effect_command_t::fire_quietly(const effect_path_t& path) {
  // A named local, so that the guard lasts until fire has returned.
  quiet_play_guard_t quiet;
  set_effect_volumes({0, 0});
  fire(path);
}

void effect_command_t::fire(const effect_path_t& path) {
  // The request's position is the path's end and its target the path's start. The record's height
  // comes on top of the levels already contained in both points.
  request.id = effect_id;
  request.position = path.end;
  request.position.y += height;
  request.target = path.start;
  request.target.y += height;
  request.scale = scale;
  const float dx = path.end.x - path.start.x;
  const float dz = path.end.z - path.start.z;
  // Taken from the path itself, before the camera pull shifts the request's points. A path of no
  // length has no direction and uses the source's facing. A path along +x gives pi/2, and with the
  // turn-around 3pi/2.
  request.direction.x = (dx == 0.0f && dz == 0.0f ? facing : std::atan2(dx, dz)) + base_angle;
  float unused = 1.0f;
  // Both ends are pulled, but the ratio for the target is discarded; the scale follows the pull of
  // the position alone.
  puppet::camera_pull(request.target, unused, kCameraPull);
  float ratio = 1.0f;
  if (puppet::camera_pull(request.position, ratio, kCameraPull)) request.scale *= ratio;
  // Mirroring works on copies, since params serves all paths of the command and a flip must not
  // carry over to the next one.
  effect_param_t first = params.first;
  effect_param_t second = params.second;
  // Negative after wrapping means a heading towards -x. The turn-around counts as well: 3pi/2
  // wraps to -pi/2 and mirrors.
  if (wrapped_angle(request.direction.x) < 0.0f) {
    if (mirror_first) mirror_param(first);
    if (mirror_second) mirror_param(second);
  }
  request.param1 = first.bits();
  request.param2 = second.bits();
  if (effect_id == kWhiteFlashEffect) {
    if (owner != nullptr) start_white_flash(*owner, flash_speed(first.value), second.value);
    return;
  }
  if (effect_id == kSpecialEffect) {
    if (owner != nullptr) start_flying_item(*owner, request);
    return;
  }
  // Must stay in scope across the dispatch below.
  core::effect_inherit_guard_t inherit;
  list_returned_effect(efEffect::DispatchEffect(&request));
}

std::shared_ptr<driver::node_t> make_effect_command(implement_t& view, std::int32_t key, const effect_source_t& source,
                                                    const effect_targets_t& targets,
                                                    const point_adjuster_t& adjust_source) {
  const effectinf_t* record = find_effectinf(key);
  if (record == nullptr) return driver::make_node<callback_t>(&view, nullptr);
  // The nearest entry of `points` sets the timing even when the ends come from cells or from the
  // second list. Of the four values, the travel time alone is used here, as a possible first
  // parameter.
  const std::array<double, 4> timing = effect_timing(key, source.point, nearest_target(source.point, targets.points));

  // Every effect of every action passes here: the ends are a kept list, refilled.
  static thread_local std::vector<battle::float_point_t> ends;
  // The list outlives the call and still holds the previous effect's ends; clearing it keeps the
  // capacity. The flags below are ranked: single path, then cells, then the second list, then the
  // plain points.
  ends.clear();
  const bool single = path_flag(*record, kSinglePath);
  if (single) {
    ends.push_back(source.point);
  } else if (path_flag(*record, kTargetsAreCells)) {
    for (const battle::grid_point_t& cell : targets.cells) ends.push_back(battle::grid_point_to_float(cell));
  } else if (path_flag(*record, kTargetsAreSecond)) {
    ends.assign(targets.second.begin(), targets.second.end());
  } else {
    ends.assign(targets.points.begin(), targets.points.end());
  }

  const bool scatter = record->start_radius != 0.0f || record->end_radius != 0.0f;
  // Levels count in cells of 5 world units: level 1.5 starts at 7.5, and at 15 for a source actor
  // of height 2 if the record scales by height.
  const float start_height = record->start_level * kPathCellSize *
                             (path_flag(*record, kStartByHeight) ? source_actor_height(view, source.unit) : 1.0f);
  const float end_height = record->end_level * kPathCellSize;
  // The paths live in the node pool's memory and are moved into the command, which frees them
  // there.
  std::pmr::vector<effect_path_t> paths(driver::node_pool());
  paths.reserve(ends.size());
  for (const battle::float_point_t& target : ends) {
    const float theta = scatter ? path_angle(source.point, target, source.facing, single) : 0.0f;
    effect_path_t path;
    path.start =
        path_world_point(scattered(source.point, record->start_radius, theta + record->start_angle), start_height);
    path.end = path_world_point(scattered(target, record->end_radius, theta + record->end_angle), end_height);
    // Puts the end on the outline of a square instead of a circle, replacing the scattered end
    // above. Dividing by the larger of the two components stretches the ray to the edge: at 45
    // degrees with radius 5 the reach is about 7.07, which gives offsets of 5 and 5. They are
    // added after the conversion, so they count in world units.
    if (path_flag(*record, kSquareEnd)) {
      const float phi = theta + record->end_angle;
      const float c = std::cos(phi);
      const float s = std::sin(phi);
      const float reach = record->end_radius / std::max(std::fabs(c), std::fabs(s));
      path.end = path_world_point(target, end_height);
      path.end.x += c * reach;
      path.end.z += s * reach;
    }
    if (path_flag(*record, kSwap)) std::swap(path.start, path.end);
    // After a swap the source side is at the path's end, so the adjuster follows it there.
    if (adjust_source) adjust_source(path_flag(*record, kSwap) ? path.end : path.start);
    paths.push_back(path);
  }

  float scale = record->size;
  // The width is that of the source's area in cells; the default area from 0 to 1 leaves the size
  // as it is.
  if (path_flag(*record, kScaleByWidth)) scale *= static_cast<float>(source.area.x1 - source.area.x0);
  return driver::make_node<effect_command_t>(&view, *record, std::move(paths),
                                             choose_effect_params(*record, player_key(view), timing[0]), scale,
                                             path_facing_angle(source.facing));
}

}  // namespace velkor::Interface
