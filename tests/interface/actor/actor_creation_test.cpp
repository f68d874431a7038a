// Actors made from creation records and taken away again: where they stand and face, what they
// keep from the record, what they leave behind, and the records that make none.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "battle/stratum/grid.h"
#include "interface/actor/actor.h"
#include "puppet/holder/holder.h"
#include "puppet/motion/passive.h"
#include "puppet/puppet.h"
#include "tests/interface/actor/actor_fixture.h"

namespace {

using namespace actor_test;
using velkor::Interface::actor_init_t;

// Multiplies the figure's live opacity factors. The list holds them weakly, so a factor whose
// owner is gone fails to lock and is skipped; without a list the result is 1.0, fully opaque.
double OpacityProduct(const velkor::puppet::puppet_t& puppet) {
  double product = 1.0;
  if (const auto& list = puppet.get()->alpha_factors) {
    for (const auto& entry : list->values) {
      if (const auto value = entry.lock()) product *= *value;
    }
  }
  return product;
}

// The angle is in radians. The puppet is dereferenced unchecked, so this fits only actors whose
// figure was made.
float Yaw(const actor_t& actor) { return actor.puppet->get()->main_holder->facing_angle; }

class ActorCreation : public ActorFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first: it points the program folder at the temporary one and creates
    // the view that the tests use.
    ActorFixture::SetUp();
    auto random = SpriteRecord(kOtherRace);
    // Only kOtherRace carries this flag. Tests with kRace can thus expect an exact yaw, while the
    // random facing test asks for kOtherRace.
    random.flags = velkor::Interface::actor_flag_fixed_pose;
    Write({SpriteRecord(kRace), random});
  }
};

TEST_F(ActorCreation, RecordsThatCannotMakeAnActorMakeNone) {
  EXPECT_EQ(view_->add_actor(nullptr), nullptr);
  EXPECT_EQ(view_->add_actor(Init(0, kRace, 1, 1)), nullptr) << "unit 0";
  EXPECT_EQ(view_->add_actor(Init(5, 0x21000999, 1, 1)), nullptr) << "a race without record";
  // Unit and race are both acceptable here, so the record's base type is the only reason left to
  // refuse it.
  auto plain = std::make_shared<actor_init_t>();
  plain->unit = static_cast<gameid::UNIT_ID>(5);
  plain->race = static_cast<gameid::RACE_ID>(kRace);
  EXPECT_EQ(view_->add_actor(plain), nullptr) << "not a unit record";
  EXPECT_TRUE(view_->actors.empty());
  // Refused records must not touch the look-up cache either: its first slot keeps id 0, the state
  // before an actor was added.
  EXPECT_EQ(view_->cache[0].id, 0);
}

TEST_F(ActorCreation, AnActorStandsOnItsCellsWorldPointFacingItsDirection) {
  auto init = Init(5, kRace, 3, 2);
  init->direction = 2;
  const auto actor = view_->add_actor(init);
  ASSERT_NE(actor, nullptr);
  ASSERT_NE(actor->puppet, nullptr);
  const velkor::battle::world_point_t cell = velkor::battle::grid_point_to_world({3, 2});
  EXPECT_EQ(actor->position().x, cell.x);
  EXPECT_EQ(actor->position().y, 0.0f);
  EXPECT_EQ(actor->position().z, cell.z);
  EXPECT_EQ(actor->display_point().x, cell.x);
  EXPECT_EQ(actor->puppet->get()->position.x, cell.x);
  EXPECT_EQ(actor->puppet->get()->position.z, cell.z);
  // Directions count eighths of a turn: 2 * 6.2831855 * 0.125 is about 1.5708, a quarter turn.
  EXPECT_EQ(Yaw(*actor), 2.0f * 6.2831855f * 0.125f);
  EXPECT_EQ(actor->facing, Yaw(*actor));
  EXPECT_EQ(actor->marker.cell[0], 3);
  EXPECT_EQ(actor->marker.cell[1], 2);
  // -1 is the result of a look-up that found no room. The test without a cell expects -2 instead,
  // which shows that no look-up ran.
  EXPECT_EQ(actor->marker.room, -1) << "no floor: in no room";
  EXPECT_EQ(actor->puppet->get()->ground, 0.01f);
  EXPECT_EQ(view_->actors.at(5), actor);
  EXPECT_EQ(view_->cache[0].id, 5);
  EXPECT_EQ(view_->find_actor(5), actor);
}

TEST_F(ActorCreation, WithoutCellOrDirectionTheActorKeepsTheOriginAndItsLoadedYaw) {
  auto init = Init(5, kRace, unit_actor_init_t::kNoCell, unit_actor_init_t::kNoCell);
  // Directions run from 0 to 7; 8 lies outside them and means that none is given.
  init->direction = 8;
  init->size = 2;
  const auto actor = view_->add_actor(init);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->position().x, 0.0f);
  EXPECT_EQ(actor->position().z, 0.0f);
  // Size 2 shifts the actor by half a cell of 5 units, positive in x and negative in z. The stored
  // position stays at the origin; only the display point shows the shift.
  EXPECT_EQ(actor->offset.x, 2.5f);
  EXPECT_EQ(actor->offset.z, -2.5f);
  EXPECT_EQ(actor->display_point().x, 2.5f) << "the offset alone";
  EXPECT_EQ(actor->puppet->get()->position.x, 0.0f) << "the figure is not moved";
  EXPECT_EQ(Yaw(*actor), 0.0f);
  EXPECT_EQ(actor->marker.room, -2) << "the cached cell was already none: no look-up";
}

TEST_F(ActorCreation, ARandomFacingIsTwoHundredSeventyDegreesGiveOrTakeSixtyInStepsOfTen) {
  std::set<float> allowed;
  // 4.712389 is 270 degrees and 0.17453292 is 10 degrees, so k - 6 from -6 to 6 gives the 13
  // angles from 210 to 330 degrees. Membership is tested on exact floats: summing in another order
  // could round differently and miss the set.
  for (int k = 0; k <= 12; ++k) allowed.insert(static_cast<float>(k - 6) * 0.17453292f + 4.712389f);
  // Units start at 1 because unit 0 makes no actor. Twenty actors sample the random choice; the
  // test checks that each angle is allowed, not how often it comes up.
  for (int unit = 1; unit <= 20; ++unit) {
    auto init = Init(unit, kOtherRace, 1, 1);
    // Even units give no direction and odd ones direction 0. Both must end at the base angle,
    // because direction 0 adds 0 eighths of a turn to it.
    init->direction = unit % 2 == 0 ? 8 : 0;
    const auto actor = view_->add_actor(init);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(allowed.count(actor->facing_base), 1u) << actor->facing_base;
    EXPECT_EQ(Yaw(*actor), actor->facing_base) << "direction 0 adds nothing; no direction keeps the base";
  }
}

TEST_F(ActorCreation, OnlyAnOpacityOtherThanOneMakesAFactor) {
  struct Case {
    float opacity;
    bool factor;
  };
  // An opacity of 0.0 must make a factor too: treating it as "not given" would show the figure
  // fully opaque. The three values are exact in binary, so the float and the double product
  // compare equal.
  const Case cases[] = {{1.0f, false}, {0.5f, true}, {0.0f, true}};
  // Each case takes a new unit, so no actor replaces that of the case before.
  std::int32_t unit = 1;
  for (const Case& c : cases) {
    auto init = Init(unit++, kRace, 1, 1);
    init->opacity = c.opacity;
    const auto actor = view_->add_actor(init);
    ASSERT_NE(actor, nullptr);
    ASSERT_EQ(actor->creation_opacity != nullptr, c.factor) << c.opacity;
    EXPECT_EQ(OpacityProduct(*actor->puppet), c.opacity);
  }
}

TEST_F(ActorCreation, TheRecordsFlagsSetTheMarkerAndPreRoll) {
  auto marked = SpriteRecord(kRace);
  marked.flags = velkor::Interface::actor_flag_marker_3 | velkor::Interface::actor_flag_no_variant;
  // This replaces the table from SetUp. kOtherRace now has no flags and serves as the control for
  // the flagged race.
  Write({marked, SpriteRecord(kOtherRace)});
  auto init = Init(5, kRace, 1, 1);
  init->kind = 13;
  const auto flagged = view_->add_actor(init);
  ASSERT_NE(flagged, nullptr);
  EXPECT_EQ(flagged->marker.kind, 13);
  // The flag overrides the kind without overwriting it: marker.kind keeps the 13 from the creation
  // record, while the effective kind becomes 3.
  EXPECT_EQ(flagged->marker.effective_kind, 3);
  EXPECT_FALSE(flagged->marker.revealed);
  EXPECT_FALSE(flagged->pre_roll) << "flag bit 7 forbids it";
  // The marker refers back to its actor weakly, so it does not keep the actor alive.
  EXPECT_EQ(flagged->marker.actor.lock(), flagged);

  auto player = Init(6, kOtherRace, 1, 1);
  // The same kind 13 as above, so the differences in marker and pre-roll come from the race
  // record's flags.
  player->kind = 13;
  const auto plain = view_->add_actor(player);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->marker.revealed);
  EXPECT_TRUE(plain->pre_roll);
}

TEST_F(ActorCreation, TheIdleMotionIsHeldUpperCasedAboveTheStandingMotions) {
  auto idle = SpriteRecord(kRace);
  // The six letters are copied without a terminator; SpriteRecord has zeroed the record, so the
  // bytes after them end the name.
  std::memcpy(idle.idle_motion, "wait_a", 6);
  Write({idle});
  const auto actor = Add(5);
  ASSERT_NE(actor, nullptr);
  ASSERT_EQ(actor->holds.size(), 1u);
  // The cast checks nothing at run time. It relies on the first hold being the idle request, and
  // the size check above guards the index.
  const auto* request = static_cast<const velkor::puppet::implement_t::passive_t*>(actor->holds[0].get());
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->name, "WAIT_A");
  // As a signed number this is -2147450881, which is 32767 above the lowest 32-bit value and far
  // below the 9 that passive(9) gives its request.
  EXPECT_EQ(request->priority, static_cast<std::int32_t>(0x80007fffu));
}

TEST_F(ActorCreation, ASecondActorReplacesTheFirstWhichLeavesItsResiduumWhenReleased) {
  auto first = Add(5, 1, 1);
  const auto second = Add(5, 4, 4);
  EXPECT_EQ(view_->actors.at(5), second);
  EXPECT_TRUE(view_->residua->empty()) << "the first still lives in this test's hands";
  // Read before the reset, which leaves `first` null.
  const float left_at = first->position().x;
  // The view's map already holds the second actor, so giving up this handle releases the first
  // one, and only then does its residuum appear.
  first.reset();
  ASSERT_EQ(view_->residua->count(5), 1u);
  EXPECT_EQ(view_->residua->at(5).position().x, left_at);

  // The erased actor stood on cell 4,4. The residuum must still show the place of the first one on
  // cell 1,1, not be overwritten by the newer actor's.
  view_->erase_actor(5);
  EXPECT_EQ(view_->residua->at(5).position().x, left_at) << "an older residuum stays";
  // With no actor left under unit 5, the look-up falls back to the residuum. Comparing addresses
  // shows that it returns the stored entry, not a copy.
  EXPECT_EQ(view_->find_informer(5), &view_->residua->at(5));
}

TEST_F(ActorCreation, ErasingHidesTheFigureAtOnceClearsTheCacheAndTellsTheCockpit) {
  std::vector<std::int32_t> dropped;
  view_->cockpit_links->drop_unit = [&dropped](std::int32_t unit) { dropped.push_back(unit); };
  const auto actor = Add(5);
  Add(6);
  ASSERT_EQ(view_->find_actor(5), actor);
  // Both units are now known to the cache, so the erase has to find the right entry among them.
  ASSERT_EQ(view_->cache[1].id, 6);
  view_->erase_actor(5);
  EXPECT_EQ(view_->actors.count(5), 0u);
  EXPECT_EQ(OpacityProduct(*actor->puppet), 0.0) << "held by a command, the figure is already invisible";
  // Unit 5 may sit in either slot, so both are checked. A leftover entry would let find_actor
  // return the erased actor.
  EXPECT_EQ(view_->cache[0].id == 5 || view_->cache[1].id == 5, false);
  EXPECT_EQ(view_->find_actor(5), nullptr);
  view_->erase_actor(5);
  EXPECT_EQ(dropped, (std::vector<std::int32_t>{5, 5})) << "the second erase only tells the cockpit";
  // The record names no idle motion, so this hold is not an idle request. Two erases still leave
  // exactly one.
  EXPECT_EQ(actor->holds.size(), 1u);
}

TEST_F(ActorCreation, AFigureThatCannotBeMadeLeavesAnActorEveryOperationTolerates) {
  auto escaping = SpriteRecord(kRace);
  escaping.figure_kind = 'M';
  // The model folder gives one level to climb out of. The first parent part uses it up and the
  // second would leave the data folder.
  std::memcpy(escaping.model_name, "..\\..\\x", 7);
  Write({escaping, SpriteRecord(kOtherRace)});
  const auto actor = Add(5);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->puppet, nullptr) << "a path leaving the data folder loads nothing";
  // The actor keeps its own position even without a figure. The height of 25 set here is what the
  // rebuilt figure must take over below.
  actor->set_position(D3DXVECTOR3(1.0f, 25.0f, 1.0f));
  EXPECT_EQ(actor->position().y, 25.0f);
  // These calls have no figure to act on and must simply return. The inversion key is a temporary,
  // so it has already expired when the next line runs.
  actor->passive(1, true, false);
  actor->invert(std::make_shared<int>(1), true);
  actor->add_scale_factor(2.0f);
  EXPECT_EQ(actor->width(), 5.0f);
  actor->modify(static_cast<gameid::RACE_ID>(kOtherRace), 1.0f, 1.0f, 0);
  ASSERT_NE(actor->puppet, nullptr) << "a rebuild with a figure that can be made";
  EXPECT_EQ(actor->puppet->get()->position.y, 25.0f);
  view_->erase_actor(5);
}

TEST_F(ActorCreation, AUnitWithoutActorHasTheNaNDisplayPoint) {
  const D3DXVECTOR3& point = view_->display_point(9);
  // NaN is unequal even to itself, so the coordinates need isnan rather than a comparison.
  EXPECT_TRUE(std::isnan(point.x) && std::isnan(point.y) && std::isnan(point.z));
  const auto actor = Add(9);
  // Addresses are compared: the view must hand out the actor's own point, so a caller keeping the
  // reference sees later moves.
  EXPECT_EQ(&view_->display_point(9), &actor->display_point());
}

}  // namespace
