// The bulk removals: kind-4 floor objects with their actor deletions and the floor revision,
// and the defeat of every enemy, ordinary ones before the bosses.
#include "battle/logic/damage/bulk_removal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/act/orders.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle/logic/actions/rule_hooks.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/order_kinds.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using rules_test::Kinds;

constexpr std::int32_t kPlayerRace = 0x21000001;
// One record serves the enemies and the companion alike, so what tells them apart in these tests
// is how the unit was added and its type, not its record.
constexpr std::int32_t kFoe = 0x21000060;
constexpr std::int32_t kOrdinary = 0x0100;
constexpr std::int32_t kBoss = 0x0300;

class BulkRemovalTest : public rules_test::RulesTest {
 protected:
  // system_ stays null until Start() returns here, so Trap() and Enemy() may be called from a test
  // body but not earlier.
  void SetUp() override {
    RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit",
                                   {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kFoe)});
    system_ = &Start();
  }
  // The serial is read off the last entry of the floor list, so this helper relies on LayTrap()
  // appending the new object at the end.
  std::int32_t Trap(grid_point_t cell, std::int32_t kind) {
    LayTrap(cell, kind);
    return system_->lowers.entries.back().object->serial;
  }
  std::shared_ptr<unit::enemy_unit_t> Enemy(grid_point_t cell, std::int32_t type) {
    auto enemy = rules_test::AddEnemy(*system_, kFoe, cell);
    enemy->type = type;
    enemy->set_hp(10.0, false, 10.0);
    return enemy;
  }
  // The serials the orders of a kind name first, in order.
  static std::vector<std::int32_t> Named(const act::orders_t& orders, const std::string& kind) {
    std::vector<std::int32_t> serials;
    // front() is taken unchecked, so ask only for kinds whose orders name at least one serial; on
    // an empty list the call is undefined.
    for (const auto& order : orders)
      if (order->kind() == kind) serials.push_back(order->serials().front());
    return serials;
  }

  system_t* system_ = nullptr;
  rules_test::RuleHooksGuard hooks_;
};

TEST_F(BulkRemovalTest, KindFourObjectsLeaveInListOrderAndTheRevisionSkipsZero) {
  const std::int32_t first = Trap({1, 0}, 4);
  const std::int32_t kept = Trap({2, 0}, 3);
  const std::int32_t second = Trap({3, 0}, 4);
  const std::int32_t other = Trap({4, 0}, 5);
  // The largest 32-bit value, so a plain increment would wrap to 0. The expected result of 1 rules
  // out two things at once: a revision left at 0, and a raise per object, since two removals would
  // then end at 2.
  system_->floor_revision = 0xFFFFFFFFu;
  act::orders_t orders;
  logic::append_kind4_removal(*system_, orders);
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"del_unit_actor", "del_unit_actor"}));
  EXPECT_EQ(Named(orders, "del_unit_actor"), (std::vector<std::int32_t>{first, second}));
  // The reference form of dynamic_cast throws std::bad_cast on an order of another type, so a
  // wrong type fails the test instead of giving a null to read.
  const auto& deletion = dynamic_cast<const act::toppable_t&>(*orders.front());
  EXPECT_EQ(std::make_tuple(deletion.subject, deletion.chained, deletion.barrier), std::make_tuple(0, 0, 1));
  EXPECT_EQ(system_->floor_revision, 1u);
  std::vector<std::int32_t> left;
  for (const auto& entry : system_->lowers.entries) left.push_back(entry.object->serial);
  EXPECT_EQ(left, (std::vector<std::int32_t>{kept, other}));

  // Kinds 3 and 5 are still in the list, so the empty result means that nothing matched, not that
  // the floor was bare.
  EXPECT_TRUE(logic::remove_kind4_objects(*system_).empty());
  EXPECT_EQ(system_->floor_revision, 1u) << "nothing removed, nothing raised";
}

TEST_F(BulkRemovalTest, EveryOrdinaryEnemyFallsBeforeTheFirstBossAndOthersStay) {
  auto player = AddPlayer(kPlayerRace, {0, 0}, 30.0);
  // The boss is added before both ordinary enemies, so a single pass in the order of adding would
  // report it first and fail the check below.
  auto boss = Enemy({1, 1}, kBoss);
  auto ordinary = Enemy({2, 1}, kOrdinary);
  auto companion = rules_test::AddValet(*system_, kFoe, {3, 1});
  auto plain = Enemy({4, 1}, 0x0000);
  auto second_boss = Enemy({5, 1}, kBoss);
  const std::int32_t trap = Trap({5, 3}, 4);
  const std::int32_t kept = Trap({4, 3}, 3);

  act::orders_t orders = logic::defeat_all_enemies(*system_);
  ASSERT_FALSE(orders.empty());
  EXPECT_EQ(orders.front()->kind(), "del_unit_actor");
  EXPECT_EQ(orders.front()->serials().front(), trap) << "the kind-4 objects go first";
  // Added as boss, ordinary, plain, second boss, they are expected as 2nd, 3rd, 1st, 4th: two
  // groups, each in its order of adding. Type 0x0000 falls with the ordinary ones.
  EXPECT_EQ(Named(orders, "dead_anime"),
            (std::vector<std::int32_t>{ordinary->serial, plain->serial, boss->serial, second_boss->serial}));
  // Index 1 holds the first defeat because the single kind-4 object gives one order at index 0; a
  // second such object would move it.
  const auto& pose = dynamic_cast<const act::toppable_t&>(*orders[1]);
  EXPECT_EQ(orders[1]->kind(), "dead_anime");
  EXPECT_EQ(std::make_tuple(pose.subject, pose.units.size(), pose.chained, pose.barrier),
            std::make_tuple(0, std::size_t{0}, 0, 0));
  // Six units were added. The four enemies go, while the companion stays although it shares their
  // record.
  EXPECT_EQ(system_->units.size(), 2u);
  EXPECT_TRUE(system_->units.contains(player->serial) && system_->units.contains(companion->serial));
  ASSERT_EQ(system_->lowers.entries.size(), 1u);
  EXPECT_EQ(system_->lowers.entries.front().object->serial, kept);

  EXPECT_TRUE(logic::defeat_all_enemies(*system_).empty()) << "nothing left to defeat";
}

TEST_F(BulkRemovalTest, EachEnemyLeavesTheUnitMapBeforeItsDefeatIsProcessed) {
  AddPlayer(kPlayerRace, {0, 0}, 30.0);
  auto first = Enemy({1, 1}, kOrdinary);
  auto second = Enemy({2, 1}, kOrdinary);
  // The settlement asks for the defeated unit's race record: note which enemies are still mapped.
  std::vector<std::pair<bool, bool>> mapped;
  logic::rule_hooks().race_defeat_record = [&](const velkor::info::unitinf_t&) {
    mapped.emplace_back(system_->units.contains(first->serial), system_->units.contains(second->serial));
    return logic::race_defeat_record_t{};
  };
  logic::defeat_all_enemies(*system_);
  // At least two, not exactly two: the settlement may ask for the record more than once per
  // defeat, so just the first and the last notes are compared.
  ASSERT_GE(mapped.size(), 2u);
  EXPECT_EQ(mapped.front(), std::make_pair(false, true)) << "the first is gone, the second waits";
  EXPECT_EQ(mapped.back(), std::make_pair(false, false));
}

}  // namespace
