/*
 * Works out a unit's effect size and height from an informer of the view or, failing that, from
 * the battle unit and its figure record. Both ways end in the same formula, and the output is
 * written only on the paths that return true.
 */
#include "interface/effect/effect_size_pair.h"

#include <cmath>

#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "battle_records/bt_config.h"
#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/view/implement.h"

namespace velkor::Interface {
namespace {

constexpr float kFourthRootOfTwo = 1.18920712f;
constexpr float kSqrtTwo = 1.41421356f;
constexpr std::int32_t kConfigLargeScale = 116;
constexpr std::int32_t kConfigHugeScale = 117;

// With a base scale of 1, a width of 5 gives a size of 5 * 1.1892 / 4, about 1.487, and a height
// of 1 gives 1.1892 * 1.4142 / 2, about 0.841.
void fill_size_pair(rs_volume_t& volume, float base_scale, float width, float height) {
  volume.size = base_scale * width * kFourthRootOfTwo / 4.0f;
  volume.height = base_scale * height * kFourthRootOfTwo * kSqrtTwo / 2.0f;
}

// The figure's scale in the battle's own terms, from the unit's two flag bytes.
float unit_base_scale(const battle::unit::unit_t& unit) {
  const auto first = static_cast<std::uint8_t>(unit.type);
  const auto second = static_cast<std::uint8_t>(unit.type >> 8);
  // Tested first, so a unit with bits of both kinds set takes the huge scale.
  if ((second & 0x04) != 0) return get_config_float(kConfigHugeScale, 1.0f);
  if ((first & 0x0C) != 0) return get_config_float(kConfigLargeScale, 1.0f);
  return 1.0f;
}

}  // namespace

bool effect_size_pair(implement_t& view, std::int32_t unit, rs_volume_t& volume) {
  if (const action_informer_t* informer = view.find_informer(unit)) {
    fill_size_pair(volume, informer->base_scale(), informer->width(), informer->height());
    return true;
  }
  if (view.display == nullptr) return false;
  const auto found = view.display->units.find(unit);
  if (found == view.display->units.end() || !found->second) return false;
  const battle::unit::unit_t& object = *found->second;
  const actorinf_t* figure = find_actorinf(static_cast<gameid::RACE_ID>(object.get_race()));
  // Each field falls back on its own: a record with a NaN width and a height of 2 gives 5 and 2.
  const float width = figure != nullptr && !std::isnan(figure->width_cells) ? figure->width_cells : 5.0f;
  const float height = figure != nullptr && !std::isnan(figure->height) ? figure->height : 1.0f;
  fill_size_pair(volume, unit_base_scale(object), width, height);
  return true;
}

}  // namespace velkor::Interface
