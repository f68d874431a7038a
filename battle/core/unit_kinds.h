#pragma once
// A unit's kind told by its exact type: the battle makes enemies, companions and the player, and
// the turn asks every unit's kind at each walk over them, where a cast costs many times a type
// comparison. A unit of any other type is cast.
#include <type_traits>
#include <typeinfo>

#include "battle/unit/enemy.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"

namespace velkor::battle {

namespace unit_kinds_detail {

static_assert(std::is_base_of_v<unit::npc_unit_t, unit::enemy_unit_t> &&
              std::is_base_of_v<unit::npc_unit_t, unit::valet_unit_t> &&
              !std::is_base_of_v<unit::npc_unit_t, unit::player_unit_t> &&
              !std::is_base_of_v<unit::enemy_unit_t, unit::valet_unit_t> &&
              !std::is_base_of_v<unit::valet_unit_t, unit::enemy_unit_t>);

// What dynamic_cast<const Kind*> tells, from the exact type when it is one of the three.
template <class Kind>
bool is_of_kind(const unit::unit_t& unit) {
  const std::type_info& type = typeid(unit);
  if (type == typeid(unit::enemy_unit_t)) return std::is_base_of_v<Kind, unit::enemy_unit_t>;
  if (type == typeid(unit::valet_unit_t)) return std::is_base_of_v<Kind, unit::valet_unit_t>;
  if (type == typeid(unit::player_unit_t)) return std::is_base_of_v<Kind, unit::player_unit_t>;
  return dynamic_cast<const Kind*>(&unit) != nullptr;
}

}  // namespace unit_kinds_detail

inline bool is_enemy_kind(const unit::unit_t& unit) {
  return unit_kinds_detail::is_of_kind<unit::enemy_unit_t>(unit);
}
inline bool is_companion_kind(const unit::unit_t& unit) {
  return unit_kinds_detail::is_of_kind<unit::valet_unit_t>(unit);
}
// An enemy, a companion or any other unit with an AI.
inline bool is_npc_kind(const unit::unit_t& unit) { return unit_kinds_detail::is_of_kind<unit::npc_unit_t>(unit); }

}  // namespace velkor::battle
