#pragma once
// Searches over the target groups of a skill use. A member is valid when it is a unit whose
// information record does not mark it as a fixed object (byte 70 bit 1).
#include <vector>

#include "battle/logic/targets/skill_targets.h"

namespace velkor::battle::logic {

using unit_refs_t = std::vector<std::shared_ptr<unit::unit_t>>;
using target_groups_t = std::vector<skill_target_t>;

bool is_valid_member(const std::shared_ptr<unit::unit_t>& unit);
// The first unit whose area overlaps the rectangle, or the end.
unit_refs_t::const_iterator find_unit_overlapping(const unit_refs_t& units, const grid_rect_t& rect);
// The first group with the most members (a tie keeps the earlier), or the end.
target_groups_t::iterator largest_target_group(target_groups_t& groups);
target_groups_t::iterator find_group_without_valid_member(target_groups_t& groups);
target_groups_t::iterator find_group_with_valid_member(target_groups_t& groups);
// Groups with a valid member move to the front in their order; the new end is returned.
target_groups_t::iterator remove_groups_without_valid_member(target_groups_t& groups);

}  // namespace velkor::battle::logic
