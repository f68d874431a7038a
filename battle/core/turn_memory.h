#pragma once
// The working memory of a battle's turns, kept by the battle system: the maps, sets and short
// lists a turn makes and drops for each unit take their blocks from a pool, and the lists it
// fills again and again are lent with their room kept. So a turn in steady state asks the heap
// for little besides what outlives it, its orders and their log lines.
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

#include "battle/core/container_lender.h"
#include "battle/core/unit_places.h"
#include "battle_records/grid_point.h"

namespace velkor::info {
struct skill_ref_t;
}

namespace velkor::battle {

class system_t;
namespace unit {
class unit_t;
}
namespace logic {
class skill_targets_t;
struct direction_group_t;
struct resolution_memo_t;
struct reach_memo_t;
}

struct turn_memory_t {
  turn_memory_t();
  ~turn_memory_t();
  turn_memory_t(const turn_memory_t&) = delete;
  turn_memory_t& operator=(const turn_memory_t&) = delete;

  std::pmr::unsynchronized_pool_resource pool;
  container_lender_t<std::vector<grid_point_t>> cell_lists;
  container_lender_t<std::vector<std::int32_t>> number_lists;
  container_lender_t<std::vector<info::skill_ref_t>> skill_lists;
  container_lender_t<std::vector<std::shared_ptr<unit::unit_t>>> unit_lists;
  container_lender_t<logic::skill_targets_t> target_lists;
  container_lender_t<std::vector<logic::direction_group_t>> direction_lists;
  // Unit lists that travel by value (the hits of a direction) and come back with their room.
  std::vector<std::vector<std::shared_ptr<unit::unit_t>>> spare_unit_lists;
  // The units' areas while an NPC tries its skills' directions.
  unit_places_t unit_places;
  // The resolutions of those tries, made on first use.
  std::unique_ptr<logic::resolution_memo_t> resolutions;
  // How many turn steps run, one inside another; the skills' reaches kept meanwhile are
  // forgotten when the outermost ends.
  std::int32_t turn_depth = 0;
  std::unique_ptr<logic::reach_memo_t> reaches;
};

// One turn step of `system`'s, for the length of its life.
class running_turn_t {
 public:
  explicit running_turn_t(system_t* system);
  ~running_turn_t();
  running_turn_t(const running_turn_t&) = delete;
  running_turn_t& operator=(const running_turn_t&) = delete;

 private:
  turn_memory_t& memory_;
};

// The system's turn memory, made on first use; without a system, one of the process's own.
turn_memory_t& turn_memory_of(system_t* system);
inline std::pmr::memory_resource* turn_pool(system_t* system) { return &turn_memory_of(system).pool; }

}  // namespace velkor::battle
