#pragma once
// The two step tactics every NPC controller embeds: the side step beside a foe and the back
// step away from one. The enemy turn builds their per-unit data and rolls their chances.
#include <cstdint>
#include <memory>

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

class bs_step_t {
 public:
  // The unit's data for one tactic, rebuilt whenever the tactic is marked dirty.
  struct data_t {
    virtual ~data_t() = default;
    std::int32_t turn_stamp = -1;
    std::weak_ptr<unit::unit_t> chosen;
    double rate = 0.0;
    bool chosen_now = false;
  };

  bs_step_t(std::int32_t param, std::int32_t passive_kind) : param(param), passive_kind(passive_kind) {}
  virtual ~bs_step_t() = default;
  bs_step_t(const bs_step_t&) = delete;
  bs_step_t& operator=(const bs_step_t&) = delete;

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
