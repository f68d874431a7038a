/*
 * Ranks and splits the target entries of a use. The group searches share one test, whether an
 * entry holds a unit that is not a fixed object; the largest-group search goes by list size alone.
 */
#include "battle/logic/targets/target_groups.h"

#include <algorithm>

#include "battle/logic/targets/unit_area_search.h"
#include "battle/unit/object.h"

namespace velkor::battle::logic {
namespace {

// An entry with no units counts as having no valid member.
bool has_valid_member(const skill_target_t& group) {
  return std::any_of(group.units.begin(), group.units.end(), is_valid_member);
}

}  // namespace

bool is_valid_member(const std::shared_ptr<unit::unit_t>& unit) {
  return unit && (unit::info_byte(unit->info, 70) & 0x02) == 0;
}

unit_refs_t::const_iterator find_unit_overlapping(const unit_refs_t& units, const grid_rect_t& rect) {
  return std::find_if(units.begin(), units.end(),
                      [&rect](const auto& unit) { return unit && rect_intersects(unit->area, rect); });
}

// Sizes count null and fixed-object members too. With sizes 2, 3, 3 the second entry is returned.
target_groups_t::iterator largest_target_group(target_groups_t& groups) {
  return std::max_element(groups.begin(), groups.end(), [](const skill_target_t& a, const skill_target_t& b) {
    return a.units.size() < b.units.size();
  });
}

target_groups_t::iterator find_group_without_valid_member(target_groups_t& groups) {
  return std::find_if_not(groups.begin(), groups.end(), has_valid_member);
}

target_groups_t::iterator find_group_with_valid_member(target_groups_t& groups) {
  return std::find_if(groups.begin(), groups.end(), has_valid_member);
}

// The vector keeps its length: the caller erases from the returned iterator to the end, where
// entries are left in an unspecified state.
target_groups_t::iterator remove_groups_without_valid_member(target_groups_t& groups) {
  return std::remove_if(groups.begin(), groups.end(),
                        [](const skill_target_t& group) { return !has_valid_member(group); });
}

}  // namespace velkor::battle::logic
