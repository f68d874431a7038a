#pragma once
// What the companion sheet and panels compute of a companion: its passives and statistics at a
// level, youriki rank and youkon values, and the experience its next level still needs.
#include <cstdint>
#include <vector>

#include "battle_records/mastered_skills.h"
#include "data/party/status_growth.h"

namespace velkor::data {
struct valet_record_t;
}

namespace velkor::camp {

// The companion's passive records as one flat list: those of the skills it masters at (level,
// rank) and, for each youkon kind 1 to 3 with value v, those listed for the youkon ids of that
// kind up to v.
std::vector<const info::passiveinf_t*> valet_passives(int32_t race, int32_t level, int32_t rank,
                                                      const int32_t youkon[4]);
// The companion's own passive records (owner = its id), in table order.
std::vector<const info::passiveinf_t*> own_passives(int32_t race);

// Four statistics from the unit record at the level, raised by the status passives of the
// skills given and of the youkon values.
data::status_values_t valet_status(const info::unitinf_t& unit, int32_t level, const std::vector<info::skill_ref_t>& skills,
                                   const int32_t youkon[4]);

// The experience table's value for level + 1 less the record's experience, at least 0; 0 once
// the level has reached the companion level limit or the table ends.
int32_t valet_needed_experience(const data::valet_record_t& record);

// The id of youkon kind k's ability at level n (its passives' owner and its text's id).
inline int32_t youkon_ability_id(int32_t kind, int32_t level) { return 0x2C010000 + kind * 0x100 + level; }

}  // namespace velkor::camp
