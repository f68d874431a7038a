#pragma once
// A companion's skill list as its sheet and skill-slot panel show it: every skill it can ever
// master, those not yet mastered greyed out, new ones behind a colour tag, and its devil-type
// skills followed by a summary of what its passives grant.
#include <cstdint>
#include <vector>

#include "vlib/records/fld_table_records.h"
#include "vlib/text/basic_string.h"

namespace velkor::data {
struct valet_record_t;
}

namespace velkor::camp {

inline constexpr int16_t kFixedSlotClass = 0x7fff;

struct valet_skill_entry_t {
  bool available = false;
  const info::masterinf_t::entry_t* skill = nullptr;
  string_t text;

  // The fixed slot 1 to 9 of the skill, else 0.
  int32_t fixed_slot() const;
};

// Whether the skill record marks a devil-type skill.
bool is_devil_type_skill(int32_t skill_id);

// The list at (level, youriki rank) against the record's own level and rank: skills not
// mastered there read text 0/101; mastered ones their name, behind `tag` when the record's own
// level and rank do not master them yet.
std::vector<valet_skill_entry_t> describe_valet_skills(const data::valet_record_t& record, int32_t level,
                                                       int32_t youriki_rank, const string_t& tag);

}  // namespace velkor::camp
