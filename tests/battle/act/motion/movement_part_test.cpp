/*
 * Runs the motion parts through a shared fixture and compares what they leave behind with worked
 * figures. A test builds a part with NewPart, sets its fields and passes it to Plan, which may
 * rewrite the moments in timing, or to Emit, which records commands with a queue, unit, start and
 * numbers. The expectations then read those records back by command name. Starting cells and
 * moments come from the fixture constructors, so changing them there shifts the expected numbers
 * in nearly every test. Loops need an empty record for each case, because the checks count
 * commands or take the first one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "battle/act/motion/movement_parts.h"
#include "battle/stratum/grid.h"
#include "tests/battle/act/part_fixture.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace act = velkor::battle::act;
using velkor::battle::grid_rect_t;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

class MovementPartTest : public act_test::PartFixture {
 protected:
  // The user occupies one cell and goes from (2, 2) to (5, 2), three cells along one axis. The
  // walk length, the landing cells and the direction 6 expected further down all derive from these
  // values.
  MovementPartTest() {
    action.user.serial = kUser;
    action.user.area = {2, 2, 3, 3};
    action.user.to_area = {5, 2, 6, 3};
    action.user.direction = 6;
    // Moment i is 0.25 * (i + 1), so moment 0 is 0.25 and moment 8 is 2.25. Quarters are exact in
    // binary, which lets tests compare times with EXPECT_EQ.
    for (std::size_t i = 0; i < timing.moments.size(); ++i) timing.moments[i] = 0.25 * static_cast<double>(i + 1);
  }

  static constexpr std::int32_t kUser = 0x20000001;
  static constexpr std::int32_t kOther = 0x20000002;
  static constexpr std::int32_t kCarried = 0x20000003;
};

TEST_F(MovementPartTest, UserWalkDelaysTheActionByATenthOfASecondPerCell) {
  // Plan changes timing in place, so the old moments have to be copied first.
  const auto before = timing.moments;
  Plan(*NewPart<act::user_move_t>(), 0.0);
  const double walk = 3.0 / 5.0 * 0.5;  // 3 cells
  EXPECT_DOUBLE_EQ(timing.moments[10], walk);
  // The walk begins when the action used to begin: moment 5 takes the old moment 0, 0.25, while
  // moment 0 itself moves on to about 0.55. Moment 10 holds the length of the walk, not a point in
  // time.
  EXPECT_EQ(timing.moments[5], before[0]);
  for (const std::size_t moment : {0u, 1u, 2u, 3u, 8u}) EXPECT_EQ(timing.moments[moment], before[moment] + walk) << moment;
  for (const std::size_t moment : {4u, 6u, 7u, 9u}) EXPECT_EQ(timing.moments[moment], before[moment]) << moment;
  // The assertion ends the test here when no delay was planned, so the lines below never
  // dereference an empty one.
  ASSERT_TRUE(timing.delay);
  EXPECT_EQ(timing.delay->lead, walk);
  // The delay runs to moment 8 as it stood before the shift. Subtracting walk from the shifted
  // value repeats the same rounding, which a literal 2.25 might not match exactly.
  EXPECT_EQ(timing.delay->until, timing.moments[8] - walk);
  EXPECT_STREQ(timing.delay->name.c_str(), "READY");
  EXPECT_EQ(timing.delay->kind, 3);
}

TEST_F(MovementPartTest, UserWalkWithoutDistancePlansNothing) {
  action.user.to_area = action.user.area;
  const auto before = timing.moments;
  Plan(*NewPart<act::user_move_t>(), 0.0);
  EXPECT_EQ(timing.moments, before);
  EXPECT_FALSE(timing.delay);
}

TEST_F(MovementPartTest, UserWalkLastsUntilItsEndMomentAndMargin) {
  // Moments: 0 → 0.25, 1 → 0.5, 2 → 0.75, 6 → 1.75, 8 → 2.25.
  struct Case {
    // The duration is the chosen moment plus the margin, capped at moment 8, less the start of
    // 0.25. Values 1 to 5 choose moments 0, 1, 6, 2 and 8, which is not ascending order. So 4 with
    // margin 0.5 gives 0.75 + 0.5 - 0.25 = 1.0, and 3 with margin 1.0 gives 2.75, cut to 2.25,
    // hence 2.0.
    std::int32_t end_at;
    double margin, duration;
  } cases[] = {
      {0, 0.0, 0.0},  // ends at the start: never negative
      {1, 0.25, 0.25},
      {2, 0.0, 0.25},
      {3, 0.0, 1.5},
      {4, 0.5, 1.0},
      {5, 0.0, 2.0},
      {3, 1.0, 2.0},  // never past moment 8
  };
  for (const auto& c : cases) {
    Restart();
    auto part = NewPart<act::user_move_t>();
    part->end_at = c.end_at;
    part->margin = c.margin;
    Emit(*part, 0.25);
    const auto moves = Commands("move2");
    ASSERT_EQ(moves.size(), 1u) << c.end_at;
    EXPECT_EQ(moves[0].numbers[3], c.duration) << c.end_at << " " << c.margin;
  }
}

TEST_F(MovementPartTest, UserWalkMovesWalkersAndFollowsAHudUser) {
  action.user.side_word = 1;
  // The walkers are listed with kCarried first, yet their moves are expected the other way round,
  // with the user's own move last.
  action.walkers = {{kCarried, {7, 3}}, {kOther, {6, 3}}};
  auto part = NewPart<act::user_move_t>();
  part->end_at = 2;
  part->hop = 1.5f;
  part->puffs = true;
  Emit(*part, 0.25);
  EXPECT_EQ(Names(), (std::vector<std::string>{"regard", "move2", "move2", "move2", "end_regard", "look_at_sphere"}));
  const auto moves = Commands("move2");
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].unit, kOther);
  // The numbers are the target cell, -1, the duration, the puffs flag and the hop. Walkers get 0
  // for the last two; only the user's move carries the part's puffs and hop. The duration is
  // moment 1 less the start, 0.5 - 0.25.
  EXPECT_EQ(moves[0].numbers, (std::vector<double>{6, 3, -1, 0.25, 0, 0}));
  EXPECT_EQ(moves[1].unit, kCarried);
  EXPECT_EQ(moves[2].unit, kUser);
  EXPECT_EQ(moves[2].numbers, (std::vector<double>{5, 2, -1, 0.25, 1, 1.5}));
  for (const auto& move : moves) EXPECT_EQ(move.queue, "A");
  const auto looked = Commands("look_at_sphere");
  ASSERT_EQ(looked.size(), 1u);
  EXPECT_EQ(looked[0].unit, kUser);
  // NaN compares unequal even to itself, so this slot needs isnan and the numbers cannot be
  // compared as a whole vector.
  EXPECT_TRUE(std::isnan(looked[0].numbers[3]));
  EXPECT_EQ(looked[0].numbers[0], velkor::battle::rect_center_to_world({5, 2, 6, 3}).x);
}

TEST_F(MovementPartTest, WalksAndOutAndBacksGiveWayToAnObjectMotion) {
  // The third argument tells the part that an object motion is running. Both parts would emit
  // commands at this same time without it.
  Emit(*NewPart<act::user_move_t>(), 0.25, true);
  Emit(*NewPart<act::recipro_t>(), 0.25, true);
  EXPECT_TRUE(commands.empty());
}

TEST_F(MovementPartTest, OutAndBackGoesToItsPointPlusTheShift) {
  action.look_area = {8, 8, 10, 10};
  struct Case {
    // Mode 0 aims at the user's to_area cell (5, 2), mode 1 at the middle of look_area, which for
    // 8 to 10 is 8 + (2 - 1) / 2 = 8.5 as a cell coordinate. The shifts are then added axis by
    // axis, so NAN in shift_x leaves x at 8.5 while z still goes from 8.5 to 10.5.
    std::int32_t mode;
    float shift_x, shift_y;
    double x, z;
  } cases[] = {
      {0, 0.0f, 0.0f, 5.0, 2.0},
      {0, 0.5f, -1.0f, 5.5, 1.0},
      {1, 0.0f, 0.0f, 8.5, 8.5},
      {1, NAN, 2.0f, 8.5, 10.5},  // no shift where it is not a number
  };
  for (const auto& c : cases) {
    Restart();
    auto part = NewPart<act::recipro_t>();
    part->mode = c.mode;
    part->shift_x = c.shift_x;
    part->shift_y = c.shift_y;
    part->out_time = 0.25;
    part->stay_time = 0.5;
    part->back_time = 0.125;
    Emit(*part, 0.25);
    const auto recipro = Commands("recipro");
    ASSERT_EQ(recipro.size(), 1u);
    EXPECT_EQ(recipro[0].queue, "A");
    // The first pair is the cell the user returns to and stays (5, 2) in both modes; the target
    // follows, then the out, stay and back times.
    EXPECT_EQ(recipro[0].numbers, (std::vector<double>{5, 2, c.x, c.z, 0.25, 0.5, 0.125})) << c.mode << " " << c.shift_x;
  }
}

TEST_F(MovementPartTest, TossHandsHeightShareAndTimeToTheArc) {
  auto part = NewPart<act::toss_t>();
  EXPECT_EQ(part->height, 1.0f);
  EXPECT_EQ(part->time, 1.0);
  EXPECT_EQ(part->share, 1.0);
  part->height = 3.0f;
  part->share = 0.5;
  part->time = 0.75;
  // A toss is still emitted with the object motion flag set, unlike the walk and the out-and-back.
  Emit(*part, 0.25, true);
  const auto tossed = Commands("toss");
  ASSERT_EQ(tossed.size(), 1u);
  EXPECT_EQ(tossed[0].queue, "B");
  EXPECT_EQ(tossed[0].unit, kUser);
  EXPECT_EQ(tossed[0].start, 0.25);
  EXPECT_EQ(tossed[0].numbers, (std::vector<double>{3.0, 0.5, 0.75}));
}

TEST_F(MovementPartTest, RiseLocatesTheCarriedThenLightsAndLifts) {
  // A relocation pairs a unit with its old and new cell. Rise uses the old one, so the carried
  // unit is located at (1, 1) and not at (8, 8).
  action.user.relocations = {{kCarried, {{1, 1}, {8, 8}}}};
  auto part = NewPart<act::rise_t>();
  part->rate = 2.0;
  Emit(*part, 0.25);
  EXPECT_EQ(Names(), (std::vector<std::string>{"locate", "play_effect", "launch"}));
  EXPECT_EQ(commands[0].unit, kCarried);
  EXPECT_EQ(commands[0].numbers, (std::vector<double>{1, 1}));
  const auto lit = Commands("play_effect");
  EXPECT_EQ(lit[0].numbers, (std::vector<double>{41, 2, 2}));
  EXPECT_EQ(Commands("launch")[0].numbers, (std::vector<double>{2.0}));
  for (const auto& played : commands) EXPECT_EQ(played.queue, "B");
}

TEST_F(MovementPartTest, FallDropsLandsPausesAndStepsBackInOrder) {
  action.look_area = {8, 4, 9, 5};
  action.user.relocations = {{kCarried, {{1, 1}, {8, 8}}}};
  auto part = NewPart<act::fall_t>();
  part->drop_rate = 3.0;
  part->pause = 0.25;
  part->land_time = 0.5;
  part->land_height = 2.0f;
  Emit(*part, 0.5);
  EXPECT_EQ(Names(), (std::vector<std::string>{"locate", "place_at", "subside", "play_effect", "play_effect",
                                               "stepback", "play_effect"}));
  // The drop is placed over the corner of look_area, while the first two effects play at the
  // user's area (2, 2) and the last at to_area (5, 2), where the step back ends.
  EXPECT_EQ(Commands("place_at")[0].numbers, (std::vector<double>{8, 4, 60}));
  EXPECT_EQ(Commands("subside")[0].numbers, (std::vector<double>{3.0}));
  const auto effects = Commands("play_effect");
  ASSERT_EQ(effects.size(), 3u);
  EXPECT_EQ(effects[0].numbers, (std::vector<double>{41, 2, 2}));
  EXPECT_EQ(effects[1].numbers, (std::vector<double>{40, 2, 2}));
  EXPECT_EQ(effects[2].numbers, (std::vector<double>{41, 5, 2}));
  const double landed = 0.5 + 0.0625;  // the 0.05 s settle ends on the next frame
  EXPECT_EQ(effects[0].start, landed);
  EXPECT_EQ(effects[1].start, landed);
  const auto stepped = Commands("stepback");
  EXPECT_EQ(stepped[0].start, landed + 0.25);
  // The target cell comes first, then the user's direction, land_height and land_time.
  EXPECT_EQ(stepped[0].numbers, (std::vector<double>{5, 2, 6, 2.0, 0.5}));
}

// The user lands on, and steps back to, the top-left cells of its areas, whatever its size.
TEST_F(MovementPartTest, FallPointsAreTheTopLeftCellsOfTheUsersAreas) {
  for (const std::int32_t size : {1, 2}) {
    commands.clear();
    velkor::info::unitinf_t info{};
    // Copying the bytes sets the size without relying on the declared type of the field.
    std::memcpy(info.unknown_16, &size, sizeof size);
    action.user.info = &info;
    action.user.to_area = {5, 2, 5 + size, 2 + size};
    action.look_area = {8, 4, 8 + size, 4 + size};
    Emit(*NewPart<act::fall_t>(), 0.25);
    EXPECT_EQ(Commands("place_at")[0].numbers, (std::vector<double>{8, 4, 60})) << size;
    const auto stepped = Commands("stepback");
    EXPECT_EQ(stepped[0].numbers[0], 5) << size;
    EXPECT_EQ(stepped[0].numbers[1], 2) << size;
  }
}

class WarpPartTest : public MovementPartTest {
 protected:
  WarpPartTest() {
    act::subject_t& subject = action.subjects.emplace_back();
    subject.serial = kOther;
    subject.area = {3, 3, 4, 4};
    subject.to_area = {9, 9, 10, 10};
    subject.relocations = {{kCarried, {{3, 4}, {9, 10}}}};
    // hit_subjects holds the address of the element in action.subjects, so that element must stay
    // in place while a part is emitted. It also means later edits through action.subjects[0] are
    // seen by the part.
    action.hit_subjects.push_back(&subject);
  }

  void EmitWarp(std::int32_t mode) {
    auto part = NewPart<act::warp_t>();
    part->mode = mode;
    Emit(*part, 0.25);
  }
};

TEST_F(WarpPartTest, OtherModesAndNoHitSubjectsEmitNothing) {
  EmitWarp(0);
  EmitWarp(3);
  // Modes 0 and 3 ran with a hit subject present; modes 1 and 2, which do emit for one, now run
  // without. Nothing is cleared in between, so the final check covers all four calls.
  action.hit_subjects.clear();
  EmitWarp(1);
  EmitWarp(2);
  EXPECT_TRUE(commands.empty());
}

TEST_F(WarpPartTest, VanishLocatesLightsAndLiftsFromTheOldCell) {
  EmitWarp(1);
  // The carried unit is located before its carrier, each at the cell it is leaving: (3, 4), then
  // (3, 3).
  EXPECT_EQ(Names(), (std::vector<std::string>{"locate", "locate", "play_effect", "launch"}));
  EXPECT_EQ(commands[0].unit, kCarried);
  EXPECT_EQ(commands[0].numbers, (std::vector<double>{3, 4}));
  EXPECT_EQ(Commands("locate")[1].numbers, (std::vector<double>{3, 3}));
  EXPECT_EQ(Commands("play_effect")[0].numbers, (std::vector<double>{41, 3, 3}));
  EXPECT_EQ(Commands("launch")[0].numbers, (std::vector<double>{1.0}));
  for (const auto& played : commands) EXPECT_EQ(played.queue, "A");
}

TEST_F(WarpPartTest, AppearLooksForAHudSubjectThenDropsItOnTheNewCell) {
  // A nonzero side_word makes this a HUD subject, which is what brings in end_regard and look_at
  // ahead of the drop.
  action.subjects[0].side_word = 1;
  EmitWarp(2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"end_regard", "look_at", "locate", "locate", "subside",
                                               "play_effect", "play_effect"}));
  EXPECT_EQ(Commands("locate")[0].numbers, (std::vector<double>{9, 10}));
  EXPECT_EQ(Commands("locate")[1].numbers, (std::vector<double>{9, 9}));
  const auto effects = Commands("play_effect");
  EXPECT_EQ(effects[0].numbers, (std::vector<double>{41, 9, 9}));
  EXPECT_EQ(effects[1].numbers, (std::vector<double>{40, 9, 9}));
  // As in the fall, the effects wait for the 0.05 s settle, which ends 0.0625 s after the start.
  EXPECT_EQ(effects[0].start, 0.25 + 0.0625);
}

}  // namespace
