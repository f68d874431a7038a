// When an enemy's turn reaches for a skill: a bold one in its skill phase, a timid one (passive
// 52) never there, but still in the last attempt once moving is out; with a recording executor.
#include "battle/npc/enemy_turn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "battle/act/order.h"
#include "battle/turn/turn_services.h"
#include "tests/battle/npc/skill_choice_fixture.h"

namespace enemy_last_skill_test {

using namespace skill_choice_test;
using velkor::battle::npc::run_enemy_turn;

constexpr std::int32_t kAttack = 0x10000a01;
constexpr std::int32_t kPlayerRace = 0x21000001;

class EnemyLastSkillTest : public SkillChoiceTest {
 protected:
  void SetUp() override {
    SkillChoiceTest::SetUp();
    Tables({Skill(kAttack, kAiUsable | kStandard, 2)}, {{kAttack, 0, 100, 100.0f}}, {PassiveRecord(52, 0)});
    player_ = AddPlayer(kPlayerRace, {0, 0}, 50.0);
  }
  // An enemy beside the companion in the room's corner, facing it.
  std::shared_ptr<battle_test::TestUnit> Enemy(bool timid) {
    auto enemy = Npc({3, 3}, 0x100, timid);
    enemy->dir = 2;
    return enemy;
  }
  std::int32_t Turn(velkor::battle::unit::unit_t& unit, std::int32_t phase, bool may_move) {
    return run_enemy_turn({orders_, action_, unit, 0, player_.get(), phase, true, may_move, false});
  }

  std::shared_ptr<velkor::battle::unit::player_unit_t> player_;
  velkor::battle::act::orders_t orders_;
  std::shared_ptr<velkor::battle::act::action_t> action_;
};

TEST_F(EnemyLastSkillTest, ABoldEnemyUsesItsSkillInTheSkillPhase) {
  auto enemy = Enemy(false);
  EXPECT_EQ(Turn(*enemy, 1, true), 1);
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0].skill, kAttack);
}

TEST_F(EnemyLastSkillTest, ATimidEnemyWaitsInPhaseOneAndTriesTheLastSkillWhenItMayNotMove) {
  auto enemy = Enemy(true);
  EXPECT_EQ(Turn(*enemy, 1, true), 0);
  EXPECT_TRUE(executed.empty());
  EXPECT_EQ(Turn(*enemy, 2, false), 1);
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0].skill, kAttack);
}

}  // namespace enemy_last_skill_test
