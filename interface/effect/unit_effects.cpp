/*
 * Plays a singly record on one unit in two ways. One resolves the record, the size and the
 * placement at once and returns a finished player command. The other puts off all of its work, the
 * record lookup included, until its command runs.
 */
#include "interface/effect/unit_effects.h"

#include "effect/dispatch/dispatch_effect.h"
#include "interface/command/callback.h"
#include "interface/effect/effect_player.h"
#include "interface/effect/effect_size_pair.h"
#include "interface/effect/effect_tables.h"
#include "interface/effect/returned_effect.h"
#include "interface/effect/singly_placement.h"
#include "interface/view/implement.h"
#include "scene3d/effect_setting_guards.h"

namespace velkor::Interface {

std::shared_ptr<driver::node_t> play_effect(implement_t& view, std::int32_t key, const battle::grid_rect_t& source,
                                            std::int32_t unit, const battle::grid_rect_t& unit_area) {
  const auto target = static_cast<gameid::UNIT_ID>(unit);
  singly_targets_t targets;
  targets.count = 1;
  // Pointers to a local and to the caller's area are enough, because play_singly reads the targets
  // before it returns and keeps only the placements.
  targets.units = &target;
  targets.areas = &unit_area;
  implement_t* owner = &view;
  return play_singly(owner, key, source, targets,
                     [owner](rs_volume_t& volume, gameid::UNIT_ID id) { return effect_size_pair(*owner, id, volume); });
}

std::shared_ptr<driver::node_t> flash_unit(implement_t& view, std::int32_t key, std::int32_t unit) {
  implement_t* owner = &view;
  // The view is captured as a plain pointer, so it must still exist when the command runs.
  return make_moment(owner, [owner, key, unit] {
    const singlyinf_t* record = find_singlyinf(key);
    if (record == nullptr || record->effect_id == kSpecialEffect) return;
    // Looked up at run time, so a unit that gains its informer after the command was built is
    // still found. The check also precedes the white flash, which therefore needs a known unit
    // too.
    const action_informer_t* informer = owner->find_informer(unit);
    if (informer == nullptr) return;
    if (record->effect_id == kWhiteFlashEffect) {
      start_singly_flash(owner);
      return;
    }
    D3DXVECTOR3 point = informer->display_point();
    point.y += record->height;
    core::effect_inherit_guard_t inherit;
    list_returned_effect(efEffect::PlayEffect(record->effect_id, &point, record->size, nullptr));
  });
}

}  // namespace velkor::Interface
