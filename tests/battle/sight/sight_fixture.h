/*
 * Builds the small battle that the sight tests run in. SetUp writes the unit and passive tables,
 * starts a battle, loads the floor, and lastly installs the object view; a test then adds its
 * units with Player and Enemy and shifts them with MoveTo. The aware list and the visibility
 * applier are process-wide, so both are saved and put back for the next test.
 */
#pragma once
// A battle on a floor of two rooms joined by a corridor, with a dead-end exit below the first
// room: the player, enemies and floor objects placed by the test, the list of aware units and
// the rule hooks put back afterwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/floor/floor_views.h"
#include "battle/sight/floor_cells.h"
#include "battle/sight/object_view.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/controllers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"

namespace sight_test {

inline constexpr std::int32_t kPlayerRace = 0x21000001;
inline constexpr std::int32_t kEnemyRace = 0x21000200;
inline constexpr std::int32_t kSensingRace = 0x21000201;
inline constexpr std::int32_t kHiddenRace = 0x21000202;
inline constexpr std::int32_t kWidth = 13;

// Room 0 on x 0..3 (exits: the corridor at (4, 1) and the dead end at (2, 3)), room 1 on x 9..12.
inline const std::vector<std::string> kTwoRooms = {
    "1111#####2222",
    "1111.....2222",
    "1111#####2222",
    "##.##########",
};

// Row-major cell number on this floor: Cell(4, 1) is 4 + 1 * 13 = 17. It holds only for x in
// 0..12, since x = 13 would name the first cell of the next row.
inline std::int32_t Cell(std::int32_t x, std::int32_t z) { return x + z * kWidth; }

class SightTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit",
                                   {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kEnemyRace),
                                    battle_test::UnitInfo(kSensingRace), battle_test::UnitInfo(kHiddenRace)});
    Write<velkor::info::passiveinf_t>(
        "btPassive", {game_tables::Passive(kSensingRace, 79), game_tables::Passive(kHiddenRace, 85)});
    system_ = &StartBattle();
    LoadFloor(kTwoRooms);
    // Copied after the battle and the floor are set up, so TearDown returns the list to its state
    // just before the test body.
    aware_before_ = velkor::battle::unit::npc_unit_t::aware_npcs();
    velkor::battle::sight::install_object_view();
  }
  void TearDown() override {
    velkor::battle::unit::npc_unit_t::aware_npcs() = aware_before_;
    velkor::battle::logic::visibility_applier() = saved_applier_;
    RulesTest::TearDown();
  }

  std::shared_ptr<velkor::battle::unit::player_unit_t> Player(std::int32_t x, std::int32_t z) {
    player_ = AddPlayer(kPlayerRace, {x, z}, 50.0);
    // One cell with exclusive upper bounds: (2, 1) gives {2, 1, 3, 2}.
    player_->area = {x, z, x + 1, z + 1};
    return player_;
  }
  std::shared_ptr<velkor::battle::unit::enemy_unit_t> Enemy(std::int32_t x, std::int32_t z,
                                                            std::int32_t race = kEnemyRace) {
    return rules_test::AddEnemy(*system_, race, {x, z});
  }
  static void MoveTo(velkor::battle::unit::unit_t& unit, std::int32_t x, std::int32_t z) {
    velkor::battle::unit::set_area(unit, {x, z, x + 1, z + 1});
  }
  // Needs an earlier Player call, as player_ is null until then.
  velkor::battle::logic::pc_t& Pc() { return *player_->get_pc(); }
  velkor::stratum::floor_structure_t& Floor() { return *velkor::battle::sight::floor_of(system_); }

  velkor::battle::system_t* system_ = nullptr;
  std::shared_ptr<velkor::battle::unit::player_unit_t> player_;
  std::vector<std::shared_ptr<velkor::battle::unit::unit_t>> aware_before_;
  rules_test::RuleHooksGuard hooks_;
  // Read when the fixture is constructed, before SetUp installs the object view, so it holds the
  // applier from before the test.
  velkor::battle::logic::visibility_apply_t saved_applier_ = velkor::battle::logic::visibility_applier();
};

}  // namespace sight_test
