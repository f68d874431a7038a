/*
 * Decides whether units and floor objects are shown and get a floor marker, and collects the
 * outcome in the pending view changes. Room-wide and single-object updates both end in
 * set_object_view, where an object counts as hidden as long as it carries an attachment token.
 * With the exclamation setting on, the same step keeps the system's sets of hidden and noticed
 * enemies, keyed by serial.
 */
#include "battle/sight/object_view.h"

#include <utility>

#include "battle_records/battle_links.h"
#include "battle/core/system.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/unit/enemy.h"
#include "battle/unit/object.h"
#include "scene/driver/driver.h"

namespace velkor::battle::sight {
namespace {

// The information kind word that lets the view flags' bit 1 reveal an object of any type.
constexpr std::int32_t kRevealedKind = 1;

bool exclamation_on() {
  const battle_links_t& links = battle_links();
  return links.exclamation && links.exclamation();
}

// Units of the enemy side that are not fixed objects.
bool tracked(const unit::unit_t& unit) {
  return ((unit.type >> 8) & 0xFF) != 0 && (unit::info_byte(unit.info, 0x46) & 0x02) == 0;
}

// A hiding enemy (passive 91) that hides now, or one under condition 0x24000019, is shown
// without being noticed.
bool shown_unnoticed(const unit::enemy_unit_t& enemy) {
  return enemy.has_condition_19() || (enemy.aware_enabled && enemy.ai && enemy.ai->engaged);
}

void note_shown(logic::pending_view_changes_t& state, system_t& system, const unit::object_t& object) {
  const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&object);
  if (enemy == nullptr || !tracked(*enemy)) return;
  // The erase comes before the return so that an enemy leaves the hidden set whenever it is shown,
  // even one that goes unnoticed.
  const bool was_hidden = system.hidden_enemies.erase(object.serial) != 0;
  if (shown_unnoticed(*enemy) || was_hidden) return;
  system.noticed_enemies.insert(object.serial);
  // The system holds the token weakly: enemies noticed while an earlier token is alive share it,
  // and a new one is made after it has expired.
  std::shared_ptr<void> guard = system.exclamation.lock();
  if (!guard) {
    guard = driver::make_token();
    system.exclamation = guard;
  }
  logic::hold_until_discarded(state, std::move(guard));
}

// Together with the erase in note_shown this keeps a tracked enemy's serial in at most one of the
// two sets.
void note_hidden(system_t& system, const unit::object_t& object) {
  const auto* unit = dynamic_cast<const unit::unit_t*>(&object);
  if (unit == nullptr || !tracked(*unit)) return;
  system.hidden_enemies.insert(object.serial);
  system.noticed_enemies.erase(object.serial);
}

double hide_time(const unit::object_t& object) {
  const auto* npc = dynamic_cast<const unit::npc_unit_t*>(&object);
  return npc != nullptr ? npc->get_hide_value() : 0.0;
}

std::int32_t room_of(const system_t& system, const unit::object_t& object) {
  const stratum::floor_structure_t* floor = system.stratum ? system.stratum->structure.get() : nullptr;
  if (floor == nullptr) return -1;
  const grid_rect_t area = object.get_area();
  return floor->room_index_at({area.x0, area.z0});
}

}  // namespace

void set_object_view(logic::pending_view_changes_t& state, unit::object_t& object, bool shown, bool marked) {
  // Markers are only added here; passing false does not take out a serial already in the set.
  if (marked) state.markers.insert(object.serial);
  state.markers_dirty = true;
  // Null when the setting is off or the object has no owner; the enemy sets are then left alone.
  system_t* system = exclamation_on() ? object.owner : nullptr;
  if (shown) {
    if (object.attachment) logic::hold_until_discarded(state, std::move(object.attachment));
    // A later hide tests for an empty attachment, so it must be empty here however the call above
    // treats its argument.
    object.attachment.reset();
    if (system != nullptr) note_shown(state, *system, object);
    return;
  }
  if (!object.attachment) {
    object.attachment = driver::make_token();
    state.hides.emplace_back(object.serial, hide_time(object), object.attachment);
  }
  if (system != nullptr) note_hidden(*system, object);
}

bool revealed_by_type(const unit::object_t& object, std::int32_t type) {
  if (type == 1) return false;
  // With type 0 and a kind word of 1, the object still reaches the last test if reveal_type() is
  // 2; with a kind word of 3 it stops here.
  if (type != 2 && !(unit::info_int(object.info, 0x0c) == kRevealedKind && logic::reveal_type() == 2))
    return false;
  return logic::seen_by_mode(object, 2);
}

void reveal_room(logic::pending_view_changes_t& state, system_t& system, const unit::unit_t& viewer,
                 std::int32_t vision_value, std::unique_ptr<std::set<std::int32_t>>& seen_set,
                 std::int32_t room) {
  const bool in_room = room != -1;
  const std::int32_t type = logic::reveal_type();
  // Objects in a corridor have room -1 too and would match a room of -1, which is why both loops
  // test in_room first.
  const auto seen = [&](const unit::object_t& object) {
    return (seen_set && seen_set->contains(object.serial)) || room_of(system, object) == room ||
           logic::near_area(viewer, object, vision_value);
  };
  for (const auto& [serial, unit] : system.units) {
    if (!unit || (unit->type & 0x01) != 0) continue;
    const bool visible = in_room && unit->is_active() && (seen(*unit) || revealed_by_type(*unit, type));
    // In a room, units are shown wherever they stand; being active and seen decides only the
    // marker.
    set_object_view(state, *unit, in_room, visible);
  }
  for (const cell_index_t::entry_t& entry : system.lowers.entries) {
    if (!entry.object) continue;
    const bool visible = in_room && entry.object->is_active() && seen(*entry.object);
    set_object_view(state, *entry.object, in_room, visible);
  }
  // Clears the caller's pointer, so the noted serials count for this one reveal.
  seen_set.reset();
}

// Here an object that is neither near nor revealed by type is hidden, whereas reveal_room would
// still show it and just withhold the marker.
void update_object_view(logic::pending_view_changes_t& state, const unit::unit_t& viewer,
                        std::int32_t vision_value, unit::object_t& object, std::int32_t type) {
  const bool seen = logic::near_area(viewer, object, vision_value) || revealed_by_type(object, type);
  if (seen)
    set_object_view(state, object, true, object.is_active());
  else
    set_object_view(state, object, false, false);
}

void install_object_view() {
  logic::visibility_applier() = [](logic::pending_view_changes_t& state, unit::object_t& object, bool visible,
                                   bool shown) { set_object_view(state, object, visible, shown); };
}

}  // namespace velkor::battle::sight
