// Condition icons over a live actor: their cycle, list changes, their place over the head and
// behind the camera, and the auras a condition set switches.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "interface/icon/actor_conditions.h"
#include "interface/icon/conditions.h"
#include "tests/interface/footer/footer_fixture.h"

namespace {

using velkor::Interface::aura_param_t;
using velkor::Interface::set_conditions;

// Handing a list of condition ids to set_conditions gives the actor an icon object that shows them
// one at a time, while its aura list goes out through a switch callback. Show replaces the ids
// with no auras, Frame runs the countdown, and Shown reads the current id. The object exists only
// while there are ids to show, so an empty list removes it. Marks made by make_manpu cycle in the
// same way but take a size factor.
class IconConditions : public footer_test::FooterFixture {
 protected:
  void Show(const std::vector<std::int32_t>& ids) { set_conditions(*actor_, ids, {}, nullptr); }
  // Returns 0 when the actor has no icon object.
  std::int32_t Shown() { return actor_->conditions ? actor_->conditions->current : 0; }
};

TEST_F(IconConditions, SeveralIdsCycleEveryHalfSecondInAscendingOrder) {
  // The ids are sorted and the repeated 5 is dropped, so the cycle has two steps.
  Show({5, 3, 5});
  EXPECT_EQ(actor_->conditions->ids, (std::vector<std::int32_t>{3, 5}));
  EXPECT_EQ(Shown(), 3);
  Frame(0.25);
  EXPECT_EQ(Shown(), 3);
  Frame(0.25);
  EXPECT_EQ(Shown(), 5);
  Frame(0.5);
  EXPECT_EQ(Shown(), 3) << "round and round";
}

TEST_F(IconConditions, ASingleIdHoldsAndAPausedFrameChangesNothing) {
  Show({7});
  // An infinite countdown is how a single icon holds: no frame can use it up.
  EXPECT_TRUE(std::isinf(actor_->conditions->countdown));
  Frame(100.0);
  EXPECT_EQ(Shown(), 7);

  // 7 is still listed, but its infinite countdown would never let the cycle start, so the first id
  // is taken with a fresh half second.
  Show({3, 7});
  EXPECT_EQ(Shown(), 3) << "a held icon gives way at once to a cycle";
  // The state is not marked as running. Its full second would be enough for two changes, yet the
  // countdown stays at 0.5.
  velkor::inputter::state_t paused;
  paused.dt = paused.elapsed = 1.0;
  core_->advancers->advance_all(paused);
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(actor_->conditions->countdown, 0.5);
}

TEST_F(IconConditions, ANewListWithoutTheShownIdSwitchesAtOnce) {
  Show({3, 5, 9});
  Frame(0.5);
  ASSERT_EQ(Shown(), 5);
  Frame(0.2);
  // 5 remains in the list, so neither the icon nor the 0.3 s left of its half second changes.
  Show({3, 5, 7});
  EXPECT_EQ(Shown(), 5) << "still listed: the cycle goes on";
  EXPECT_DOUBLE_EQ(actor_->conditions->countdown, 0.3);
  // 5 is gone, so the cycle goes on with the next higher id, 7, instead of starting again at 3,
  // and the countdown is full again.
  Show({3, 7});
  EXPECT_EQ(Shown(), 7) << "the next id above the one shown";
  EXPECT_EQ(actor_->conditions->countdown, 0.5);
  Show({});
  EXPECT_EQ(actor_->conditions, nullptr) << "no condition shows nothing";
}

TEST_F(IconConditions, TheIconsStandOverTheHeadAndHideBehindTheCamera) {
  Show({3});
  Frame();
  const auto& icons = *actor_->conditions;
  EXPECT_EQ(icons.velkor::draw::node_t::priority, 0x7fff8000);
  EXPECT_EQ(icons.depth, 0.5f);
  EXPECT_EQ(icons.last_x, 32);
  EXPECT_EQ(icons.last_y, 32);
  // One cell projects to 160 pixels: scale 160 / 128 / 1.25 = 1.
  EXPECT_FLOAT_EQ(icons.last_scale, 1.0f);
  // At scale 1 the icon stands 50 pixels to the right of the projected point and 22.5 above it.
  EXPECT_FLOAT_EQ(icons.bone.matrix->_41, 32.0f + 50.0f);
  EXPECT_FLOAT_EQ(icons.bone.matrix->_42, 32.0f - 22.5f);
  EXPECT_EQ(icons.bone.alpha, 1.0);
  // Depth 0.5 above was visible. A depth below 0 and one of exactly 1 both set the alpha to 0.
  for (const float depth : {-0.5f, 1.0f}) {
    StandAt(0.0f, depth);
    Frame();
    EXPECT_EQ(icons.bone.alpha, 0.0) << depth;
  }
}

TEST_F(IconConditions, ConditionAurasMergeByKindAndDroppedKindsSwitchOff) {
  std::vector<std::tuple<std::int32_t, float, float, bool>> switched;
  const velkor::Interface::aura_switch_t record = [&switched](velkor::Interface::actor_t&,
                                                              const aura_param_t& aura, bool on) {
    switched.emplace_back(aura.kind, aura.scale, aura.particle_size, on);
  };
  // Kind 5 comes twice and is switched once with the larger value of each field: scale 1.5 from
  // the second entry, particle size 2 from the first.
  set_conditions(*actor_, {3}, {{5, 1.0f, 2.0f}, {5, 1.5f, 0.5f}, {4, 0.5f, 0.5f}}, record);
  EXPECT_EQ(switched, (std::vector<std::tuple<std::int32_t, float, float, bool>>{{4, 0.5f, 0.5f, true},
                                                                                  {5, 1.5f, 2.0f, true}}));
  EXPECT_EQ(actor_->condition_set.at(5), std::make_pair(1.5f, 2.0f));
  switched.clear();
  // Kind 4 is no longer listed and is switched off with plain factors of 1. Kind 5 is switched on
  // again with its new values.
  set_conditions(*actor_, {}, {{5, 1.0f, 1.0f}}, record);
  EXPECT_EQ(switched, (std::vector<std::tuple<std::int32_t, float, float, bool>>{{4, 1.0f, 1.0f, false},
                                                                                  {5, 1.0f, 1.0f, true}}));
  switched.clear();
  set_conditions(*actor_, {}, {{22, 1.0f, 1.0f}}, record);
  EXPECT_EQ(switched, (std::vector<std::tuple<std::int32_t, float, float, bool>>{{5, 1.0f, 1.0f, false}}))
      << "kinds beyond 21 switch nothing";
}

TEST_F(IconConditions, TheIconsLeaveTheContainersWithTheActorsHandle) {
  Show({3, 4});
  const std::weak_ptr<velkor::Interface::conditions_t> icons = actor_->conditions;
  // Drops the last strong reference; the frame after it has to run without the icons.
  Show({});
  EXPECT_TRUE(icons.expired());
  Frame(1.0);
}

class IconMarks : public footer_test::FooterFixture {};

TEST_F(IconMarks, AMarkScalesWithItsSizeFactorAndCycles) {
  // The ids are given in descending order, but the cycle still starts at the lower one.
  auto mark = velkor::Interface::make_manpu(*core_, actor_, {1020, 1019}, 80.0f);
  EXPECT_EQ(mark->current, 1019);
  Frame(0.5);
  EXPECT_EQ(mark->current, 1020);
  EXPECT_FLOAT_EQ(mark->icon_scale(125.0f), 100.0f) << "(80 / 80) x 125 / 1.25";
  EXPECT_FLOAT_EQ(mark->unit_scale, 1.0f);
  const auto offset = mark->icon_offset(96.0f, 2.0f);
  EXPECT_FLOAT_EQ(offset[0], -35.0f);
  EXPECT_FLOAT_EQ(offset[1], -45.0f);
}

}  // namespace
