// Camera framing as the recording view sees it: the commands and their values for the player,
// a point and the boss group, the orbit moved and moved back, the framing light's token and the
// field of view on narrow screens.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"

namespace {

using velkor::battle::system_t;
using velkor::Interface::played_command_t;
using velkor::Interface::recording_view_t;

// Stands for an argument that is not given, so the present or default value applies. Zero cannot
// serve for that, since it is a real coordinate or offset.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Starts a battle on an 8 by 4 floor with fixed camera facts. The base orbit (0.1, 0.2, 30) and
// the raw one (1, 2, 40) share no number, so an expected value shows which of the two it came
// from.
class CameraFramingTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    system_ = &StartBattle();
    LoadFloor({"11111111", "11111111", "11111111", "11111111"});
    velkor::battle::install_camera_facts([](system_t&) {
      velkor::battle::camera_facts_t facts;
      facts.base_yaw = 0.1f;
      facts.base_pitch = 0.2f;
      facts.base_distance = 30.0f;
      facts.default_distance_lag = 4.0f;
      facts.eye_distance = 25.0f;
      facts.raw.yaw = 1.0f;
      facts.raw.pitch = 2.0f;
      facts.raw.distance = 40.0f;
      return facts;
    });
  }
  void TearDown() override {
    // The facts provider is installed outside the system and would reach later tests. The units
    // are dropped through system_, so this comes before the base TearDown.
    velkor::battle::install_camera_facts({});
    system_->units.clear();
    BattleSystemTest::TearDown();
  }
  // Copies the log and empties it, so each check sees only the commands played since the previous
  // Take.
  std::vector<played_command_t> Take() {
    auto& view = static_cast<recording_view_t&>(*system_->view);
    std::vector<played_command_t> played = view.play_log;
    view.play_log.clear();
    return played;
  }
  static std::vector<std::string> Operations(const std::vector<played_command_t>& played) {
    std::vector<std::string> operations;
    for (const played_command_t& command : played) operations.push_back(command.operation);
    return operations;
  }

  system_t* system_ = nullptr;
};

TEST(NarrowScreenFovTest, TheFactorIsOneAtTheReferenceAndOneAndAHalfAt256Over81) {
  EXPECT_EQ(velkor::battle::narrow_screen_fov(0.8f, 16.0 / 9.0, 16.0 / 9.0), 0.8f);
  EXPECT_EQ(velkor::battle::narrow_screen_fov(0.8f, 16.0 / 9.0, 21.0 / 9.0), 0.8f) << "wider screens keep it";
  // The second argument over the third is 256/81, about 3.16, which gives the full factor 1.5.
  // Below, 16/9 over 4/3 is about 1.33, between 1 and that end, so only the bounds are checked.
  EXPECT_EQ(velkor::battle::narrow_screen_fov(1.0f, 256.0 / 81.0, 1.0), 1.5f);
  const float between = velkor::battle::narrow_screen_fov(1.0f, 16.0 / 9.0, 4.0 / 3.0);
  EXPECT_GT(between, 1.0f);
  EXPECT_LT(between, 1.5f);
}

TEST_F(CameraFramingTest, APointWithoutAPlayerStartsAtTheOriginAndOnlyPitchChanges) {
  // Only x 3, pitch 0.5 and the time 2 are given. The missing y and z become 0, while yaw 1 and
  // distance 40 come from the raw facts.
  EXPECT_TRUE(system_->look_boss(0, 3.0f, kNaN, kNaN, kNaN, 0.5f, kNaN, kNaN, kNaN, 2.0f));
  const std::vector<played_command_t> played = Take();
  EXPECT_EQ(Operations(played), (std::vector<std::string>{"end_regard", "look_at", "move_orbit"}));
  EXPECT_EQ(played[1].numbers, (std::vector<double>{3.0, 0.0, 0.0, 2.0}));
  EXPECT_EQ(played[2].numbers, (std::vector<double>{1.0, 0.5, 40.0, 2.0})) << "present yaw and distance kept";
  EXPECT_TRUE(system_->orbit_moved);

  // False reports only that there is no player: the orbit moved above is still taken back and
  // orbit_moved cleared.
  EXPECT_FALSE(system_->look_player(2.0f)) << "no player";
  const std::vector<played_command_t> back = Take();
  EXPECT_EQ(Operations(back), (std::vector<std::string>{"end_regard", "set_lens", "look_at", "move_orbit"}));
  // The float literals matter: 0.1f widened to double differs from 0.1, and the comparison is
  // exact.
  EXPECT_EQ(back[3].numbers, (std::vector<double>{0.1f, 0.2f, 30.0, 2.0})) << "back to the base orbit";
  EXPECT_FALSE(system_->orbit_moved);

  // With orbit_moved now false there is nothing to take back, so set_orbit replaces move_orbit.
  // Its lag is 1.5 * 4 = 6, and its yaw stays NaN, meaning not given.
  system_->look_player(kNaN);
  const std::vector<played_command_t> again = Take();
  ASSERT_EQ(Operations(again).back(), "set_orbit");
  EXPECT_EQ(again.back().numbers[3], 6.0) << "1.5 times the default distance lag";
  EXPECT_TRUE(std::isnan(again.back().numbers[0]));
}

TEST_F(CameraFramingTest, TheBossGroupIsFramedByItsLivingSecondTableUnitsAndTheLightKeepsOneToken) {
  EXPECT_FALSE(system_->look_boss(5, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 0.75f, 1.0f));
  EXPECT_EQ(Operations(Take()), (std::vector<std::string>{"end_regard", "held_light"})) << "no unit: light only";
  // Holding a copy keeps the token alive, so its address cannot be reused and the later equality
  // proves that no new one was made.
  const std::shared_ptr<int> token = system_->framing_light;
  ASSERT_TRUE(token);

  const auto info = battle_test::UnitInfo(0x21000001, 2);
  auto boss = battle_test::MakeUnit(system_, info, {2, 0}, *system_->next_serial);
  boss->type = 0x200;
  system_->units[boss->serial] = boss;
  auto dead = battle_test::MakeUnit(system_, info, {6, 2}, *system_->next_serial);
  dead->type = 0x200;
  // Both units have type 0x200, so only the zero hit points keep this one out. Counting it would
  // pull the centre away from the boss, which stands at {2, 0} and is centred on {2.5, 0.5}.
  dead->raw_hp = 0.0;
  system_->units[dead->serial] = dead;
  EXPECT_TRUE(system_->look_boss(5, 0.0f, kNaN, kNaN, kNaN, kNaN, kNaN, 0.5f, 0.75f, 1.0f));
  const std::vector<played_command_t> played = Take();
  EXPECT_EQ(Operations(played), (std::vector<std::string>{"end_regard", "held_light", "look_at", "set_fov"}));
  EXPECT_EQ(system_->framing_light, token) << "the same token";
  const velkor::battle::world_point_t centre = velkor::battle::grid_to_world({2.5f, 0.5f}, kNaN);
  EXPECT_FLOAT_EQ(static_cast<float>(played[2].numbers[0]), centre.x) << "x 0 adds nothing";
  EXPECT_FLOAT_EQ(static_cast<float>(played[2].numbers[2]), centre.z);
  // The facts give an eye distance of 25, and 25 * 25 = 625; the raw distance 40 plays no part.
  EXPECT_EQ(played[1].numbers[2], 625.0) << "range: the eye distance squared";

  // Going back to the player releases the light and empties the system's token, though the test's
  // copy lives on. No orbit value was given above, so the orbit never moved and set_orbit is
  // expected.
  system_->look_player(1.0f);
  EXPECT_EQ(Operations(Take()), (std::vector<std::string>{"end_regard", "release", "set_lens", "look_at", "set_orbit"}));
  EXPECT_FALSE(system_->framing_light);
}

}  // namespace
