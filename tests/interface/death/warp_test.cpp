// The warp: the figure jumps to its destination at a lift by the landing direction, a copy left
// behind shrinks away while the figure grows back, one executor serves the record while it lives,
// and its end jumps the figure back; a hidden unit shows while it is away.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "interface/actor/puppet_pose.h"
#include "interface/death/warp.h"
#include "interface/death/warp_scale.h"
#include "interface/fade/show_hide.h"
#include "tests/interface/fade/fade_fixture.h"

namespace {

using velkor::Interface::scale_down_t;
using velkor::Interface::actor_t;
using velkor::Interface::actorinf_t;
using velkor::Interface::scale_up_t;
using velkor::Interface::warp_path_t;
using velkor::Interface::warp_t;
namespace puppet_pose = velkor::Interface::puppet_pose;

constexpr std::int32_t kUnit = 0x20000001;
constexpr float kBaseLift = 1.0f;

class WarpTest : public fade_test::FadeFixture {
 protected:
  // The sprite record is written before the actor is added, so the actor is built from the one
  // with the 1.0 base lift. The base SetUp has to run first, since writing and adding use what it
  // prepares.
  void SetUp() override {
    FadeFixture::SetUp();
    actorinf_t record = actor_test::SpriteRecord(actor_test::kRace);
    record.base_lift = kBaseLift;
    Write({record});
    actor_ = Add(kUnit, 3, 2);
  }

  // A warp from cell (3, 2) facing 0 to `to` facing `direction`, jumping back at its end.
  static std::shared_ptr<warp_t> Record(velkor::battle::grid_point_t to, std::int32_t direction) {
    // The path starts at cell (3, 2), the one SetUp puts the actor on, so the jump back at the end
    // brings the actor to where it stood.
    auto path = std::make_shared<warp_path_t>();
    path->from = {{3, 2}, 0};
    path->to = {to, direction};
    auto record = std::make_shared<warp_t>();
    record->unit = static_cast<gameid::UNIT_ID>(kUnit);
    record->warping = path;
    record->return_back = true;
    return record;
  }
  // The copies still shrinking.
  std::vector<scale_down_t*> Copies() const {
    // The pointers are borrowed from the core's node list and hold good only while the copies stay
    // in it, so ask again after a frame. The list's order is kept, which lets a test take index 1
    // as the later copy.
    std::vector<scale_down_t*> copies;
    for (const auto& node : core_->owned->nodes) {
      if (auto* copy = dynamic_cast<scale_down_t*>(node.get())) copies.push_back(copy);
    }
    return copies;
  }
  float Lift() const { return actor_->puppet->get()->base_display_scale; }
  float Scale() const { return puppet_pose::scale_pair(actor_->puppet.get())[0]; }
  // One factor of 0 is enough to hide the figure, and a figure without live factors gives 1.0,
  // fully visible.
  static double Opacity(const velkor::puppet::puppet_t& figure) {
    double product = 1.0;
    for (const auto& factor : velkor::puppet::snapshot_live(figure.get()->alpha_factors.get())) product *= *factor;
    return product;
  }

  std::shared_ptr<actor_t> actor_;
};

TEST_F(WarpTest, TheLiftDependsOnTheLandingDirectionAndTheJumpBackRestoresTheBase) {
  // Direction 4 gives 1.0 + 0.5 = 1.5 and the others 1.0 + 2.0 = 3.0, including 9, which is none
  // of the eight directions.
  const struct {
    std::int32_t direction;
    float lift;
  } cases[] = {{4, kBaseLift + 0.5f}, {2, kBaseLift + 2.0f}, {0, kBaseLift + 2.0f}, {9, kBaseLift + 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    const std::shared_ptr<warp_t> record = Record({6, 4}, c.direction);
    std::shared_ptr<warp_t::executor_t> executor = record->execute(*actor_);
    ASSERT_NE(executor, nullptr);
    EXPECT_EQ(Lift(), c.lift);
    const auto to = velkor::battle::grid_point_to_world({6, 4});
    EXPECT_EQ(actor_->position(), D3DXVECTOR3(to.x, 0.0f, to.z));

    // The record keeps just a weak link to its executor, so dropping this pointer ends the warp
    // and return_back sends the figure home. The next case depends on that: it starts again from
    // cell (3, 2) at the base lift.
    executor.reset();
    EXPECT_EQ(Lift(), kBaseLift);
    const auto from = velkor::battle::grid_point_to_world({3, 2});
    EXPECT_EQ(actor_->position(), D3DXVECTOR3(from.x, 0.0f, from.z));
  }
}

TEST_F(WarpTest, TheFigureFacesTheLandingDirection) {
  const std::shared_ptr<warp_t> record = Record({6, 4}, 2);
  const auto executor = record->execute(*actor_);
  EXPECT_FLOAT_EQ(actor_->facing, std::numbers::pi_v<float> / 2.0f);
  EXPECT_FLOAT_EQ(puppet_pose::yaw(actor_->puppet.get()), actor_->facing + actor_->facing_base);

  const auto nowhere = Record({6, 4}, 9);
  record->executor.reset();
  const auto other = nowhere->execute(*actor_);
  EXPECT_TRUE(std::isnan(actor_->facing)) << "a direction off the eight has no facing";
}

TEST_F(WarpTest, TheCopyShrinksAndTheFigureGrowsOverAFifthOfASecond) {
  const auto executor = Record({6, 4}, 2)->execute(*actor_);
  ASSERT_EQ(Copies().size(), 1u);
  velkor::puppet::puppet_t* copy = Copies()[0]->copy.get();
  EXPECT_EQ(Scale(), 0.0f) << "the figure starts from nothing";

  // After 0.05 of the 0.2 seconds a quarter of the run is done: the copy is at 1 - 0.25 = 0.75 and
  // the figure at 0.25.
  Frame(0.05);
  EXPECT_FLOAT_EQ(puppet_pose::scale_pair(copy)[1], 0.75f);
  EXPECT_FLOAT_EQ(Scale(), 0.25f);
  Frame(0.1, false);
  EXPECT_FLOAT_EQ(Scale(), 0.25f) << "stopped time does not scale";
  Frame(0.1);
  EXPECT_FLOAT_EQ(Scale(), 0.75f);
  Frame(0.05);
  EXPECT_TRUE(Copies().empty());
  EXPECT_EQ(Scale(), 1.0f);
  // The entries are weak, so a finished growth may leave an expired one behind or none; either way
  // nothing scales the figure any more.
  EXPECT_TRUE(actor_->scale_factors.empty() || actor_->scale_factors.front().expired());
}

TEST_F(WarpTest, AJumpDuringTheGrowthStartsItsCopyFromThePartlyGrownSize) {
  const auto executor = Record({6, 4}, 2)->execute(*actor_);
  // A tenth of a second is half the growth, so the second copy starts from 0.5. The first copy is
  // also only half way and still listed, hence two copies.
  Frame(0.1);
  executor->jump(*actor_, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0, 0.0f);
  const std::vector<scale_down_t*> copies = Copies();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_FLOAT_EQ(copies[1]->from, 0.5f);
  EXPECT_EQ(Scale(), 0.0f);
}

TEST_F(WarpTest, OneExecutorServesTheRecordWhileItLives) {
  const std::shared_ptr<warp_t> record = Record({6, 4}, 2);
  const auto first = record->execute(*actor_);
  const auto second = record->execute(*actor_);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Copies().size(), 1u) << "no second jump";

  std::shared_ptr<actor_t> other = Add(0x20000002, 1, 1);
  EXPECT_EQ(record->execute(*other), nullptr) << "another unit's actor";
}

TEST_F(WarpTest, TheWarpCommandKeepsTheExecutorUntilTheWatchGoes) {
  const std::shared_ptr<warp_t> record = Record({6, 4}, 2);
  auto watch = std::make_shared<int>(0);
  velkor::Interface::run_warp(*actor_, *record, watch);
  velkor::Interface::run_warp(*actor_, *record, watch);
  Frame(0.1);
  Frame(0.1);
  const auto to = velkor::battle::grid_point_to_world({6, 4});
  EXPECT_EQ(actor_->position().x, to.x);
  // The test holds no executor itself, so a live one here proves that run_warp has it kept while
  // the watch exists.
  EXPECT_FALSE(record->executor.expired());

  watch.reset();
  Frame(0.1);
  Frame(0.1);
  EXPECT_TRUE(record->executor.expired());
  const auto from = velkor::battle::grid_point_to_world({3, 2});
  EXPECT_EQ(actor_->position().x, from.x);
}

TEST_F(WarpTest, AHiddenUnitShowsWhileAwayAndItsCopyStaysUnseen) {
  auto hider = std::make_shared<int>(0);
  velkor::Interface::push_hide(*actor_, {hider, true, true, 0, 0.0});
  ASSERT_TRUE(velkor::Interface::is_hidden(*view_, kUnit));
  ASSERT_EQ(FigureOpacity(*actor_), 0.0);

  auto executor = Record({6, 4}, 2)->execute(*actor_);
  ASSERT_EQ(Copies().size(), 1u);
  EXPECT_EQ(Opacity(*Copies()[0]->copy), 0.0) << "the copy left behind stays unseen";
  EXPECT_EQ(FigureOpacity(*actor_), 1.0) << "the unit shows at once";
  Frame(0.3);

  executor.reset();
  Frame(0.01);
  EXPECT_EQ(FigureOpacity(*actor_), 0.0) << "hidden again once the warp ends";
}

TEST_F(WarpTest, AnExecutorWhoseActorIsGoneDoesNotJumpBack) {
  auto executor = Record({6, 4}, 2)->execute(*actor_);
  // The view and the fixture each hold the actor, so both references have to go before the
  // executor can find it gone.
  view_->erase_actor(kUnit);
  actor_.reset();
  // 0.3 seconds outlasts the 0.2 of the shrinking, so the first copy is out of the way and a jump
  // back would show as a new one.
  Frame(0.3);
  const std::size_t copies = Copies().size();
  executor.reset();
  EXPECT_EQ(Copies().size(), copies);
}

}  // namespace
