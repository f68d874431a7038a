#pragma once
// The AI's resolutions during one run of unit-place queries (battle/core/unit_places.h), kept by
// what they read: an NPC tries every direction of every skill it knows while nobody moves, and
// its skills that share a range and area resolve alike in each direction.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/core/unit_places.h"
#include "battle/logic/targets/skill_targets.h"

namespace velkor::battle::logic {

struct resolution_memo_t {
  // What a resolution on a table range with the plain area reads besides the direction and the
  // run's units, their states and the floor, which stay as they are for the whole run.
  struct key_t {
    std::int32_t range_id = 0;
    const rangeinf_t* table_entry = nullptr;
    std::int32_t selection = 0;
    std::int32_t area_id = 0;
    std::int32_t area_selection = 0;
    std::int32_t selector_area_id = 0;
    std::int32_t relation = 0;
    std::int32_t skill_selection = 0;
    const unit::unit_t* user = nullptr;
    std::int32_t user_dir = 0;
    grid_rect_t user_area{0, 0, 0, 0};
    bool targets_only = false;
    bool sight = false;
    bool forced = false;
    bool passive132 = false;
    friend bool operator==(const key_t&, const key_t&) = default;
  };
  static constexpr std::int32_t kDirections = 8;
  // The resolutions of one key, by direction.
  struct group_t {
    key_t key;
    std::uint32_t known = 0;
    std::array<skill_targets_t, kDirections> targets;
    // Whether no direction's resolution holds an entry: -1 not yet asked, else 0 or 1.
    std::int8_t holds_none = -1;
    // Once asked: the places of the units the skill could take that stand on a cell of the range
    // in some direction (holds_none is 1 when there are none), in the places' order. Every unit
    // a resolution of the group takes is among them.
    std::vector<unit_place_t> reached;
    bool reached_taken = false;
    // The directions resolved as holding nothing without their cells being placed: no unit of
    // `reached` stands on their offsets. Their kept targets have no cells.
    std::uint32_t unplaced = 0;
  };
  // A few distinct ranges and areas; a run that asks for more resolves the rest anew.
  static constexpr std::size_t kMostGroups = 16;

  // Lets the kept targets' units go when the run ends, so that no unit outlives its place in
  // the map for the memo's sake; the lists keep their room.
  void release_units() {
    for (std::size_t at = 0; at < used; ++at) {
      for (skill_targets_t& kept : groups[at].targets)
        for (skill_target_t& target : kept.targets) target.units.clear();
      groups[at].reached.clear();
      groups[at].known = 0;
      groups[at].holds_none = -1;
      groups[at].reached_taken = false;
      groups[at].unplaced = 0;
    }
    used = 0;
  }

  std::uint64_t run_number = 0;
  std::size_t used = 0;
  // Their lists keep their room from run to run.
  std::vector<group_t> groups;
};

}  // namespace velkor::battle::logic
