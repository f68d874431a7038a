// Placements a script asks for at a cell the battle cannot use: off the grid, on a wall or on a
// cell another unit or object holds. Each binding refuses with its failure answer and one log
// line naming the cell as the script wrote it, and the floor stays as it was. On the sample's
// first floor, with the player and both companions placed as the sample battle places them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/core/system.h"
#include "data/items/item_list.h"
#include "tests/bindings/sample_first_floor.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace battle = velkor::battle;

constexpr std::int32_t kCaveRat = 0x21000101;
constexpr std::int32_t kTunnelRat = 0x21000140;
constexpr std::int32_t kStairs = 0x01000011;
constexpr std::int32_t kSnare = 0x01000012;
constexpr std::int32_t kHerb = 0x06000001;

std::string ScriptCell(battle::grid_point_t grid) {
  return std::to_string(grid.x - 2) + ", " + std::to_string(grid.z - 2);
}

class BattleBadPlacements : public binding_test::SampleFirstFloorTest {
 protected:
  void SetUp() override {
    SampleFirstFloorTest::SetUp();
    StartSampleFirstFloor();
    ASSERT_EQ(System().units.size(), 3u) << "the player and both companions";
  }
  void TearDown() override {
    velkor::data::selected_item_cursor().reset();
    SampleFirstFloorTest::TearDown();
  }

  static bool IsFloor(battle::grid_point_t cell) { return System().stratum->structure->is_walkable(cell); }

  // Where every unit and floor object stands.
  static std::vector<std::pair<std::int32_t, battle::grid_point_t>> Floor() {
    std::vector<std::pair<std::int32_t, battle::grid_point_t>> placed;
    for (const auto& [serial, unit] : System().units) placed.push_back({serial, {unit->area.x0, unit->area.z0}});
    for (const auto& entry : System().lowers.entries) placed.push_back({entry.object->serial, entry.object->point});
    return placed;
  }
  // No unit off the floor and no two units on one cell.
  static void ExpectUnitsApartOnTheFloor() {
    std::set<std::pair<std::int32_t, std::int32_t>> taken;
    for (const auto& [serial, unit] : System().units) {
      EXPECT_TRUE(IsFloor({unit->area.x0, unit->area.z0})) << std::hex << serial;
      EXPECT_TRUE(taken.insert({unit->area.x0, unit->area.z0}).second) << std::hex << serial << " shares its cell";
    }
  }
  void SelectHerb() {
    velkor::data::item_t herb;
    herb.init(velkor::info::find_unitinf(kHerb), 1);
    velkor::data::selected_item_cursor().own_copy = std::make_unique<velkor::data::item_t>(herb);
  }
};

TEST_F(BattleBadPlacements, CellsOffTheGridOrOnAWallAreRefusedWithALineNamingThem) {
  ASSERT_FALSE(IsFloor({0, 0}));
  ASSERT_FALSE(IsFloor({63, 63}));
  ASSERT_FALSE(IsFloor({42, 13})) << "a wall inside the grid";
  SelectHerb();
  struct Case {
    const char* call;
    const char* answer;
    const char* line;
  };
  const Case cases[] = {
      {"_BTL_AddAnyUnit(0x21000101, -2, -2, 2, 0, 0, 0, 0)", "0", "_BTL_AddAnyUnit: the cell (-2, -2) is not floor"},
      {"_BTL_AddAnyUnit(0x21000101, 5000, 5000, 2, 0, 0, 0, 0)", "0",
       "_BTL_AddAnyUnit: the cell (5000, 5000) is outside the floor"},
      {"_BTL_AddAnyUnit(0x21000101, 61, 61, 2, 0, 0, 0, 0)", "0",
       "_BTL_AddAnyUnit: the cell (61, 61) is outside the floor"},
      {"_BTL_AddAnyUnit(0x21000140, 40, 11, 2, 0, 0, 0, 0)", "0", "_BTL_AddAnyUnit: the cell (40, 11) is not floor"},
      {"_BTL_AddAnyUnit(0x21000101, -5, 17, 2, 0, 0, 0, 0)", "0",
       "_BTL_AddAnyUnit: the cell (-5, 17) is outside the floor"},
      {"_BTL_AddAnyUnit(0x01000011, 5000, 5000, 8, 0, 0, 0, 0)", "0",
       "_BTL_AddAnyUnit: the cell (5000, 5000) is outside the floor"},
      {"_BTL_AddAnyUnit(0x260003F6, 61, 61, 8, 0, 0, 0, 0)", "0",
       "_BTL_AddAnyUnit: the cell (61, 61) is outside the floor"},
      {"_BTL_AddSelectItem(5000, 5000)", "false", "_BTL_AddSelectItem: the cell (5000, 5000) is outside the floor"},
      {"_BTL_AddSelectItem(-2, -2)", "false", "_BTL_AddSelectItem: the cell (-2, -2) is not floor"},
      {"_BTL_SetPlayer(5000, 5000, 2)", "false", "_BTL_SetPlayer: the cell (5000, 5000) is outside the floor"},
      {"_BTL_SetPlayer(61, 61, 2)", "false", "_BTL_SetPlayer: the cell (61, 61) is outside the floor"},
      {"_BTL_SetPlayer(-4, -2147483648, 2)", "false", "_BTL_SetPlayer: the cell (-4, "},
  };
  const auto before = Floor();
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_EQ(Eval(c.call), c.answer) << c.call;
    const std::string log = LogText();
    EXPECT_NE(log.find(c.line), std::string::npos) << c.call << "\n" << log;
    EXPECT_EQ(log.find('\n'), log.rfind('\n')) << "one line: " << log;
  }
  EXPECT_EQ(Floor(), before) << "nothing was placed or moved";

  // The same calls on floor cells place as the script asks.
  const std::string rat = Eval("_BTL_AddAnyUnit(0x21000101, 42, 17, 2, 0, 0, 0, 0)");
  ASSERT_NE(rat, "0");
  EXPECT_EQ(System().units.at(std::stoi(rat))->area.x0, 44);
  EXPECT_EQ(System().units.at(std::stoi(rat))->area.z0, 19);
  EXPECT_EQ(Eval("_BTL_AddSelectItem(42, 17)"), "true") << "an item may lie under a unit";
  EXPECT_NE(Eval("_BTL_AddAnyUnit(0x01000011, 43, 17, 8, 0, 0, 0, 0)"), "0");
  ExpectUnitsApartOnTheFloor();
}

// Two units never share a cell: a unit a script puts on the player's or a companion's cell is
// refused, and a new player may take only the old player's own cell.
TEST_F(BattleBadPlacements, NoUnitJoinsTheCellOfAnotherUnitOrAFloorObjectOfItsKind) {
  std::vector<battle::grid_point_t> party;
  for (const auto& [serial, unit] : System().units) party.push_back({unit->area.x0, unit->area.z0});
  ASSERT_EQ(party.front(), (battle::grid_point_t{49, 19})) << "the player";
  for (const battle::grid_point_t cell : party) {
    for (const std::int32_t race : {kCaveRat, kTunnelRat}) {
      ClearLog();
      const std::string call = "_BTL_AddAnyUnit(" + std::to_string(race) + ", " + ScriptCell(cell) + ", 8, 0, 0, 0, 0)";
      EXPECT_EQ(Eval(call), "0") << call;
      EXPECT_NE(LogText().find("_BTL_AddAnyUnit: the cell (" + ScriptCell(cell) + ") is taken"), std::string::npos)
          << call << "\n"
          << LogText();
    }
  }
  ClearLog();
  EXPECT_EQ(Eval("_BTL_SetPlayer(" + ScriptCell(party[1]) + ", 2)"), "false") << "a companion's cell";
  EXPECT_NE(LogText().find("_BTL_SetPlayer: the cell (" + ScriptCell(party[1]) + ") is taken"), std::string::npos);
  EXPECT_EQ(Eval("_BTL_SetPlayer(47, 17, 6)"), "true") << "the player gives its own cell to its successor";
  EXPECT_EQ(System().units.size(), 3u);
  ExpectUnitsApartOnTheFloor();

  // Floor objects of one kind do not pile up either; a unit may stand on them.
  ASSERT_NE(Eval("_BTL_AddAnyUnit(" + std::to_string(kSnare) + ", 42, 17, 8, 0, 0, 0, 0)"), "0");
  ClearLog();
  EXPECT_EQ(Eval("_BTL_AddAnyUnit(" + std::to_string(kStairs) + ", 42, 17, 8, 0, 0, 0, 0)"), "0");
  EXPECT_NE(LogText().find("_BTL_AddAnyUnit: the cell (42, 17) is taken"), std::string::npos) << LogText();
  EXPECT_NE(Eval("_BTL_AddAnyUnit(" + std::to_string(kCaveRat) + ", 42, 17, 8, 0, 0, 0, 0)"), "0");
}

// Reward items find a free cell around the given one by the placement's own rule, so a cell off
// the grid places nothing and none lands on a wall.
TEST_F(BattleBadPlacements, RewardItemsScatterOnlyOntoTheFloor) {
  const std::size_t before = System().lowers.entries.size();
  ClearLog();
  Eval("_BTL_AddRewardItem(5000, 5000, 4, 1.0, 0, false)");
  EXPECT_EQ(System().lowers.entries.size(), before);
  Eval("_BTL_AddRewardItem(-2, -2, 4, 1.0, 0, false)");
  Eval("_BTL_AddRewardItem(-2147483648, -2147483648, 4, 1.0, 0, false)");
  EXPECT_GT(System().lowers.entries.size(), before) << "the first room's centre has room";
  for (const auto& entry : System().lowers.entries) EXPECT_TRUE(IsFloor(entry.object->point));
}

}  // namespace
