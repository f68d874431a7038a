/*
 * Turns a table record and a list of targets into points and scales, then wraps them in a player
 * command. NaN in a record field means that the field is not set, and this selects how height and
 * size are found. Random offsets are drawn while the list is built, so the positions are settled
 * before the command runs. The targets and the size provider are needed only during the call.
 */
#include "interface/effect/singly_placement.h"

#include <cmath>
#include <utility>

#include "battle/stratum/grid.h"
#include "interface/command/callback.h"
#include "interface/effect/effect_tables.h"
#include "vlib/math/small_math.h"
#include "vlib/random/random_seed.h"

namespace velkor::Interface {
namespace {

constexpr float kSinglyPi = 3.14159265f;
constexpr float kSpread = 1.6580628f;  // 95 degrees either side
constexpr float kBesideDistance = 1.75f;
constexpr std::uint8_t kMutedFlag = 0x01;
constexpr std::uint8_t kHalfVolumeFlag = 0x02;

enum class placement_mode_t { relative, absolute, none };

// The relative field wins when both are set: a relative value of 0.5 beside an absolute value of 3
// selects relative.
placement_mode_t mode_of(float relative, float absolute) {
  if (!std::isnan(relative)) return placement_mode_t::relative;
  if (!std::isnan(absolute)) return placement_mode_t::absolute;
  return placement_mode_t::none;
}

// Dividing by 2^32 maps the draw onto 0 to 1: a draw of 2147483648 between 0.1 and 0.6 gives 0.35.
// The largest draws round up to 2^32 as floats, so hi itself can come out. Each call advances the
// shared generator.
float draw_between(float lo, float hi) {
  const std::uint32_t r = singly_spread_generator().next();
  return lo + (hi - lo) * (static_cast<float>(r) / 4294967296.0f);
}

template <class T>
const T& at_stride(const T* first, std::size_t stride, std::int32_t index) {
  // The stride counts bytes, which lets the value sit inside a larger record: index 2 with a
  // stride of 24 reads 48 bytes past the first. The caller must supply memory that holds a T at
  // each such step.
  return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(first) +
                                     static_cast<std::size_t>(index) * stride);
}

D3DXVECTOR3 area_point(const battle::grid_rect_t& area) {
  const battle::world_point_t at = battle::rect_center_to_world(area);
  return {at.x, 0.0f, at.z};
}

rs_volume_t size_pair_of(const size_provider_t& provider, gameid::UNIT_ID unit) {
  const rs_volume_t fallback;
  rs_volume_t pair;
  // If the provider answers false, whatever it wrote into the pair is discarded; if it answers
  // true, only its NaN fields are replaced.
  if (!provider || !provider(pair, unit)) return fallback;
  if (std::isnan(pair.size)) pair.size = fallback.size;
  if (std::isnan(pair.height)) pair.height = fallback.height;
  return pair;
}

void place_beside(D3DXVECTOR3& point, const battle::grid_rect_t& area, const battle::grid_rect_t& origin) {
  // This base stays when the area is the origin or both centres share x and z, as there is then no
  // direction to measure.
  float base = kSinglyPi;
  if (area != origin) {
    const D3DXVECTOR3 from = area_point(origin);
    const float dx = point.x - from.x;
    const float dz = point.z - from.z;
    // With dx = 10 and dz = 0 the arctangent is about 1.571 and the base about 4.712, so the yaw
    // falls between about 3.054 and 6.370.
    if (dx != 0.0f || dz != 0.0f) base = std::atan2(dx, dz) + kSinglyPi;
  }
  const float yaw = base + draw_between(-kSpread, kSpread);
  const point3_t beside = spherical_point(yaw, 0.0f, kBesideDistance);
  point.x += beside.x;
  point.y += beside.y;
  point.z += beside.z;
  // Lifts the point by a further 1 to 6 units. This draw follows the yaw draw, and swapping the
  // two would change the placements that a given seed produces.
  point.y += draw_between(0.1f, 0.6f) * 10.0f;
}

play_volume_t volume_of(const singlyinf_t& record) {
  // Muted takes precedence, so flags of 0x03 give a muted play.
  if ((record.flags & kMutedFlag) != 0) return play_volume_t::muted;
  if ((record.flags & kHalfVolumeFlag) != 0) return play_volume_t::half;
  return play_volume_t::normal;
}

}  // namespace

xorshift32_t& singly_spread_generator() {
  static xorshift32_t generator(NewRandomSeed()[0]);
  return generator;
}

std::pmr::vector<placement_t> place_singly(const singlyinf_t& record, const battle::grid_rect_t& origin,
                                           const singly_targets_t& targets, const size_provider_t& provider,
                                           std::pmr::memory_resource* resource) {
  // Both modes depend on the record alone, so they hold for the whole list.
  const placement_mode_t height_mode = mode_of(record.relative_height, record.height);
  const placement_mode_t size_mode = mode_of(record.relative_size, record.size);
  std::pmr::vector<placement_t> placements(resource);
  if (targets.areas == nullptr || targets.count <= 0) return placements;
  placements.reserve(static_cast<std::size_t>(targets.count));
  for (std::int32_t i = 0; i < targets.count; ++i) {
    const gameid::UNIT_ID unit =
        targets.units != nullptr ? at_stride(targets.units, targets.unit_stride, i) : gameid::UNIT_ID{};
    const battle::grid_rect_t& area = at_stride(targets.areas, targets.area_stride, i);
    const rs_volume_t pair = size_pair_of(provider, unit);
    placement_t entry{area_point(area), 1.0f};
    switch (height_mode) {
      case placement_mode_t::relative:
        // For example, a pair height of 7.5 and a relative height of 0.5 raise the point by 3.75.
        entry.point.y += pair.height * record.relative_height;
        break;
      case placement_mode_t::absolute:
        entry.point.y += record.height;
        break;
      case placement_mode_t::none:
        place_beside(entry.point, area, origin);
        break;
    }
    // When neither size field is set, the entry keeps its scale of 1.
    if (size_mode == placement_mode_t::absolute) entry.scale = record.size;
    if (size_mode == placement_mode_t::relative) entry.scale = pair.size * record.relative_size;
    placements.push_back(entry);
  }
  return placements;
}

std::shared_ptr<driver::node_t> play_singly(implement_t* view, std::int32_t key, const battle::grid_rect_t& origin,
                                            const singly_targets_t& targets, const size_provider_t& provider) {
  const singlyinf_t* record = find_singlyinf(key);
  if (record == nullptr || targets.count <= 0 || targets.areas == nullptr) {
    return driver::make_node<callback_t>(view, nullptr);
  }
  // When this is false the player uses the dispatch call that takes no scale, so the scales in the
  // list go unread.
  const bool scaled = mode_of(record->relative_size, record->size) != placement_mode_t::none;
  // The list draws its memory from the node pool and keeps that resource when moved into the
  // command, so the pool must outlive the command.
  return driver::make_node<effect_player_t>(view, place_singly(*record, origin, targets, provider, driver::node_pool()),
                                            record->effect_id, volume_of(*record), scaled);
}

}  // namespace velkor::Interface
