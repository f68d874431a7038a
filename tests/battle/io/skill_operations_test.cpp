// Skills through the battle's game-data interface: the preview's marks, arrow and parked units,
// and the standard attack handed over as a turn.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/io/battle_io.h"
#include "tests/battle/io/battle_io_fixture.h"

namespace battle_skill_operations_test {

using velkor::battle::io_t;

velkor::info::skillinf_t Skill(std::int32_t id, std::int32_t kind = 0, std::int32_t parameter = 0,
                               float reach = 0.0f) {
  auto record = game_tables::Zeroed<velkor::info::skillinf_t>();
  record.id = id;
  record.effect_kind = kind;
  record.params[0] = parameter;
  record.factors[0] = reach;
  return record;
}

using plan_t = std::array<std::shared_ptr<void>, 4>;

class SkillOperationsTest : public battle_test::BattleIoFixture {
 protected:
  void SetUp() override {
    BattleIoFixture::SetUp();
    player_ = AddRealPlayer({2, 1});
  }
  std::vector<std::vector<double>> Arrows() {
    std::vector<std::vector<double>> arrows;
    for (const auto& command : View().play_log)
      if (command.operation == "arrow") arrows.push_back(command.numbers);
    return arrows;
  }
  std::shared_ptr<velkor::battle::unit::player_unit_t> player_;
};

TEST_F(SkillOperationsTest, TwoEqualPreviewsShareTheirMarks) {
  const auto io = Io();
  const auto skill = Skill(0x10000100);
  const auto first = io->prepare_skill_use(&skill);
  const auto second = io->prepare_skill_use(&skill);
  ASSERT_TRUE(first.plan);
  const auto& a = *std::static_pointer_cast<plan_t>(first.plan);
  const auto& b = *std::static_pointer_cast<plan_t>(second.plan);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(a[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_FALSE(first.below);
}

TEST_F(SkillOperationsTest, APreviewPutsEveryParkedUnitBack) {
  LoadFloor({"11011111", "11011111", "11011111", "11011111"});
  player_ = AddRealPlayer({1, 1});
  auto other = AddPlayer({5, 2});
  other->type = 0;
  auto skill = Skill(0x10000101);
  reinterpret_cast<std::uint8_t*>(&skill)[0x53] = 0x08;
  const auto before = other->area;
  Io()->prepare_skill_use(&skill);
  EXPECT_EQ(other->area, before);
  for (const auto& [serial, unit] : system_->units) EXPECT_NE(unit->area.x0, 327670) << serial;
}

TEST_F(SkillOperationsTest, AShotDrawsItsArrowAlongTheFacing) {
  struct Case {
    std::int32_t dir;
    float reach;
    bool below;
    double value;
  };
  for (const Case& c :
       {Case{0, 2.0f, false, std::pow(2.0f, 0.8333333f)}, Case{4, 0.5f, true, std::pow(0.5f, 0.8333333f)},
        Case{2, -3.0f, false, 0.01}, Case{3, 0.0001f, true, 0.01}}) {
    View().play_log.clear();
    player_->dir = c.dir;
    const auto skill = Skill(0x10000102, 1, 5, c.reach);
    const auto preview = Io()->prepare_skill_use_ex(&skill, nullptr);
    EXPECT_EQ(preview.below, c.below) << c.dir;
    const auto arrows = Arrows();
    ASSERT_EQ(arrows.size(), 1u) << c.dir;
    EXPECT_FLOAT_EQ(static_cast<float>(arrows[0][6]), static_cast<float>(c.value)) << c.dir;
    EXPECT_FLOAT_EQ(static_cast<float>(arrows[0][4]), 3.75f) << "the end's height";
  }
}

TEST_F(SkillOperationsTest, TheStandardAttackSubstituteSubmitsAnAttack) {
  auto skill = Skill(0x22FFFFFF);
  reinterpret_cast<std::uint8_t*>(&skill)[0x54] = 0x80;
  node_->command_wait = true;
  EXPECT_EQ(Io()->use_skill_or_attack(&skill, &state_), io_t::scheduled);
  EXPECT_EQ(node_->last_command, 3);
  EXPECT_TRUE(node_->swallow_repeat);
  EXPECT_EQ(turns_, 1);
  const auto other = Skill(0x10000103);
  EXPECT_EQ(Io()->use_skill_or_attack(&other, &state_), io_t::scheduled);
  EXPECT_EQ(used_skills_, (std::vector<std::int32_t>{0x10000103}));
  EXPECT_EQ(Io()->use_skill_or_attack(nullptr, &state_), io_t::refused);
}

}  // namespace battle_skill_operations_test
