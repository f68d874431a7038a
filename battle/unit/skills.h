#pragma once
// What a unit fights with: its skill list, its standard attack and the profile of that attack.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle_records/mastered_skills.h"
#include "data/passives/passive_table.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::unit {

// The skill that 0x22FFFFFF in an action stands for.
struct normal_attack_t {
  std::int32_t skill_id = 0;
  const info::skillinf_t* skillinf = nullptr;
  std::int32_t attack_id = 0x22000001;
};

struct attack_profile_t {
  bool flag = false;
  std::int32_t attack_id = 0;
  data::passive_counts_t passive86;
  bool reserved = false;
  bool is_standard = false;
};

struct passive86_set_t {
  std::int32_t attack_id = 0;
  data::passive_counts_t passive86;
  bool is_standard = false;
};

struct skill_list_t {
  std::vector<info::skill_ref_t> skills;
  // Computed by the order-building code from the skills; 0 until it does.
  std::int32_t usable = 0;
};

struct extra_skill_t {
  std::int32_t skill_id;
  float a;
  float b;
};

// The complete resistances of one enemy family (race ids x1y and 3xy share the tens digit).
struct complete_resist_passives_t {
  struct sets_t {
    std::array<std::set<std::int32_t>, 3> sets3;
    std::array<std::set<std::int32_t>, 3> sets5;
  };
  struct slot_t {
    bool filled = false;
    std::unique_ptr<sets_t> sets;
  };
  explicit complete_resist_passives_t(std::int32_t group) : group(group) {}

  std::int32_t group;
  std::array<slot_t, 20> slots;
};

// The family instance shared by every unit of the group while one holds it.
std::shared_ptr<complete_resist_passives_t> shared_complete_resist_passives(std::int32_t group);
// The filled slot of a race id in the instance, null when it has none or is of another group.
const complete_resist_passives_t::sets_t* complete_resist_slot(complete_resist_passives_t& passives,
                                                               std::int32_t race_id);

}  // namespace velkor::battle::unit
