#pragma once
// Whether each unit and floor object is shown and listed among the floor markers when the
// player's view changes. The routines fill the pending view changes (hides, discards, markers);
// the flushes turn them into orders. While the "BtlExclamation" setting is on, an enemy that
// comes into view for the first time gets the exclamation.
#include <cstdint>
#include <memory>
#include <set>

#include "battle/logic/floor/floor_views.h"

namespace velkor::battle {
class system_t;
namespace unit {
class object_t;
class unit_t;
}  // namespace unit
}  // namespace velkor::battle

namespace velkor::battle::sight {

// Shown: the object's hide holder (made when it was hidden) goes to the discards; hidden: a
// holder is made once and its hide request queued. Listed objects join the markers, and the
// markers are redrawn in either case.
void set_object_view(logic::pending_view_changes_t& state, unit::object_t& object, bool shown, bool marked);

// Type 2 (or, for a record whose kind word is 1, the view flags' bit 1) lists an enemy without
// passive 85 wherever it stands; type 1 lists nothing.
bool revealed_by_type(const unit::object_t& object, std::int32_t type);

// Every unit but the player, then every floor object, shown in a room and hidden in a corridor
// (room -1); listed when active and seen. `seen_set` (the serials noted before, may be null) is
// consumed.
void reveal_room(logic::pending_view_changes_t& state, system_t& system, const unit::unit_t& viewer,
                 std::int32_t vision_value, std::unique_ptr<std::set<std::int32_t>>& seen_set,
                 std::int32_t room);

// One object: shown and (while active) listed when the viewer sees it or the reveal type lists it.
void update_object_view(logic::pending_view_changes_t& state, const unit::unit_t& viewer,
                        std::int32_t vision_value, unit::object_t& object, std::int32_t type);

// Makes the floor visibility refresh of the rules apply its answers through `set_object_view`.
void install_object_view();

}  // namespace velkor::battle::sight
