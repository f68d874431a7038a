// A hug: the hop onto the partner, following it, the release hop home, and its ends.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "interface/actor/actor.h"
#include "interface/actor/puppet_pose.h"
#include "interface/hug/hug.h"
#include "puppet/puppet.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "tests/interface/actor/actor_fixture.h"

namespace {

using namespace actor_test;
using velkor::Interface::hug_t;
namespace puppet_pose = velkor::Interface::puppet_pose;

// A hug carries one actor's figure to a point in front of its partner, holds it there while the
// partner moves, and brings it home on release. Place writes the actor records and then builds
// both actors from them, so changed records need another Place. Frame advances the hug, which goes
// from approaching to attached, then releasing and finished, and removes itself in the advance
// after that. The tests read the figure's drawn position, which differs from the actor's own
// position while the hug holds it.
constexpr float kPi = 3.14159265f;

class HugTest : public ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    auto partner = SpriteRecord(kRace);
    partner.hug[0] = 1.0f;  // distance factor
    partner.hug[1] = 0.5f;  // height factor
    // NaN marks the double-scale distance and height as unset, so they are derived from the two
    // plain factors above.
    partner.hug[2] = kNaN;
    partner.hug[3] = kNaN;
    partner.hug[4] = 10.0f;  // degrees of tilt
    auto hugger = SpriteRecord(kOtherRace, 9);
    // A lift other than zero, so that the tests can tell the held figure, which has none, from the
    // restored one.
    hugger.base_lift = 0.25f;
    records_ = {partner, hugger};
    Place();
  }
  // The actors go before their table does.
  void Place() {
    // Both the fixture's pointers and the view's entries have to go, or the old actors would
    // outlive the records that Write replaces.
    partner_.reset();
    hugger_.reset();
    view_->erase_actor(5);
    view_->erase_actor(6);
    Write(records_);
    partner_ = Add(5, 3, 2);  // world (-5, 0, 0)
    hugger_ = view_->add_actor(Init(6, kOtherRace, 1, 2));  // world (-15, 0, 0)
    ASSERT_TRUE(partner_ && partner_->puppet && hugger_ && hugger_->puppet);
    puppet_pose::set_yaw(partner_->puppet.get(), 0.0f);  // facing +z
  }

  void Frame(double seconds) {
    velkor::inputter::state_t state;
    state.dt = seconds;
    state.elapsed = seconds;
    state.running = true;
    // The advancers run before the pre-render pass, so that pass sees the state this frame has
    // produced.
    core_->advancers->advance_all(state);
    host_->renders->pre_render_all(velkor::render::current_view.capture);
  }
  // The actor refers to its hug weakly, so this is null once the hug has removed itself. Holding
  // the result keeps the hug alive.
  std::shared_ptr<hug_t> Hug() const { return hugger_->hug.lock(); }
  // A reference to the live position: copy it to compare across frames.
  const D3DXVECTOR3& Figure() const { return hugger_->puppet->get()->position; }
  void ExpectFigureAt(const D3DXVECTOR3& point, const char* when) const {
    EXPECT_NEAR(Figure().x, point.x, 1e-4f) << when;
    EXPECT_NEAR(Figure().y, point.y, 1e-4f) << when;
    EXPECT_NEAR(Figure().z, point.z, 1e-4f) << when;
  }

  std::vector<actorinf_t> records_;
  std::shared_ptr<actor_t> partner_;
  std::shared_ptr<actor_t> hugger_;
};

TEST_F(HugTest, AtOnceAttachesInTheFirstFrameWithoutAHop) {
  hugger_->hug_at_once(*partner_);
  ASSERT_TRUE(Hug());
  EXPECT_TRUE(hugger_->is_hugged());
  EXPECT_FALSE(partner_->is_hugged());
  // A frame of no length is enough, since this hug has no hop to spend time on.
  Frame(0.0);
  EXPECT_EQ(Hug()->state, hug_t::attached);
  // In front of the partner (facing 0: +z) by the distance factor, raised by the height factor.
  ExpectFigureAt(D3DXVECTOR3(-5.0f, 2.5f, 5.0f), "attached");
  // The partner looks along yaw 0, so the hugger is turned by half a circle to look back at it.
  EXPECT_FLOAT_EQ(puppet_pose::yaw(hugger_->puppet.get()), -kPi);
  // The record gives the tilt in degrees; the factor is pi / 180, and the hugger leans by the
  // negative angle.
  EXPECT_FLOAT_EQ(puppet_pose::lean(hugger_->puppet.get()), -10.0f * 0.017453292f);
  EXPECT_EQ(hugger_->puppet->get()->base_display_scale, 0.0f) << "no lift while held";
}

TEST_F(HugTest, ApproachHopsThreeAboveTheLineHalfWayAndAttachesAfterPointThreeSeconds) {
  hugger_->start_hug(*partner_, false);
  // Half of the 0.3 s hop. The line from (-15, 0, 0) to (-5, 2.5, 5) has its middle at (-10, 1.25,
  // 2.5), the hop adds its full 3 there, and the lean has covered half its way.
  Frame(0.15);
  EXPECT_EQ(Hug()->state, hug_t::approaching);
  ExpectFigureAt(D3DXVECTOR3(-10.0f, 1.25f + 3.0f, 2.5f), "half way");
  EXPECT_FLOAT_EQ(puppet_pose::lean(hugger_->puppet.get()), -10.0f * 0.017453292f * 0.5f);
  Frame(0.15);
  EXPECT_EQ(Hug()->state, hug_t::attached);
  ExpectFigureAt(D3DXVECTOR3(-5.0f, 2.5f, 5.0f), "arrived");
}

TEST_F(HugTest, PartnerScaleStretchesDistanceAndHeightFactors) {
  struct scale_case_t {
    float ratio;
    float double_distance;
    float double_height;
    float distance;  // expected factors
    float height;
  };
  // With ratio 1 the sevens are set but have no effect. Ratio 1.5 lies half way between the plain
  // and the double-scale values: distance (1 + 3) / 2 = 2 and height (0.5 + 1.5) / 2 = 1, which
  // puts the figure at z 10 and y 5.
  const scale_case_t cases[] = {
      {1.0f, 7.0f, 7.0f, 1.0f, 0.5f},                       // ratio 1: plain values
      {2.0f, kNaN, kNaN, std::sqrt(2.0f), 1.0f},            // unset: x sqrt(2) and x 2
      {2.0f, 3.0f, 1.5f, 3.0f, 1.5f},                       // set: the double-scale values
      {1.5f, 3.0f, 1.5f, 2.0f, 1.0f},                       // between: on the line
  };
  for (const scale_case_t& c : cases) {
    records_[0].hug[2] = c.double_distance;
    records_[0].hug[3] = c.double_height;
    // Rebuilds both actors from the changed record. The scale has to be set afterwards, because
    // the partner's puppet is a new one.
    Place();
    puppet_pose::set_scale_pair(partner_->puppet.get(), c.ratio);
    hugger_->hug_at_once(*partner_);
    Frame(0.0);
    ExpectFigureAt(D3DXVECTOR3(-5.0f, c.height * 5.0f, c.distance * 5.0f), "scaled");
  }
}

TEST_F(HugTest, HuggerTurnsToFaceThePartner) {
  // The half turn is subtracted from a positive yaw and added to a negative one, which keeps the
  // result within pi of zero: 0.5 gives about -2.64 and -0.5 about 2.64.
  const float facings[][2] = {{0.5f, 0.5f - kPi}, {-0.5f, -0.5f + kPi}};
  for (const auto& facing : facings) {
    puppet_pose::set_yaw(partner_->puppet.get(), facing[0]);
    hugger_->hug_at_once(*partner_);
    Frame(0.0);
    EXPECT_FLOAT_EQ(puppet_pose::yaw(hugger_->puppet.get()), facing[1]) << facing[0];
    // Distance factor 1 times 5 world units. For yaw 0.5 the figure stands at about x -2.60, z
    // 4.39.
    const float reach = 5.0f;
    EXPECT_NEAR(Figure().x, -5.0f + reach * std::sin(facing[0]), 1e-4f) << facing[0];
    EXPECT_NEAR(Figure().z, reach * std::cos(facing[0]), 1e-4f) << facing[0];
  }
}

TEST_F(HugTest, HeldFigureFollowsThePartnerNotItsOwnPosition) {
  hugger_->hug_at_once(*partner_);
  Frame(0.0);
  ASSERT_EQ(hugger_->anchors.size(), 1u);
  // Changes the actor's own position while the figure stays with the partner.
  hugger_->set_position(D3DXVECTOR3(-20.0f, 0.0f, 0.0f));
  EXPECT_EQ(hugger_->position().x, -20.0f);
  ExpectFigureAt(D3DXVECTOR3(-5.0f, 2.5f, 5.0f), "own move ignored");
  // The figure catches up in the next frame: z 10 plus the reach of 5 gives 15, and the anchor
  // carries the same point.
  partner_->set_position(D3DXVECTOR3(0.0f, 0.0f, 10.0f));
  Frame(0.1);
  ExpectFigureAt(D3DXVECTOR3(0.0f, 2.5f, 15.0f), "partner moved");
  const std::shared_ptr<D3DXVECTOR3> anchor = hugger_->anchors.front().lock();
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->z, 15.0f);
}

TEST_F(HugTest, ReleaseHopsHomeThenRestoresTheFigureAndEnds) {
  hugger_->hug_at_once(*partner_);
  Frame(0.0);
  // Set while the figure is held with another yaw, so the check at the end shows that the actor's
  // own facing is put back.
  hugger_->facing = 1.0f;
  hugger_->lean = 0.0f;
  Hug()->finish(false);
  EXPECT_EQ(Hug()->state, hug_t::releasing);
  EXPECT_EQ(Hug()->hug_motion, nullptr);
  // The way home passes the same middle point as the approach, again raised by 3.
  Frame(0.15);
  ExpectFigureAt(D3DXVECTOR3(-10.0f, 1.25f + 3.0f, 2.5f), "release half way");
  Hug()->finish(false);
  EXPECT_EQ(Hug()->state, hug_t::releasing) << "a second release changes nothing";
  Frame(0.15);
  ExpectFigureAt(D3DXVECTOR3(-15.0f, 0.0f, 0.0f), "home");
  // Finished but still present: the hug goes in the next advance, so the check for its removal
  // needs one more frame. The anchor has expired by now, though its entry is still in the list.
  ASSERT_TRUE(Hug());
  EXPECT_EQ(Hug()->state, hug_t::finished);
  EXPECT_TRUE(hugger_->anchors.front().expired());
  Frame(0.0);
  EXPECT_FALSE(Hug()) << "the finished hug removes itself";
  EXPECT_FALSE(hugger_->is_hugged());
  EXPECT_FLOAT_EQ(puppet_pose::yaw(hugger_->puppet.get()), 1.0f);
  EXPECT_EQ(hugger_->puppet->get()->base_display_scale, 0.25f);
  EXPECT_EQ(hugger_->puppet->get()->ground, 0.01f);
}

TEST_F(HugTest, ImmediateFinishEndsEvenAReleaseWhereTheFigureStands) {
  hugger_->hug_at_once(*partner_);
  Frame(0.0);
  Hug()->finish(false);
  Frame(0.1);
  // A copy, since Figure() would follow any later movement and the comparison would prove nothing.
  const D3DXVECTOR3 stopped = Figure();
  Hug()->finish(true);
  EXPECT_FALSE(Hug());
  EXPECT_FALSE(hugger_->is_hugged());
  Frame(0.1);
  ExpectFigureAt(stopped, "left where it stood");
}

TEST_F(HugTest, SamePartnerKeepsTheHugAnotherEndsItAtOnce) {
  hugger_->start_hug(*partner_, false);
  // Held strongly so that its state can still be read after the hugger has let it go.
  const std::shared_ptr<hug_t> first = Hug();
  hugger_->start_hug(*partner_, true);
  EXPECT_EQ(Hug(), first);
  const std::shared_ptr<actor_t> other = Add(7, 5, 2);
  // Another partner gives the first hug no release hop: it is finished as soon as this call
  // returns.
  hugger_->start_hug(*other, false);
  EXPECT_NE(Hug(), first);
  EXPECT_EQ(first->state, hug_t::finished);
}

TEST_F(HugTest, PartnerThatGoesLeavesTheHuggerWhereThePartnerWas) {
  hugger_->hug_at_once(*partner_);
  Frame(0.0);
  // No frame runs between this move and the partner's removal, so the hug has not taken the new
  // position and keeps the pose from before it.
  partner_->set_position(D3DXVECTOR3(0.0f, 0.0f, 10.0f));
  partner_.reset();
  view_->erase_actor(5);
  Frame(0.1);
  ExpectFigureAt(D3DXVECTOR3(-5.0f, 2.5f, 5.0f), "the last pose taken");
  EXPECT_TRUE(hugger_->is_hugged());
}

TEST_F(HugTest, ActorsWithoutFigureOrRecordHugWithoutHarm) {
  velkor::Interface::actor_creation_t creation;
  creation.view = view_.get();
  // Made directly instead of through the view, with no record for its race, which leaves it
  // without a puppet. Its hug exists but has no motion and adds no anchor.
  const auto bare = velkor::pre_shared::make<actor_t>(*Init(8, 0x21000199, 5, 2), creation);
  ASSERT_EQ(bare->puppet, nullptr) << "no record, no figure";
  bare->hug_at_once(*partner_);
  ASSERT_TRUE(bare->hug.lock());
  EXPECT_EQ(bare->hug.lock()->hug_motion, nullptr);
  EXPECT_TRUE(bare->anchors.empty());
  // A partner without a figure offers no distance or height, so the hugger lands exactly on its
  // display point.
  hugger_->hug_at_once(*bare);
  Frame(0.0);
  EXPECT_EQ(Hug()->state, hug_t::attached);
  ExpectFigureAt(bare->display_point(), "on the bare partner's point");
  bare->hug.lock()->finish(false);
  Frame(0.5);
  Frame(0.0);
  EXPECT_FALSE(bare->hug.lock());
}

TEST_F(HugTest, HuggerThatGoesEndsItsHug) {
  hugger_->hug_at_once(*partner_);
  Frame(0.0);
  // Weak, so that the test does not itself keep the hug alive.
  const std::weak_ptr<hug_t> hug = Hug();
  hugger_.reset();
  view_->erase_actor(6);
  ASSERT_FALSE(hug.expired()) << "the hug leaves in its next advance";
  Frame(0.1);
  EXPECT_TRUE(hug.expired());
}

}  // namespace
