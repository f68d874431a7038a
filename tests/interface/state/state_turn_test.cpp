// Turning a unit's figure: the eight headings, directions of 8 and more, the lean by screen
// quarter, and figures that keep their pose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "interface/actor/puppet_pose.h"
#include "scene3d/render_view.h"
#include "tests/interface/state/state_fixture.h"

namespace {

using namespace state_test;
namespace pose = velkor::Interface::puppet_pose;

// Turns actors through the facade and compares what the actor records, its facing and lean, with
// what its puppet shows. The lean depends on where the actor's display point falls on the screen,
// so the fixture replaces the global render view with a known one for each test and puts the old
// one back afterwards. The angles are in radians, and this one is pi / 180, or one degree.
constexpr float kLean = 0.0174533f;

class StateTurn : public StateFixture {
 protected:
  void SetUp() override {
    StateFixture::SetUp();
    saved_view_ = velkor::render::current_view;
    // Identity projection onto a 100 x 100 screen: world x -1..1 left to right, y 1..-1 top to bottom.
    D3DXMatrixIdentity(&velkor::render::current_view.transform);
    // With this view the point (-0.5, 0.5) lands on pixel (25, 25): (-0.5 + 1) * 50 across and (1
    // - 0.5) * 50 down.
    velkor::render::current_view.viewport = D3DVIEWPORT9{0, 0, 100, 100, 0.0f, 1.0f};
  }
  void TearDown() override {
    velkor::render::current_view = saved_view_;
    StateFixture::TearDown();
  }

  velkor::render::view_t saved_view_;
};

TEST_F(StateTurn, EachDirectionGivesAnEighthTurnAndEightOrMoreKeepTheHeading) {
  const auto actor = AddToFacade(5);
  // A base other than zero keeps facing and yaw apart: direction 2 records 1.5707964 but shows
  // 1.8207964.
  actor->facing_base = 0.25f;
  const struct {
    std::int32_t direction;
    float facing;
  } cases[] = {{0, 0.0f},       {1, 0.78539819f}, {2, 1.5707964f}, {3, 2.3561945f}, {4, 3.1415927f},  {5, 3.9269910f},
               {6, 4.7123890f}, {7, 5.4977875f},  {8, 5.4977875f}, {9, 5.4977875f}, {-1, 5.4977875f}, {2, 1.5707964f}};
  // The order of the cases matters. 8, 9 and -1 follow 7 and must leave its heading alone, and the
  // closing 2 shows that the actor still turns and sets up the exact check below.
  for (const auto& c : cases) {
    facade_->turn(Queue(), 5, c.direction, false, true);
    EXPECT_FLOAT_EQ(actor->facing, c.facing) << c.direction;
    EXPECT_FLOAT_EQ(pose::yaw(actor->puppet.get()), c.facing + 0.25f) << "the facing base is added";
  }
  EXPECT_EQ(actor->facing, 1.5707964f) << "direction 2 is exactly pi/2 in single precision";
}

TEST_F(StateTurn, TheLeanFollowsTheScreenQuarterEvenWithoutAHeading) {
  const auto actor = AddToFacade(5);
  const struct {
    float x, y;
    float lean;
  } cases[] = {
      {-0.5f, 0.5f, -kLean},  // left, top
      {0.5f, -0.5f, -kLean},  // right, bottom
      {-0.5f, -0.5f, kLean},  // left, bottom
      {0.5f, 0.5f, kLean},    // right, top
      {0.0f, 0.0f, -kLean},   // the centre counts as right and bottom
  };
  for (const auto& c : cases) {
    actor->display_point_ = D3DXVECTOR3(c.x, c.y, 0.5f);
    // Direction 9 gives no new heading, so the lean has to come from the display point alone.
    facade_->turn(Queue(), 5, 9, true, true);
    EXPECT_EQ(actor->lean, c.lean) << c.x << ", " << c.y;
    EXPECT_EQ(pose::lean(actor->puppet.get()), c.lean);
  }
}

TEST_F(StateTurn, AFixedPoseFigureKeepsItsYawAndLeanWhileTheActorRecordsThem) {
  auto record = SpriteRecord(kOtherRace, 9);
  record.flags = velkor::Interface::actor_flag_fixed_pose;
  // The table is written before the actor is added, so that the new actor's figure is made from
  // the flagged record.
  Write({SpriteRecord(kRace), record});
  const auto actor = AddToFacade(6, 3, 2, kOtherRace);
  const float yaw = pose::yaw(actor->puppet.get());
  const float lean = pose::lean(actor->puppet.get());
  actor->display_point_ = D3DXVECTOR3(-0.5f, 0.5f, 0.5f);
  facade_->turn(Queue(), 6, 4, true, true);
  EXPECT_FLOAT_EQ(actor->facing, 3.1415927f);
  EXPECT_EQ(actor->lean, -kLean);
  EXPECT_EQ(pose::yaw(actor->puppet.get()), yaw);
  EXPECT_EQ(pose::lean(actor->puppet.get()), lean);
}

TEST_F(StateTurn, AUnitWithoutActorIsPassedOver) {
  // No actor was added for unit 77. The command still finishes, so it does not hold up the queue.
  const auto command = facade_->turn(Queue(), 77, 2, true, true);
  EXPECT_TRUE(command->finished);
}

}  // namespace
