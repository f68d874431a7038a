// The end of a battle's set-up as the top node installs it, and the next double above a value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/controller_hooks.h"
#include "battle/core/system.h"
#include "battle/main/turn_logic.h"
#include "tests/battle/main/main_fixture.h"
#include "vlib/math/next_up.h"
#include "tests/support/idle_turn_logic.h"

namespace {

namespace act = velkor::battle::act;

// An order whose only content is its kind: the play log shows "sight" when it runs, and the empty
// serial list ties it to no unit.
class sight_t : public act::order_t {
 public:
  std::string kind() const override { return "sight"; }
  std::vector<std::int32_t> serials() const override { return {}; }
};

class FinishInitializeTest : public battle_test::MainNodeTest {};

TEST_F(FinishInitializeTest, TheSetUpEndSetsUpTheCameraAndSightOnceWithAPlayer) {
  velkor::battle::turn_logic_t logic;
  int sights = 0;
  logic.update_sight = [&sights](velkor::battle::system_t&, velkor::battle::unit::unit_t&) {
    ++sights;
    return act::orders_t{std::make_shared<sight_t>()};
  };
  velkor::battle::install_turn_logic(test_support::with_idle_turns(std::move(logic)));
  AddPlayer({2, 1});
  Drain();
  // Adding the player may leave entries of its own, so the log is emptied to show only what the
  // end of set-up plays.
  View().play_log.clear();
  const std::int64_t serial = act::event_serial();
  velkor::battle::end_setup(*system_);
  EXPECT_EQ(Played(), (std::vector<std::string>{"camera_setup", "sight"}));
  EXPECT_EQ(act::event_serial(), serial + 1);
  EXPECT_TRUE(system_->setup_ended);
  // The second call must find the set-up already ended: the counter stays at 1 and no further
  // sight order is made.
  velkor::battle::end_setup(*system_);
  EXPECT_EQ(sights, 1) << "the set-up hold went already";
}

TEST_F(FinishInitializeTest, WithoutAPlayerOnlyTheSetUpEnds) {
  velkor::battle::end_setup(*system_);
  EXPECT_TRUE(View().play_log.empty());
  EXPECT_TRUE(system_->setup_ended);
}

TEST(NextUpTest, TheNextDoubleAbove) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(velkor::next_up(1.0), 1.0 + std::numeric_limits<double>::epsilon());
  EXPECT_EQ(velkor::next_up(0.0), std::numeric_limits<double>::denorm_min());
  // Both zeros must step to the smallest positive subnormal. Adding one to the bits of -0.0 would
  // give the smallest negative one instead.
  EXPECT_EQ(velkor::next_up(-0.0), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(velkor::next_up(-inf), -std::numeric_limits<double>::max());
  EXPECT_EQ(velkor::next_up(inf), inf);
  EXPECT_TRUE(std::isnan(velkor::next_up(std::nan(""))));
  // Just below 1.0 in size the doubles lie about 1.1e-16 apart, so one step from -1.0 stays well
  // inside the 1e-15 bound, while the next check proves that it moved at all.
  EXPECT_LT(velkor::next_up(-1.0), -1.0 + 1e-15) << "a negative value moves toward zero";
  EXPECT_GT(velkor::next_up(-1.0), -1.0);
}

}  // namespace
