#pragma once
// The arrival of a unit that an action called onto the floor: its actor is made at the given
// moment of the action, with its HP gauge and its condition marks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/stratum/grid.h"
#include "battle/unit/skills.h"

namespace velkor::battle::unit {
class unit_t;
}
namespace velkor::info {
struct unitinf_t;
}

namespace velkor::battle::act {

// The actor is built where the unit stood and faced when the order was made, not where it stands
// when the action plays. `timing` is the entry style: 1 drops in from above, 2 and 3 come through
// an effect, 5 plays the "ENTRY" motion, 4 shows one second after it was made hidden, and any other
// value appears at once.
class add_actor_t : public suborder_t {
 public:
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& record) override;
  std::string kind() const override { return "add_actor"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::shared_ptr<unit::unit_t> unit;
  grid_point_t cell{0, 0};
  std::int32_t direction = 0;
  std::int32_t serial = 0;
  double max_hp = 0.0;
  double hp = 0.0;
  std::vector<std::int32_t> passive32_ids;
  std::vector<unit::extra_skill_t> marks;
  std::int32_t timing = 0;
  std::uint8_t actor_flag = 0;
  std::shared_ptr<void> hold;
  // An object of the player's view that the unit's arrival hid, kept until the actor shows.
  std::shared_ptr<void> noted;
};

// Copies the unit's cell and direction as they are now.
std::shared_ptr<add_actor_t> make_add_actor(const std::shared_ptr<unit::unit_t>& unit, std::int32_t serial, double hp,
                                            double max_hp, std::vector<std::int32_t>&& conditions,
                                            std::vector<unit::extra_skill_t>&& marks, std::int32_t entry,
                                            std::uint8_t flag, std::shared_ptr<void> hold);

// The units a use placed onto the floor, around the centre of its user's area.
struct called_list_t {
  struct entry_t {
    std::int32_t serial = 0;
    std::shared_ptr<unit::unit_t> unit;
    const info::unitinf_t* record = nullptr;
    grid_point_t cell{0, 0};
  };
  float_point_t centre{0.0f, 0.0f};
  std::vector<entry_t> units;
};

}  // namespace velkor::battle::act
