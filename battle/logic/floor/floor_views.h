#pragma once
// What the player sees of the floor besides the units' conditions: objects coming into and out
// of view, the floor markers and their blind state, floor objects taken away with a log line,
// the map-kind line, and a unit's condition marks.
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/act/order_pool.h"
#include "battle/unit/controllers.h"

namespace velkor::battle {
class system_t;
namespace unit {
class object_t;
class unit_t;
class lower_t;
}  // namespace unit
}  // namespace velkor::battle

namespace velkor::battle::logic {

// What the view currently shows of the markers: the player's controller keeps it.
using marker_memory_t = seen_markers_t;

// View changes collected while a step or an action is resolved, flushed into orders at its end.
struct pending_view_changes_t {
  explicit pending_view_changes_t(marker_memory_t& memory) : memory(memory) {}

  // Held objects whose actors are to be released.
  std::vector<std::shared_ptr<void>> discards;
  // Handed to the marker order, which takes the set's nodes along: they come from the orders'
  // pool, so that a turn's markers need none from the heap.
  std::pmr::set<std::int32_t> markers{act::order_pool()};
  // A marker order is made even when the set is unchanged.
  bool markers_dirty = false;
  marker_memory_t& memory;
  // Handed on with the published markers.
  std::uint8_t marker_flag = 0;
  // Actors to hide: (unit, opacity, the request's owner).
  std::vector<std::tuple<std::int32_t, double, std::weak_ptr<void>>> hides;
};

// Holds an object until the flush lets the view drop it. The list takes the room of one the view
// gave back.
void hold_until_discarded(pending_view_changes_t& pending, std::shared_ptr<void> object);

// How a visible and a shown answer become view changes: the object view update installs it;
// until then nothing changes.
using visibility_apply_t =
    std::function<void(pending_view_changes_t&, unit::object_t&, bool visible, bool shown)>;
visibility_apply_t& visibility_applier();

// Whether an object's area lies in the viewer's area widened by the margin (negative as 0).
bool object_in_view(const unit::unit_t& viewer, const unit::object_t& object, std::int32_t margin);
// 2 when the dungeon's view flags reveal enemies anywhere on the floor (bit 1), else 1.
std::int32_t reveal_type();
// Mode 2 sees every enemy without passive 85 wherever it stands; mode 1 sees nothing this way.
bool seen_by_mode(const unit::object_t& object, std::int32_t mode);

// Every unit (but the player) and floor object, visible by sight or by the map's reveal type,
// shown while also active.
void refresh_floor_visibility(pending_view_changes_t& pending, system_t& system, const unit::unit_t& viewer,
                              std::int32_t margin);

// The batch as suborders of the running action: hides, discards, the blind state's change, the
// markers when they changed or when forced; the batch ends empty.
void flush_pending_view_changes(act::action_t& action, pending_view_changes_t& pending,
                                std::uint8_t hide_flag, std::int32_t blind_state, bool force);

// Whether a marker order is due: the markers changed from the last shown, forced, or already
// dirty; an empty set forgets the last shown one. Clears the dirty flag.
bool markers_due(pending_view_changes_t& pending, bool force);

// The detection kinds of the bits as one text joined through text 289; empty without any.
std::string detected_kinds_text(std::uint32_t bits);
// The line of the kinds that became known, when there is one.
void compose_revealed_kinds_line(std::uint32_t new_kinds, std::uint32_t old_kinds,
                                 const std::function<void(std::string&&)>& line);
// The line, then the marker refresh with the current marker mode. With a linked unit the orders
// name both units and do not stop; without one they name the unit and stop.
void append_marker_update(act::orders_t& orders, const unit::unit_t& unit, std::uint32_t new_kinds,
                          std::uint32_t old_kinds, const std::int32_t& marker_mode,
                          const unit::unit_t* linked);
// Each floor object's actor goes, with its log line.
void append_lower_removal(act::orders_t& orders, const unit::unit_t& unit,
                          const std::vector<std::shared_ptr<unit::lower_t>>& objects,
                          const unit::unit_t* linked);

// The unit's condition marks: its passive-32 ids and its passive-95 marks.
void append_condition_marks(act::orders_t& orders, const unit::unit_t& unit, const unit::unit_t* linked);
void append_condition_marks_so(act::action_t& action, const unit::unit_t& unit);

}  // namespace velkor::battle::logic
