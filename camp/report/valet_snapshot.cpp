/*
 * Reads a companion's current standing into a snapshot, with level 0 and no youkon when it has no
 * record.
 */
#include "camp/report/valet_snapshot.h"

#include <algorithm>

#include "data/party/valet_records.h"
#include "data/party/youriki.h"

namespace velkor::camp {

void valet_snapshot_t::capture(int32_t race_id) {
  const data::valet_record_t* record = race_id != 0 ? data::peek_valet(race_id) : nullptr;
  level = record != nullptr ? record->level.level : 0;
  rank = data::get_valet_youriki_rank(race_id);
  // Must follow the two lines above, since the skills depend on the level and rank just read.
  skills = info::mastered_skills(race_id, level, rank);
  if (record != nullptr)
    std::copy(std::begin(record->youkon), std::end(record->youkon), youkon);
  else
    std::fill(std::begin(youkon), std::end(youkon), 0);
}

}  // namespace velkor::camp
