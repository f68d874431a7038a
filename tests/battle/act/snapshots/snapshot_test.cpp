/*
 * Checks the pure calculations behind a snapshot's display, without a view or chains. The first
 * half covers how HP changes add up in one record and which whole number is shown for them. The
 * second half covers when and where things appear: the offset before moment 6, walking time, the
 * place and delay of a pushed unit and the height of the miss mark.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "battle/act/snapshots/hp_ex.h"
#include "battle/act/snapshots/pre_unit.h"
#include "battle/act/snapshots/snapshot_timing.h"

namespace {

using velkor::battle::grid_rect_t;
using velkor::battle::act::hp_ex;

// The first recording fixes before at 40. Later ones replace after, max and tag, while the changes
// add up: -10 and -7 give -17.
TEST(SnapshotHpEx, RecordingKeepsTheFirstBeforeAndSumsTheChanges) {
  velkor::battle::act::unit_t snapshot;
  EXPECT_FALSE(snapshot.has_hp_change());
  snapshot.record_hp(40.0, 30.0, 50.0, -10.0, 1);
  snapshot.record_hp(25.0, 18.0, 60.0, -7.0, 2);
  ASSERT_TRUE(snapshot.hp);
  EXPECT_EQ(snapshot.hp->before, 40.0);
  EXPECT_EQ(snapshot.hp->after, 18.0);
  EXPECT_EQ(snapshot.hp->max, 60.0);
  EXPECT_EQ(snapshot.hp->change, -17.0);
  EXPECT_EQ(snapshot.hp->tag, 2);

  const velkor::battle::act::unit_t copy(snapshot);
  EXPECT_EQ(copy.hp, snapshot.hp) << "copies share the record";

  // The constructor's change of 1 is kept when the NaN is filled, so the recorded 1 brings the sum
  // to 2.
  hp_ex unknown(std::numeric_limits<double>::quiet_NaN(), 5.0, 10.0, 1.0);
  unknown.record(3.0, 6.0, 10.0, 1.0, 0);
  EXPECT_EQ(unknown.before, 3.0) << "a NaN before is filled by the next recorder";
  EXPECT_EQ(unknown.change, 2.0);

  velkor::battle::act::unit_t valued;
  valued.hp_value = 0.5;
  EXPECT_TRUE(valued.has_hp_change());
}

// With whole off, a loss that leaves HP shows after less before, and one that ends at 0 shows the
// full change. A gain that reaches the maximum shows the larger of the change and the room that
// was left: from 45 to 50, a change of 3 shows 5 and a change of 20 shows 20. Values are truncated
// before subtracting, so 10.9 to 6.2 is 6 - 10 = -4.
TEST(SnapshotHpEx, DisplayedAmountShowsOverkillAndOverhealWhole) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct case_t {
    double before, after, max, change;
    // When set, a loss shows its change even with HP left. A gain shows the larger of the change
    // and the room to the maximum, so 3 from 10 of 50 shows 40. A zero or NaN change falls back to
    // the HP difference.
    bool whole;
    std::int32_t shown;
  } cases[] = {
      {10.0, 0.0, 50.0, -30.0, false, -30},  // overkill
      {10.0, 6.0, 50.0, -4.0, false, -4},
      {10.0, 6.0, 50.0, -30.0, false, -4},   // HP left: the HP that changed
      {45.0, 50.0, 50.0, 20.0, false, 20},   // overheal
      {45.0, 50.0, 50.0, 3.0, false, 5},     // max - before is larger
      {10.0, 20.0, 50.0, 30.0, false, 10},
      {10.0, 6.0, 50.0, -30.0, true, -30},   // the byte shows the whole change
      {10.0, 20.0, 50.0, 3.0, true, 40},
      {10.0, 12.0, 50.0, 0.0, true, 2},
      {10.0, 12.0, 50.0, nan, true, 2},
      {10.9, 6.2, 50.0, -4.7, false, -4},    // truncated values
  };
  for (const case_t& c : cases) {
    hp_ex hp(c.before, c.after, c.max, c.change);
    hp.whole = c.whole ? 1 : 0;
    EXPECT_EQ(hp.displayed(), c.shown) << c.before << " " << c.after << " " << c.change << " " << c.whole;
  }
}

// Moments 1.0 and 3.0 span 2 seconds, of which 0x20 takes all, 0x40 half and 0x80 a quarter. With
// several bits set the largest share wins, so 0xC0 gives 1.0, and the low five bits have no
// effect.
TEST(SnapshotTiming, OffsetBeforeMomentSixByTheSkillFlags) {
  struct case_t {
    std::uint8_t flags;
    double offset;
  } cases[] = {{0x00, 0.0}, {0x20, 2.0}, {0x40, 1.0}, {0x80, 0.5}, {0xE0, 2.0}, {0xC0, 1.0}, {0x1F, 0.0}};
  for (const case_t& c : cases)
    EXPECT_DOUBLE_EQ(velkor::battle::act::presentation_offset(c.flags, 1.0, 3.0), c.offset) << int{c.flags};
}

TEST(SnapshotTiming, WalkTimeIsHalfASecondPerCellOfCentreDistance) {
  EXPECT_EQ(velkor::battle::act::walk_time({2, 2, 3, 3}, {2, 2, 3, 3}), 0.0);
  // The centres are (2.5, 2.5) and (5.5, 6.5), so the distance is that of a 3-4-5 triangle: 5
  // cells, 2.5 seconds.
  EXPECT_NEAR(velkor::battle::act::walk_time({2, 2, 3, 3}, {5, 6, 6, 7}), 2.5, 1e-6);
  EXPECT_NEAR(velkor::battle::act::walk_time({0, 0, 2, 2}, {1, 0, 3, 2}), 0.5, 1e-6);
}

// A step back goes against the facing: facing +x moves the area to x - 1, facing -z moves it to z
// + 1. A unit that moved is shown at its new area, and a facing outside the known directions, such
// as -1 or 9, leaves the area alone.
TEST(SnapshotTiming, PileUpShownOneStepBackWhenItDidNotMove) {
  const grid_rect_t at{4, 4, 5, 5};
  EXPECT_EQ(velkor::battle::act::pileup_shown_area(at, {5, 4, 6, 5}, 2), (grid_rect_t{5, 4, 6, 5}));
  EXPECT_EQ(velkor::battle::act::pileup_shown_area(at, at, 2), (grid_rect_t{3, 4, 4, 5})) << "facing +x";
  EXPECT_EQ(velkor::battle::act::pileup_shown_area(at, at, 0), (grid_rect_t{4, 5, 5, 6})) << "facing -z";
  EXPECT_EQ(velkor::battle::act::pileup_shown_area(at, at, -1), at);
  EXPECT_EQ(velkor::battle::act::pileup_shown_area(at, at, 9), at);

  EXPECT_DOUBLE_EQ(velkor::battle::act::pileup_delay(true, 0.0), 0.05);
  // -1.0 plus 0.05 would be negative, so the delay is held at one frame of a sixtieth of a second.
  EXPECT_DOUBLE_EQ(velkor::battle::act::pileup_delay(true, -1.0), 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(velkor::battle::act::pileup_delay(false, 0.2), 0.2);
}

TEST(SnapshotTiming, MissEffectHeightByHitDirection) {
  // The height falls by one for each step away from direction 0, whichever way round: 5 at 0, down
  // to 1 at 4, and 3 again at 6. The unset direction -1 gets the middle height, 3.
  const float heights[] = {5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  for (std::int32_t dir = 0; dir < 8; ++dir) EXPECT_EQ(velkor::battle::act::miss_effect_height(dir), heights[dir]);
  EXPECT_EQ(velkor::battle::act::miss_effect_height(-1), 3.0f);
}

}  // namespace
