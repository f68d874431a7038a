#pragma once
// The library effect ids a skill motion asks for: its hit marks and over-the-unit effects through
// the singly table, and its effect paths through the effect table, over every part list.
#include <cstdint>
#include <set>

#include "battle/act/motion/effect_parts.h"
#include "battle/act/motion/motion.h"
#include "vlib/files/resource_names.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace battle_test {

inline std::set<std::int32_t> MotionEffectIds(const velkor::battle::act::motion_t& motion) {
  namespace act = velkor::battle::act;
  std::set<std::int32_t> ids;
  const auto singly = [&ids](std::int32_t key) {
    if (const auto* record = velkor::find_by_key<velkor::Interface::singlyinf_t>(key)) ids.insert(record->effect_id);
  };
  for (const act::part_list_t* list : {&motion.parts, &motion.staged_parts, &motion.marked_parts,
                                       &motion.unmarked_parts, &motion.moved_parts, &motion.still_parts})
    for (const auto& [anchor, times] : *list)
      for (const auto& [time, group] : times)
        for (const auto& part : group) {
          if (const auto* mark = dynamic_cast<const act::hitmark_t*>(part.get())) singly(mark->effect);
          if (const auto* over = dynamic_cast<const act::singly_t*>(part.get())) singly(over->effect);
          if (const auto* path = dynamic_cast<const act::effect_t*>(part.get())) {
            if (const auto* record = velkor::find_by_key<velkor::Interface::effectinf_t>(path->effect))
              ids.insert(record->effect_id);
          }
        }
  return ids;
}

// The ids the skill's motion asks for when a unit of `race` plays it, read from the mounted
// game data's motion file; none when the race has no motion for the skill.
inline std::set<std::int32_t> SkillEffectIds(std::int32_t race, const velkor::info::skillinf_t& skill) {
  namespace act = velkor::battle::act;
  const act::motion_map_t motions = act::read_motion_file(GetResourcePathA(4, "btMotion"));
  const std::int32_t key = skill.motion_key == 0x23ffffff ? skill.id : skill.motion_key;
  const act::motion_t* motion =
      act::find_motion(motions, static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(race));
  return motion != nullptr ? MotionEffectIds(*motion) : std::set<std::int32_t>{};
}

}  // namespace battle_test
