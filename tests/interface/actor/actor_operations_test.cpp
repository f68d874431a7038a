// What commands do to a live actor: moving it (and fading it high above the floor), scaling it,
// its idle motions, colour inversions and pose freezes, its rebuild for another race, and the
// sizes it reports.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "interface/actor/actor.h"
#include "interface/actor/actor_queries.h"
#include "interface/actor/actor_take_along.h"
#include "puppet/holder/holder.h"
#include "puppet/motion/passive.h"
#include "puppet/puppet.h"
#include "tests/interface/actor/actor_fixture.h"

namespace {

using namespace actor_test;

class ActorOperations : public ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    // The sized record is for the rebuild tests. The actor itself is made from kRace, which gives
    // neither width nor height.
    auto sized = SpriteRecord(kOtherRace, 9);
    sized.width_cells = 2.0f;
    sized.height = 3.0f;
    Write({SpriteRecord(kRace), sized});
    actor_ = Add(5);
    // A fatal failure in SetUp keeps the test body from running, so the tests may use actor_ and
    // its puppet unchecked.
    ASSERT_NE(actor_, nullptr);
    ASSERT_NE(actor_->puppet, nullptr);
  }
  // Goes through the actor's current puppet on each call, so after a rebuild it reads the new
  // figure.
  const velkor::puppet::implement_t& figure() const { return *actor_->puppet->get(); }

  std::shared_ptr<actor_t> actor_;
};

TEST_F(ActorOperations, MovingSetsThePointsAndTheMovedFlagOnlyOnAChange) {
  actor_->move_watch = std::make_shared<velkor::Interface::move_watch_t>();
  const D3DXVECTOR3 start = actor_->position();
  actor_->set_position(start);
  EXPECT_FALSE(actor_->move_watch->moved) << "the same point is no move";

  // Setting the offset moves nothing by itself; the next set_position applies it. With z raised by
  // 5 and an offset of -1, display point and figure end at start.z + 4, while position() stays
  // free of the offset.
  actor_->offset = D3DXVECTOR3(1.0f, 0.0f, -1.0f);
  actor_->set_position(D3DXVECTOR3(start.x, start.y, start.z + 5.0f));
  EXPECT_TRUE(actor_->move_watch->moved);
  EXPECT_EQ(actor_->position().z, start.z + 5.0f);
  EXPECT_EQ(actor_->display_point().x, start.x + 1.0f);
  EXPECT_EQ(actor_->display_point().z, start.z + 4.0f);
  EXPECT_EQ(figure().position.z, start.z + 4.0f);

  actor_->move_watch->moved = false;
  // One NaN coordinate is enough to refuse the whole move: y and z are valid here but are not
  // taken over either.
  actor_->set_position(D3DXVECTOR3(kNaN, 0.0f, 0.0f));
  EXPECT_FALSE(actor_->move_watch->moved) << "a point without coordinate moves nothing";
  EXPECT_EQ(figure().position.z, start.z + 4.0f);
  EXPECT_FALSE(std::isnan(actor_->position().x));
}

TEST_F(ActorOperations, AboveHeightTenTheActorFadesOutUntilHeightThirty) {
  struct Step {
    float height;
    bool factor;
    double value;
  };
  // Between 10 and 30 the opacity is 1 - (height - 10) / 20, so 25 gives 0.25; above 30 it stays
  // at 0. The steps are ordered: after 45 the drop to 5 must remove the factor, and 15 must make
  // one again.
  const Step steps[] = {{10.0f, false, 0.0}, {20.0f, true, 0.5}, {25.0f, true, 0.25}, {30.0f, true, 0.0},
                        {45.0f, true, 0.0},  {5.0f, false, 0.0},  {15.0f, true, 0.75}, {0.0f, false, 0.0}};
  for (const Step& step : steps) {
    actor_->set_position(D3DXVECTOR3(0.0f, step.height, 0.0f));
    ASSERT_EQ(actor_->height_opacity != nullptr, step.factor) << step.height;
    if (step.factor) {
      EXPECT_EQ(*actor_->height_opacity, step.value) << step.height;
    }
  }
}

TEST_F(ActorOperations, TheScaleIsTheTargetTimesEveryLiveFactor) {
  actor_->target_scale = 1.5f;
  actor_->update_scale();
  EXPECT_EQ(figure().horizontal_factor, 1.5f);
  EXPECT_EQ(figure().vertical_factor, 1.5f);

  // The caller owns the factor and the actor's list refers to it weakly, so the returned pointer
  // must be kept. With both factors the scale is 1.5 * 0.5 * 2 = 1.5 again.
  auto half = actor_->add_scale_factor(0.5f);
  auto twice = actor_->add_scale_factor(2.0f);
  EXPECT_EQ(figure().horizontal_factor, 1.5f);
  auto one = actor_->add_scale_factor(1.0f);
  EXPECT_EQ(actor_->scale_factors.size(), 3u);
  *twice = 4.0f;
  // A recomputation would have given 1.5 * 0.5 * 4 * 1 = 3. The new value of `twice` waits for the
  // next update_scale.
  EXPECT_EQ(figure().horizontal_factor, 1.5f) << "a factor of 1.0 recomputes nothing";
  half.reset();
  actor_->update_scale();
  // With the half gone this is 1.5 * 4 * 1 = 6.
  EXPECT_EQ(figure().vertical_factor, 6.0f);
  EXPECT_EQ(actor_->scale_factors.size(), 2u) << "the expired factor left the list";
  EXPECT_EQ(actor_->size()[0], 6.0f);
}

TEST_F(ActorOperations, PassiveMotionsPlayByKindUntilTurnedOff) {
  actor_->motions.push_back(std::make_shared<int>(1));
  actor_->passive(9, true, false);
  EXPECT_TRUE(actor_->motions.empty()) << "a passive motion ends the momentary ones";
  const auto first = actor_->passives->at(9);
  ASSERT_NE(first, nullptr);
  const auto* request = static_cast<const velkor::puppet::implement_t::passive_t*>(first.get());
  EXPECT_EQ(request->name, "CHARGE");
  // The priority is the kind itself, while name and face come from the motion table, where kind 9
  // is CHARGE with number 3.
  EXPECT_EQ(request->priority, 9);
  EXPECT_EQ(request->face, 3);

  actor_->passive(9, true, false);
  EXPECT_EQ(actor_->passives->at(9), first) << "left playing";
  actor_->passive(9, true, true);
  // `first` still holds the old request, so the new one cannot reuse its address and the
  // comparison is reliable.
  EXPECT_NE(actor_->passives->at(9), first) << "started again";

  actor_->passive(1, true, false);
  // Turning off kind 9 must leave kind 1 playing, since passive motions are kept separately by
  // kind.
  actor_->passive(9, false, false);
  EXPECT_EQ(actor_->passives->count(9), 0u);
  EXPECT_EQ(actor_->passives->count(1), 1u);
}

TEST_F(ActorOperations, ThePassiveStopsWhileTheNewestLiveInversionAsksIt) {
  EXPECT_FALSE(actor_->passive_stopped());
  actor_->invert(nullptr, true);
  EXPECT_TRUE(actor_->invert_holder.expired()) << "an empty key asks nothing";

  // The keys carry only a lifetime: an inversion lasts until its key is released, and the int
  // values play no part.
  auto a = std::make_shared<int>(1);
  auto b = std::make_shared<int>(2);
  actor_->invert(a, true);
  // The newer key decides: b does not ask for a stop, so the passive runs on although a still asks
  // for one.
  actor_->invert(b, false);
  EXPECT_TRUE(figure().is_inverted());
  EXPECT_FALSE(actor_->passive_stopped());
  // Releasing b makes a the newest live inversion, and its request to stop takes effect without a
  // further call to invert.
  b.reset();
  EXPECT_TRUE(actor_->passive_stopped());
  const auto freezes = actor_->stop_passive_holder.lock();
  ASSERT_NE(freezes, nullptr);
  ASSERT_EQ(freezes->entries.size(), 1u);
  // An unchecked cast, as in the passive test: the entry has to be the passive request that
  // freezes the pose.
  const auto* freeze = static_cast<const velkor::puppet::implement_t::passive_t*>(freezes->entries[0].second.get());
  EXPECT_EQ(freeze->name, "FREEZE");
  a.reset();
  EXPECT_FALSE(actor_->passive_stopped());
  EXPECT_FALSE(figure().is_inverted());
}

TEST_F(ActorOperations, ARebuildForTheSameRaceAndScaleOnlyRenewsTheCreationOpacity) {
  const auto puppet = actor_->puppet;
  actor_->modify(static_cast<gameid::RACE_ID>(kRace), 1.0f, 0.25f, 0);
  ASSERT_NE(actor_->creation_opacity, nullptr);
  EXPECT_EQ(*actor_->creation_opacity, 0.25);
  // An opacity of 1.0 removes the factor instead of storing 1.0, the same rule as at creation.
  actor_->modify(static_cast<gameid::RACE_ID>(kRace), 1.0f, 1.0f, 0);
  EXPECT_EQ(actor_->creation_opacity, nullptr);
  EXPECT_EQ(actor_->puppet, puppet);

  // The new scale of 2.0 is dropped together with the unknown race, so a refused rebuild is not
  // half applied.
  actor_->modify(static_cast<gameid::RACE_ID>(0x21000999), 2.0f, 1.0f, 0);
  EXPECT_EQ(actor_->puppet, puppet) << "a race without record changes nothing";
  EXPECT_EQ(actor_->scale, 1.0f);
}

TEST_F(ActorOperations, ARebuildForAnotherRaceCarriesPlacePoseAndRequestsToTheNewFigure) {
  // Height 20 gives a fade of 0.5, which the opacity check below looks for on the new figure.
  actor_->set_position(D3DXVECTOR3(5.0f, 20.0f, -10.0f));
  actor_->puppet->get()->main_holder->facing_angle = 1.25f;
  auto inversion = std::make_shared<int>(1);
  actor_->invert(inversion, false);
  // Holding the old puppet keeps its address in use, so the comparison after the rebuild cannot
  // match by chance.
  const auto old = actor_->puppet;

  actor_->modify(static_cast<gameid::RACE_ID>(kOtherRace), 2.0f, 1.0f, 0);
  ASSERT_NE(actor_->puppet, old);
  EXPECT_EQ(actor_->race, kOtherRace);
  EXPECT_EQ(actor_->scale, 2.0f);
  EXPECT_EQ(actor_->scale_ratio, 2.0f);
  EXPECT_EQ(figure().position.x, 5.0f);
  EXPECT_EQ(figure().position.y, 20.0f);
  EXPECT_EQ(figure().main_holder->facing_angle, 1.25f);
  EXPECT_TRUE(figure().is_inverted());
  double opacity = 1.0;
  // The rebuild passes opacity 1.0, which makes no creation factor, so the product shows the
  // height fade alone.
  for (const auto& entry : figure().alpha_factors->values) {
    if (const auto value = entry.lock()) opacity *= *value;
  }
  EXPECT_EQ(opacity, 0.5) << "the height fade goes along";
  // Two cells of 5 units, times size factor 1 and scale 2, make 20. The height is given in units,
  // not cells: 3 * 2 = 6.
  EXPECT_EQ(actor_->width(), 2.0f * 5.0f * 1.0f * 2.0f);
  EXPECT_EQ(actor_->height(), 1.0f * 3.0f * 2.0f);
}

TEST_F(ActorOperations, AKindOutsideTheShownKindsHidesTheRevealedMarker) {
  struct Case {
    std::int32_t kind;
    std::int32_t effective;
    bool cleared;
  };
  // Of these kinds only 4 and 6 keep a revealed marker; 0, 7 and 13 clear it.
  const Case cases[] = {{0, 0, true}, {4, 4, false}, {6, 6, false}, {7, 7, true}, {13, 13, true}};
  for (const Case& c : cases) {
    // Each case sets the revealed state anew, because the one before may have cleared it. Race and
    // scale stay the same, so the marker is updated even when the figure is not rebuilt.
    actor_->marker.revealed = true;
    view_->revealed.insert(5);
    view_->record_valid = 1;
    actor_->modify(static_cast<gameid::RACE_ID>(kRace), 1.0f, 1.0f, c.kind);
    EXPECT_EQ(actor_->marker.effective_kind, c.effective) << c.kind;
    EXPECT_EQ(actor_->marker.revealed, !c.cleared) << c.kind;
    EXPECT_EQ(view_->revealed.count(5), c.cleared ? 0u : 1u) << c.kind;
    EXPECT_EQ(view_->record_valid, c.cleared ? 0 : 1) << c.kind;
  }
}

TEST_F(ActorOperations, SizesAndMotionQueriesAnswerZeroWithoutActor) {
  EXPECT_EQ(actor_->width(), 5.0f) << "no width given: one cell";
  EXPECT_EQ(actor_->height(), 1.0f);
  // The last argument is added to the height: 1 + 2 = 3. For the absent unit 6 it is not added,
  // and both sizes are 0.
  EXPECT_EQ(velkor::Interface::actor_size(*view_, 5, 2.0f), (std::array<float, 2>{5.0f, 3.0f}));
  EXPECT_EQ(velkor::Interface::actor_size(*view_, 6, 2.0f), (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(velkor::Interface::anime_time(*view_, 6, velkor::string_t("STAND")), 0.0);
  const auto* timing = velkor::Interface::motion_timing(*view_, 6, velkor::string_t("STAND"));
  // The pointer is valid even without an actor, so a caller can read the length, here 0, without a
  // null check.
  ASSERT_NE(timing, nullptr);
  EXPECT_EQ(timing->length, 0.0);
  EXPECT_EQ(velkor::Interface::motion_info(*view_, 0x21000999, velkor::string_t("STAND")).length, 0.0);
}

}  // namespace
