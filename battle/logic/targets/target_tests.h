#pragma once
// Whether a unit can be hit by a skill: the relation test (the sides a skill may affect, and
// whether the user perceives the target) and the range test (the target stands on a range
// cell, and for sight skills the user sees it); their combinations, the searches for a unit
// that passes them, the scope tests by margin and room, and the skill reach radius.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "battle/logic/targets/range_placement.h"

namespace velkor::battle::unit {
class object_t;
}

namespace velkor::battle::logic {

// Side one and side two are the first two bytes of the type flags.
bool friendly_sides(const unit::unit_t& a, const unit::unit_t& b);
bool opposed_sides(const unit::unit_t& a, const unit::unit_t& b);

// The relation codes: 0 never, 1 friends (not special, not hidden), 2 foes or special, 3 all,
// 4 friends or special, 5 foes not special, 6 not special, 7 special, 8 foes whose is_special
// answers false; above 8 never.
bool relation_allows(const unit::unit_t& user, const unit::unit_t& target, std::int32_t code, bool special);
// An active target by its info record's special flag; an inactive one through the current sight
// record.
bool relation_visible(const unit::unit_t& user, const unit::unit_t& target, std::int32_t code);
// The first cell of the rectangle (rows from z0) found in the z-then-x sorted cells decides;
// with sight, a corridor on either side needs a full band, contact or an open diagonal.
bool in_range(const unit::unit_t& user, const grid_rect_t& rect, bool sight, const offset_list_t& cells);

// The relation code of a skill record: byte 84 bit 5 clear gives bit 4, set gives 2 + bit 4.
std::int32_t relation_code(const info::skillinf_t& record);
inline bool sight_flag(const info::skillinf_t& record) { return (record.flags_84 & 0x40) != 0; }

bool passes_with_cells(const unit::unit_t& user, const unit::unit_t& target, std::int32_t code, bool sight,
                       const offset_list_t& cells);
// The entry's cells in the user's facing direction, placed for the user.
bool passes_with_range(const unit::unit_t& user, const unit::unit_t& target, std::int32_t code, bool sight,
                       const rangeinf_t* entry, std::int32_t selection);
// The record's code and sight bit against the user's standard attack in the direction.
bool passes_with_skill(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t& record,
                       std::int32_t direction);
// The same with the user's standard reach read beforehand (`standard_reach`).
bool passes_with_reach(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t& record,
                       std::int32_t direction, const standard_reach_t& reach);
// The record's code and sight bit against the user's standard attack in all directions.
bool can_target(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t& record);
// Code 2 with sight against the user's standard attack in all directions.
bool is_hostile_target(const unit::unit_t& user, const unit::unit_t& target);

struct margin_t {
  std::int32_t margin = 0;
  bool active = false;
};
// The first unit of the unit map that passes the relation and range tests and, with an active
// margin, lies within it of the user (or, with `partner`, of the unit the user's hug refers to).
std::shared_ptr<unit::unit_t> find_unit_in_range(const unit::unit_t& user, std::int32_t code, bool sight,
                                                 const offset_list_t& cells, const margin_t* margin,
                                                 bool partner);
std::shared_ptr<unit::unit_t> find_foe_in_scope(const unit::unit_t& user);
std::shared_ptr<unit::unit_t> find_plain_foe_near(const unit::unit_t& user, std::int32_t margin);
std::shared_ptr<unit::unit_t> find_unit_in_reach(const unit::unit_t& user, std::int32_t code,
                                                 std::int32_t direction, std::int32_t margin);
// The first unit whose area (or, for a unit held in a hug, its holder's) contains the point and
// that the user can hit with the record in the direction.
std::shared_ptr<unit::unit_t> find_unit_at(const unit::unit_t& user, grid_point_t point,
                                           const info::skillinf_t& record, std::int32_t direction);
// The first unit of the map that the predicate accepts, within the margin of the user when one
// is given.
std::shared_ptr<unit::unit_t> find_unit_if(const unit::unit_t& user,
                                           const std::function<bool(const unit::unit_t&)>& predicate,
                                           const margin_t* margin);

struct scope_t {
  std::int32_t margin = 0;
  bool no_room_test = false;
};
// B's corner in room r (room test on, r not -1); else B's area overlaps A's widened by the margin.
bool is_within_scope(const unit::unit_t& a, const unit::unit_t& b, std::int32_t room, const scope_t& scope);
bool near_area(const unit::unit_t& a, const unit::object_t& object, std::int32_t margin);
// With `companions_only`, whether a living companion holds passive 131; else any unit of the map.
bool any_unit_with_passive131(system_t& world, bool companions_only);

// How far a unit's skills can ever reach (skill ids of its list). During a turn step the answers
// are kept until the step ends (logic/targets/reach_memo.h).
std::int32_t skill_reach_radius(std::span<const std::int32_t> skills, const unit::unit_t& unit);

// Sight records: the process-wide stack the relation test reads for inactive targets.
struct sight_record_t {
  std::int32_t kind = 0;            // 0 sees nothing, 1 the listed cells, 2 and 3 everything
  std::vector<std::int32_t> cells;  // kind 1: cell indices
};
std::shared_ptr<sight_record_t> push_cell_sight_record(const std::vector<std::int32_t>& cells);
// The current record when it is of kind 3, else a new empty kind-3 record.
std::shared_ptr<sight_record_t> push_open_sight_record();
// The newest record still held, or null.
std::shared_ptr<sight_record_t> current_sight_record();
// Appends the unit's area cells (rows from z0) when asked or when the unit is inactive.
void append_area_cell_indices(std::vector<std::int32_t>& cells, const unit::unit_t& unit, bool always);

}  // namespace velkor::battle::logic
