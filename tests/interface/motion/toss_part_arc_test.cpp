// The toss part played through the view: the user's height follows 4 x height x u x (1 - u), with
// u the share of the arc played so far.
#include <gtest/gtest.h>

#include "battle/act/action.h"
#include "battle/act/motion/motion.h"
#include "battle/act/motion/movement_parts.h"
#include "battle/act/runner.h"
#include "battle/act/timing.h"
#include "tests/interface/motion/motion_fixture.h"
#include "vlib/tree/value_cursor.h"

namespace {

namespace act = velkor::battle::act;

// Drives the whole core's advancers instead of the motion itself, so the height read back has
// passed through the same frame loop that the view uses.
class TossPartArc : public motion_test::MotionFixture {
 protected:
  float HeightAfter(double seconds) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = seconds;
    state.running = true;
    core_->advancers->advance_all(state);
    return actor_->position().y;
  }
};

// The first case plays a whole arc: at height 2 the four frames expect 1.5, 2, 1.5 and 0. The
// second stops at u = 0.5, so it only climbs, through 1.75, 3 and 3.75 to its peak of 4.
TEST_F(TossPartArc, TheUsersHeightFollowsTheArcOfItsShare) {
  struct Case {
    float height;
    double time, share;
  } cases[] = {{2.0f, 1.0, 1.0}, {4.0f, 0.5, 0.5}};
  for (const auto& c : cases) {
    velkor::value_cursor_t items(nullptr);
    act::toss_t part(items);
    part.height = c.height;
    part.time = c.time;
    part.share = c.share;
    act::action_t action;
    action.user.serial = motion_test::kUnit;
    act::runner_t runner(facade_.get());
    const auto start = facade_->wait_time(facade_->second_driver(), 0.0);
    part.emit({start, start}, runner, action, 0.0, act::timing_t{}, act::motion_t{}, false);
    // A frame of zero seconds runs the advancers once before any time counts, so the four steps
    // below add up to exactly c.time.
    HeightAfter(0.0);
    const double step = c.time / 4.0;
    for (int frame = 1; frame <= 4; ++frame) {
      const double u = c.share * frame / 4.0;
      EXPECT_NEAR(HeightAfter(step), 4.0 * c.height * u * (1.0 - u), 1e-4) << c.height << " frame " << frame;
    }
  }
}

}  // namespace
