// Movable drawers: immediate and sliding moves, the vanishing slide, whole-pixel steps and
// frames whose time does not run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "interface/hud/dp_drawer.h"
#include "tests/interface/hud/drawer_fixture.h"

namespace {

using velkor::Interface::dp_drawer_t;

// The DP block is the plainest movable drawer: made at (-300, 50).
class MovableDrawer : public ::testing::Test, protected drawer_test::DrawerFixture {
 protected:
  std::shared_ptr<dp_drawer_t> Make() { return velkor::pre_shared::make<dp_drawer_t>(*core_, 1.0, 90); }
};

TEST_F(MovableDrawer, EdgesOfMoveAndSlide) {
  // slide_after_move is checked before a frame has run; alive_after_frame and the origin are
  // checked after one frame, with only the core still holding the drawer.
  struct Case {
    const char* what;
    float x, y;
    bool immediate, vanish;
    bool running;
    bool slide_after_move;
    bool alive_after_frame;
    float origin_x_after_frame;
  };
  const Case cases[] = {
      {"to where it stands: nothing", -300.0f, 50.0f, false, false, true, false, true, -300.0f},
      {"to where it stands, vanishing: gone next frame", -300.0f, 50.0f, false, true, true, true, false, -300.0f},
      {"less than a unit away: lands next frame", -299.5f, 50.5f, false, false, true, true, true, -299.5f},
      {"immediate: stands there at once", 10.0f, 20.0f, true, false, true, false, true, 10.0f},
      {"immediate and vanishing: gone next frame", 10.0f, 20.0f, true, true, true, true, false, 10.0f},
      {"time stands: nothing moves", -299.5f, 50.0f, false, false, false, true, true, -300.0f},
      {"time stands: nothing vanishes", -300.0f, 50.0f, false, true, false, true, true, -300.0f},
  };
  for (const Case& c : cases) {
    auto drawer = Make();
    std::weak_ptr<dp_drawer_t> watch = drawer;
    drawer->move(c.x, c.y, c.immediate, c.vanish);
    EXPECT_EQ(drawer->slide() != nullptr, c.slide_after_move) << c.what;
    // x() gives the target, not the place of the picture: with time standing still it is -299.5
    // while the origin stays at -300.
    EXPECT_EQ(drawer->x(), c.x) << c.what;
    // The test lets go of its own reference, so that the drawer's life depends on the core and a
    // vanished one really expires.
    drawer.reset();
    Frame(1.0 / 60.0, c.running);
    drawer = watch.lock();
    EXPECT_EQ(drawer != nullptr, c.alive_after_frame) << c.what;
    if (drawer) {
      EXPECT_EQ(Origin(*drawer).first, c.origin_x_after_frame) << c.what;
      drawer->move(0.0f, 0.0f, true, true);  // leaves for the next case
      Frame(0.0);
    }
  }
}

TEST_F(MovableDrawer, SlidesEachAxisByTheRootOfItsDistanceInWholePixelSteps) {
  auto drawer = Make();
  drawer->move(0.0f, 78.0f, false, false);
  Frame(1.0 / 60.0);
  // Each axis moves at 50 times the root of its remaining distance per second. With 300 to go that
  // is 17.32 * 50 / 60 = 14.43 in this frame, and with 28 to go it is 4.41, so the axes do not
  // move in proportion.
  const double sx = std::sqrt(300.0) * 50.0 / 60.0;
  const double sy = std::sqrt(28.0) * 50.0 / 60.0;
  ASSERT_NE(drawer->slide(), nullptr);
  EXPECT_EQ(drawer->slide()->x, -300.0 + sx);
  EXPECT_EQ(drawer->slide()->y, 50.0 + sy);
  // The slide counts in double and the origin in float, so the expected values are narrowed in the
  // same way.
  EXPECT_EQ(Origin(*drawer), std::make_pair(static_cast<float>(-300.0 + sx), static_cast<float>(50.0 + sy)));

  // A step that leaves both truncated coordinates as they were leaves the picture in place.
  const auto before = Origin(*drawer);
  // Moves x by about 0.08, from -285.57 to -285.48, and y from 54.41 to 54.43. Both still truncate
  // to -285 and 54, so only the slide's own position changes.
  Frame(0.0001);
  EXPECT_EQ(Origin(*drawer), before);
  EXPECT_NE(drawer->slide()->x, -300.0 + sx);

  // Slowing by the root still arrives in finite time: about 2 * 17.32 / 50 = 0.7 seconds for the
  // longer axis.
  Pass(2.0);
  EXPECT_EQ(drawer->slide(), nullptr);
  EXPECT_EQ(Origin(*drawer), std::make_pair(0.0f, 78.0f));
}

TEST_F(MovableDrawer, ANewTargetKeepsTheSlideWhereItHasGotAndAnImmediateMoveCancelsIt) {
  auto drawer = Make();
  drawer->move(0.0f, 50.0f, false, false);
  Frame(1.0 / 60.0);
  const double reached = drawer->slide()->x;
  // Replaces the target and the vanish flag of the running slide but not its position, so the
  // picture does not jump back to where it began.
  drawer->move(-100.0f, 50.0f, false, true);
  EXPECT_EQ(drawer->slide()->x, reached);
  EXPECT_EQ(drawer->slide()->target_x, -100.0);
  EXPECT_TRUE(drawer->slide()->vanish);
  // Drops the slide together with the vanish it carried.
  drawer->move(5.0f, 6.0f, true, false);
  EXPECT_EQ(drawer->slide(), nullptr);
  EXPECT_EQ(Origin(*drawer), std::make_pair(5.0f, 6.0f));
  std::weak_ptr<dp_drawer_t> watch = drawer;
  // From here only the core holds the drawer, so the weak pointer shows whether it was removed.
  drawer.reset();
  Pass(1.0);
  EXPECT_FALSE(watch.expired()) << "the cancelled slide no longer removes it";
}

}  // namespace
