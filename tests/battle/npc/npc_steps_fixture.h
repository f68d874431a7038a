#pragma once
// A battle on a drawn floor for the NPC movement: units placed by the test with their side
// bytes, passives given by kind, and the one-step orders a routine appended.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/turn/step_movement.h"
#include "battle/unit/controllers.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle_records/range_writer.h"

namespace npc_steps_test {

// Side bytes of the test units.
inline constexpr std::int32_t kEnemy = 0x0100;
inline constexpr std::int32_t kBoss = 0x0300;
inline constexpr std::int32_t kPlayerSide = 0x0001;

class NpcStepsTest : public rules_test::RulesTest {
 protected:
  void TearDown() override {
    velkor::battle::logic::drop_range_table();
    rules_test::RulesTest::TearDown();
  }
  velkor::battle::system_t& Floor(const std::vector<std::string>& rows,
                                  const std::vector<velkor::info::skillinf_t>& skills = {}) {
    Write<velkor::info::skillinf_t>("btSkill", skills);
    if (system_ != nullptr) EndBattle();
    system_ = &StartBattle();
    LoadFloor(rows);
    SeedStreams(0x5eed0000u);
    return *system_;
  }
  // A unit with its movement stream at a fixed seed.
  std::shared_ptr<battle_test::TestUnit> Unit(velkor::battle::grid_point_t cell, std::int32_t type,
                                              std::uint64_t seed = 1) {
    auto unit = Place(cell, type);
    unit->get_ai()->move_rng = velkor::battle::logic::generator_t(seed);
    return unit;
  }
  void Give(battle_test::TestUnit& unit, std::int32_t kind, std::int32_t value_id = 0, float chance = 0.0f) {
    velkor::info::passiveinf_t& record =
        passives_.emplace_back(game_tables::Passive(0x21000777, kind, value_id, chance));
    unit.table->append(velkor::data::passive_kind(kind),
                       {velkor::data::passive_t{0x21000777, 0, &record}, 1u});
  }
  // The one move order appended, or null.
  static velkor::battle::act::move_t* OnlyMove(const velkor::battle::act::orders_t& orders) {
    if (orders.size() != 1) return nullptr;
    return dynamic_cast<velkor::battle::act::move_t*>(orders[0].get());
  }
  // Movement mode 1: the placement test counts the other units.
  void Walks(const battle_test::TestUnit& unit) {
    for (velkor::info::unitinf_t& info : infos_)
      if (&info == unit.info) info.kind = 1;
  }
  static velkor::battle::grid_point_t At(const velkor::battle::unit::unit_t& unit) {
    return {unit.area.x0, unit.area.z0};
  }

  velkor::battle::system_t* system_ = nullptr;
  std::deque<velkor::info::passiveinf_t> passives_;
};

}  // namespace npc_steps_test
