#pragma once
// The per-unit data of the two step tactics (the tactic objects themselves are the controller's,
// battle/unit/controller_step_tactics.h) and the seed of their shared streams.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/unit/controller_step_tactics.h"

namespace velkor::battle::npc {

// Beside a foe in the same room.
struct side_step_data_t : logic::bs_step_t::data_t {
  bool applies_to(unit::unit_t& unit, unit::unit_t& target) override;
  std::int32_t evaluate(unit::unit_t& unit, unit::unit_t& candidate) override;
};

// Back from an adjacent foe, unless the player's side stands next to the unit.
struct back_step_data_t : logic::bs_step_t::data_t {
  bool applies_to(unit::unit_t& unit, unit::unit_t& target) override;
  std::int32_t evaluate(unit::unit_t& unit, unit::unit_t& candidate) override;

  // Sorted and unique: a candidate with one of these conditions is not stepped away from.
  std::vector<std::int32_t> blocking_conditions;
  // The test of the player's side next to the unit is still due in this evaluation.
  bool first_check = false;
};

// The data of the side step (passive 157) and of the back step (passive 158) for the unit.
std::unique_ptr<side_step_data_t> make_side_step_data(const unit::unit_t& unit);
std::unique_ptr<back_step_data_t> make_back_step_data(const unit::unit_t& unit);

// The seed a tactic's stream starts from: high word (NOT I10) XOR I8 XOR param, low word
// (NOT I11) XOR I9 XOR param over the script integers; a zero seed is replaced.
std::uint64_t step_stream_seed(std::int32_t param);

}  // namespace velkor::battle::npc
