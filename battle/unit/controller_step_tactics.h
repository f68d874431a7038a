#pragma once
// The two step tactics every NPC controller embeds: the side step beside a foe and the back
// step away from one. The enemy turn builds their per-unit data and rolls their chances.
//
// The controllers live with the units in the battle core, below the NPC turns; the operations
// that build the data, roll the chance and choose the unit are the NPC turns' and are defined
// with them (battle/npc/step_tactics.cpp), so only what calls them needs that library.
#include <cstdint>
#include <memory>

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

class bs_step_t {
 public:
  // The unit's data for one tactic, built once while the tactic is marked dirty.
  struct data_t {
    virtual ~data_t() = default;
    // Whether the tactic may be evaluated at all against the target.
    virtual bool applies_to(unit::unit_t& unit, unit::unit_t& target) = 0;
    // 1 accept the candidate, -1 reject it and go on, 0 reject it and stop looking.
    virtual std::int32_t evaluate(unit::unit_t& unit, unit::unit_t& candidate) = 0;

    // Once per world turn: rolls the chance on the shared stream of `param` and leaves the
    // chosen unit in `chosen` and `chosen_now`; a roll that finds no unit gives the stream back.
    void try_step(std::int32_t param, unit::unit_t& unit, unit::unit_t& target);
    // The target when it is accepted outright, else the accepted unit of the lowest walk rank.
    std::shared_ptr<unit::unit_t> choose(unit::unit_t& unit, unit::unit_t& target);

    std::int32_t turn_stamp = -1;
    std::weak_ptr<unit::unit_t> chosen;
    double rate = 0.0;
    bool chosen_now = false;
  };

  bs_step_t(std::int32_t param, std::int32_t passive_kind) : param(param), passive_kind(passive_kind) {}
  virtual ~bs_step_t() = default;
  bs_step_t(const bs_step_t&) = delete;
  bs_step_t& operator=(const bs_step_t&) = delete;

  // Clears `dirty`; a unit holding the tactic's passive gets its data built afresh, any other
  // keeps what it had.
  void refresh(const unit::unit_t& unit);
  // The chosen unit, consumed: none without data or when it has gone.
  std::shared_ptr<unit::unit_t> take_chosen() {
    if (!data) return nullptr;
    std::shared_ptr<unit::unit_t> taken = data->chosen.lock();
    data->chosen_now = false;
    data->chosen.reset();
    return taken;
  }
  // After a unit's turn gave a result: a fresh choice survives once, an older one is dropped.
  void release_after_turn() {
    if (!data) return;
    if (data->chosen_now)
      data->chosen_now = false;
    else
      data->chosen.reset();
  }

  bool dirty = true;
  std::unique_ptr<data_t> data;
  // Also the key of the tactic's random stream.
  std::int32_t param;
  std::int32_t passive_kind;
};

class side_step_t : public bs_step_t {
 public:
  side_step_t() : bs_step_t(1, 157) {}
};

class back_step_t : public bs_step_t {
 public:
  back_step_t() : bs_step_t(0, 158) {}
};

}  // namespace velkor::battle::logic
