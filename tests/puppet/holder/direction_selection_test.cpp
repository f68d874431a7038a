// Direction variants of sprite and figure motions: the variant mode from the names that exist,
// the direction and mirror chosen for a facing, the side hysteresis, and the variant names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "puppet/holder/direction_selector.h"
#include "puppet/holder/motion_name.h"

namespace {

using velkor::puppet::direction_selector_t;
using velkor::puppet::kDefaultViewAngle;

// The selector takes radians while the tables below are in degrees; the factor is pi / 180, so 180
// becomes about 3.14159.
float degrees(float value) { return value * 0.017453292f; }

// Each digit indexes the five flags directly, so it must lie in 0 to 4. A repeated digit changes
// nothing, and an empty list leaves every flag false.
direction_selector_t selector_of(std::vector<int> digits) {
  bool exists[5] = {};
  for (int digit : digits) exists[digit] = true;
  direction_selector_t selector;
  selector.set_variants(exists);
  return selector;
}

}  // namespace

// The larger sets are tried first: {0, 1, 2, 3} holds both 0 and the pair 1 and 3, and the pair
// wins with mode 2. Without 0 or that pair, as in {2, 4}, the mode is 0.
TEST(DirectionSelection, VariantModeFollowsTheNamesThatExistInOrder) {
  const struct {
    std::vector<int> digits;
    int mode;
  } cases[] = {
      {{0, 1, 2, 3, 4}, 4}, {{1, 3}, 2}, {{0, 1, 2, 3}, 2}, {{0, 2, 4}, 3},
      {{0, 2}, 1},          {{0}, 1},    {{2, 4}, 0},       {{}, 0},
  };
  // The size printed on failure is 2 for {1, 3}, {0, 2} and {2, 4} alike; the expected mode (2, 1
  // or 0) tells these rows apart.
  for (const auto& c : cases) EXPECT_EQ(selector_of(c.digits).mode, c.mode) << c.digits.size();
}

TEST(DirectionSelection, ChangingTheModeForgetsTheChosenDirectionKeepingItDoesNot) {
  direction_selector_t selector = selector_of({0, 1, 2, 3, 4});
  // Facing 180 chooses direction 0, which differs from the -1 of a forgotten choice, so the checks
  // below can tell the two apart.
  selector.select(degrees(180.0f), kDefaultViewAngle);
  ASSERT_EQ(selector.direction, 0);
  const bool same[5] = {true, true, true, true, true};
  selector.set_variants(same);
  EXPECT_EQ(selector.direction, 0);
  // Only 1 and 3 exist now, so the mode goes from 4 to 2. The old direction 0 would name a variant
  // that is gone, hence the reset to -1.
  const bool sides[5] = {false, true, false, true, false};
  selector.set_variants(sides);
  EXPECT_EQ(selector.direction, -1);
}

// A mirrored index i is drawn as variant 8 - i: facing 45 gives index 5 and direction 3, facing
// 135 gives index 7 and direction 1. The last two rows check wrapping: -90 must act like 270, and
// 540 like 180.
TEST(DirectionSelection, EightWayIndexAndMirrorForEachFacing) {
  // With all five variants: the index comes from facing + view + 22.5 degrees; 5 to 7 mirror.
  const struct {
    float facing;
    int direction;
    bool mirror;
  } cases[] = {
      {180.0f, 0, false}, {225.0f, 1, false}, {270.0f, 2, false}, {315.0f, 3, false},
      {0.0f, 4, false},   {45.0f, 3, true},   {90.0f, 2, true},   {135.0f, 1, true},
      {-90.0f, 2, false}, {540.0f, 0, false},
  };
  for (const auto& c : cases) {
    // A new selector for each row keeps the rows independent, so no earlier facing can influence a
    // result.
    direction_selector_t selector = selector_of({0, 1, 2, 3, 4});
    // select returns the mirror flag and stores the direction as a side effect, so the direction
    // is read after the call.
    EXPECT_EQ(selector.select(degrees(c.facing), kDefaultViewAngle), c.mirror) << c.facing;
    EXPECT_EQ(selector.direction, c.direction) << c.facing;
  }
}

TEST(DirectionSelection, FourWayModeDrawsSixAsTwoMirrored) {
  const struct {
    float facing;
    int direction;
    bool mirror;
  } cases[] = {{0.0f, 4, false}, {90.0f, 2, true}, {180.0f, 0, false}, {270.0f, 2, false}};
  for (const auto& c : cases) {
    direction_selector_t selector = selector_of({0, 2, 4});
    EXPECT_EQ(selector.select(degrees(c.facing), kDefaultViewAngle), c.mirror) << c.facing;
    EXPECT_EQ(selector.direction, c.direction) << c.facing;
  }
}

TEST(DirectionSelection, SideVariantsKeepTheSideWhenSeenFromTheFrontOrBack) {
  // One selector serves all steps because indices 0 and 4 have no side of their own and take it
  // from the step before. The order of the rows matters: index 4 gives an unmirrored 3 after an
  // unmirrored step, but a mirrored 3 after index 5.
  direction_selector_t selector = selector_of({1, 3});
  const struct {
    float facing;
    int direction;
    bool mirror;
  } steps[] = {
      {90.0f, 1, true},    // index 6: the side variant mirrored
      {180.0f, 1, true},   // index 0: the same side as before
      {270.0f, 1, false},  // index 2: the side variant
      {180.0f, 1, false},  // index 0 again: still that side
      {0.0f, 3, false},    // index 4, unmirrored side
      {45.0f, 3, true},    // index 5
      {0.0f, 3, true},     // index 4 keeps the mirrored side
  };
  for (const auto& step : steps) {
    EXPECT_EQ(selector.select(degrees(step.facing), kDefaultViewAngle), step.mirror) << step.facing;
    EXPECT_EQ(selector.direction, step.direction) << step.facing;
  }
}

// Within 15 degrees of straight front or back the previous mirror stays. So 170 remains unmirrored
// after 194.5, and 345 remains mirrored after 90, while 90 and 200 lie outside these bands and
// decide for themselves. The steps share one selector and depend on their order.
TEST(DirectionSelection, SingleVariantMirrorsBySideWithFifteenDegreesOfHysteresis) {
  direction_selector_t selector = selector_of({0});
  const struct {
    float facing;
    bool mirror;
  } steps[] = {
      {0.0f, false},   {13.5f, false}, {14.5f, true},    // 15 degrees with the view angle
      {180.0f, true},  {193.5f, true}, {194.5f, false},  // kept under 195 degrees
      {170.0f, false}, {90.0f, true},  {345.0f, true},   {200.0f, false},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(selector.select(degrees(step.facing), kDefaultViewAngle), step.mirror) << step.facing;
    EXPECT_EQ(selector.direction, 0);
  }
}

TEST(DirectionSelection, NotANumberKeepsTheChoiceAndAlwaysCountsAsAChange) {
  direction_selector_t selector = selector_of({0, 1, 2, 3, 4});
  selector.select(degrees(90.0f), kDefaultViewAngle);
  // The true returned here is the mirror kept from facing 90, not a signal for the bad angle;
  // direction 2 is kept with it.
  EXPECT_TRUE(selector.select(std::nanf(""), kDefaultViewAngle));
  EXPECT_EQ(selector.direction, 2);
  EXPECT_TRUE(selector.inputs_changed(std::nanf(""), kDefaultViewAngle));
  // Not-a-number compares unequal even to itself, so a real angle is selected again before
  // checking that equal inputs count as unchanged.
  selector.select(degrees(90.0f), kDefaultViewAngle);
  EXPECT_FALSE(selector.inputs_changed(degrees(90.0f), kDefaultViewAngle));
  // The facing is the same as before; a different view angle alone is enough for a change.
  EXPECT_TRUE(selector.inputs_changed(degrees(90.0f), 0.0f));
}

TEST(DirectionSelection, FreshSelectorTakesTheFirstAnglesAsAChange) {
  const direction_selector_t selector;
  EXPECT_TRUE(selector.inputs_changed(0.0f, kDefaultViewAngle));
  // This is the largest finite float. A selector that marked "no angles yet" with that value would
  // wrongly report no change here.
  EXPECT_TRUE(selector.inputs_changed(3.4028235e38f, 3.4028235e38f));
}

// The second constructor argument picks the pattern: 0 puts "_" before the digit, 1 puts "_0"
// before it.
TEST(MotionName, DigitIsTheLastCharacterOfEitherPattern) {
  velkor::puppet::motion_name_t short_form("STAND", 0);
  velkor::puppet::motion_name_t long_form("RUN", 1);
  std::vector<std::string> names;
  // The vector stores std::string, so each name is copied before the next call and the comparison
  // does not depend on how long a returned text stays valid.
  for (int digit = 0; digit < 5; ++digit) names.push_back(long_form.with_digit(digit));
  EXPECT_EQ(names, (std::vector<std::string>{"RUN_00", "RUN_01", "RUN_02", "RUN_03", "RUN_04"}));
  EXPECT_EQ(short_form.with_digit(3), "STAND_3");
  // A key longer than the old fixed buffer keeps its whole text.
  const std::string key(300, 'K');
  velkor::puppet::motion_name_t long_key(key.c_str(), 0);
  EXPECT_EQ(long_key.with_digit(2), key + "_2");
}
