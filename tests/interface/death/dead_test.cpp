// A unit's death: the figure's opacity falls by 2 per second of running game time and the actor
// is erased in the frame that takes it to 0 or below; at once, the figure is invisible from the
// start and the actor goes at the first advance.
#include <limits>
#include <memory>
#include <vector>

#include "interface/death/dead.h"
#include "tests/interface/fade/fade_fixture.h"

namespace {

using velkor::Interface::dead_t;
using velkor::Interface::actor_t;

constexpr std::int32_t kUnit = 0x20000001;

class DeathTest : public fade_test::FadeFixture {
 protected:
  std::shared_ptr<velkor::driver::node_t> Die(bool at_once) {
    return view_->second->push(std::make_shared<dead_t>(view_.get(), kUnit, at_once));
  }
};

TEST_F(DeathTest, TheFadeErasesTheActorInTheFrameThatReachesZero) {
  const struct {
    double frame;
    int frames_before_erasure;
  } cases[] = {
      {0.125, 3},  // 0.75, 0.5, 0.25, then 0.0
      {0.25, 1},   // 0.5, then 0.0
      // Plain IEEE steps of 0.2 leave 5.55e-17 after the fifth frame: the sixth erases.
      {0.1, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    std::shared_ptr<actor_t> actor = Add(kUnit);
    const auto death = Die(false);
    double expected = 1.0;
    for (int i = 0; i < c.frames_before_erasure; ++i) {
      Frame(c.frame);
      expected -= 2.0 * c.frame;
      ASSERT_NE(view_->find_actor(kUnit), nullptr) << "frame " << i + 1;
      EXPECT_DOUBLE_EQ(FigureOpacity(*actor), expected);
    }
    EXPECT_FALSE(death->finished);
    Frame(c.frame);
    EXPECT_EQ(view_->find_actor(kUnit), nullptr);
    EXPECT_TRUE(death->finished);
    EXPECT_LE(FigureOpacity(*actor), 0.0) << "a figure still held stays invisible";
  }
}

TEST_F(DeathTest, AtOnceTheFigureIsInvisibleFromTheStartAndGoesAtTheFirstAdvance) {
  std::shared_ptr<actor_t> actor = Add(kUnit);
  const auto death = Die(true);
  EXPECT_EQ(FigureOpacity(*actor), std::numeric_limits<double>::min());
  Frame(0.1, false);
  EXPECT_NE(view_->find_actor(kUnit), nullptr) << "stopped time does not fade";
  Frame(0.001);
  EXPECT_EQ(view_->find_actor(kUnit), nullptr);
  EXPECT_TRUE(death->finished);
}

TEST_F(DeathTest, TheCoreKeepsTheFactorSoAFigureHeldElsewhereStaysInvisible) {
  std::shared_ptr<actor_t> actor = Add(kUnit);
  const std::shared_ptr<velkor::puppet::puppet_t> figure = actor->puppet;
  Die(true);
  Frame(0.1);
  actor.reset();
  const auto live = velkor::puppet::snapshot_live(figure->get()->alpha_factors.get());
  EXPECT_FALSE(live.empty());
  double product = 1.0;
  for (const auto& factor : live) product *= *factor;
  EXPECT_LE(product, 0.0);
}

TEST_F(DeathTest, AUnitWithoutActorFinishesAtOnce) { EXPECT_TRUE(Die(false)->finished); }

}  // namespace
