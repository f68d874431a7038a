#pragma once
// What the scripts' companion queries answer, and the removal of a companion. Race 0 never
// names a companion.
#include <cstdint>
#include <vector>

namespace velkor::data {

bool is_valet_exist(int32_t race);
bool is_valet_active(int32_t race);
int32_t get_valet_exp(int32_t race);
// The race record's minimum level when it is a companion kind (1); else 0.
int32_t get_valet_min_level(int32_t race);
// The width of the companion's level band (level 1 without a companion); 0 past the table.
int32_t get_tender_exp(int32_t race);
// Out of the active set, the HP entries and the table; false only for race 0.
bool erase_valet(int32_t race);
// Race 0: every companion's race in order; another: that race when it is a companion.
std::vector<int32_t> valet_races(int32_t race);
// Whether a companion stands at the companion level limit.
bool any_valet_at_level_limit();
// True for race 0 and for a race record without the growth bit.
bool is_active_youriki(int32_t race);
// The first skill of the race's mastery record learnt at youriki rank (1 to 15); else 0.
int32_t get_youriki_rank_skill(int32_t race, int32_t rank);

}  // namespace velkor::data
