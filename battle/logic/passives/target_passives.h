#pragma once
// The passive visitors of target resolution: each takes one passive record of its kind and
// answers whether the walk over the unit's passives ends there.
#include <cstdint>
#include <functional>
#include <vector>

#include "battle/logic/targets/range_placement.h"

namespace velkor::battle::logic {

// The integer values of a passive record: 1 at offset 16 to 4 at offset 28.
std::int32_t passive_value(const info::passiveinf_t& record, int number);

// Kind 106: a record of the skill gives the range id (second value) and all-cells (third).
bool visit_range_substitute(const info::passiveinf_t& record, std::int32_t skill_id, range_key_t& key);
// Kind 104: a record of the skill gives the area id (second value) and the area selection (1
// when the third value is 0, else 0).
bool visit_area_substitute(const info::passiveinf_t& record, std::int32_t skill_id, std::int32_t& area_id,
                           std::int32_t& area_selection);
// Kinds 163 and 164: a record of the skill (third value 1) names a floor-object id (second
// value) for the caller; always false, so every record is seen.
bool visit_object_id(const info::passiveinf_t& record, std::int32_t skill_id,
                     const std::function<void(std::int32_t)>& named);
// Kind 59: the record applies to the worn items (kinds 7, 8, 9) by its first three values as
// signed conditions, and its range (fourth value) gives offsets in the direction: they become
// the user-zone offsets.
bool visit_user_zone(const info::passiveinf_t& record, const std::int32_t worn[3], std::int32_t direction,
                     offset_list_t& zone);

}  // namespace velkor::battle::logic
