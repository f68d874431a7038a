/*
 * Runs the step part of a skill motion against a made-up action and timing, and checks the "step"
 * commands it leaves behind: which units move, how far, which way and for how long. The fixture's
 * user stands on one cell facing direction 2, and the tests add subjects, modifier bits or record
 * fields on top of that. Emit writes the commands for a given time and the recorded number lists
 * are read back through step_numbers_t. Tables of cases call Restart before emitting, since the
 * checks count the commands of the current case alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "battle/act/motion/modifier_bits.h"
#include "battle/act/motion/step_part.h"
#include "battle/stratum/grid.h"
#include "tests/battle/act/part_fixture.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace act = velkor::battle::act;

constexpr std::uint32_t kApproach = 1u << 23;
constexpr std::uint32_t kKeepSize = 1u << 27;

// A unit record of the given size in cells.
velkor::info::unitinf_t SizedInfo(std::int32_t size) {
  // The braces zero every other field, so a test sees the effect of the size alone. The size goes
  // in as raw bytes at the start of unknown_16, which memcpy can do whatever the field's type or
  // alignment.
  velkor::info::unitinf_t info{};
  std::memcpy(info.unknown_16, &size, sizeof size);
  return info;
}

// The step command's numbers by name.
struct step_numbers_t {
  // Index 8 is skipped on purpose: 7 is the length and 9 the duration. at() throws on a list that
  // is too short, which fails the test instead of reading past the end. A list longer than ten
  // numbers must hold at least twelve, as the target takes both 10 and 11.
  explicit step_numbers_t(const std::vector<double>& numbers)
      : x(numbers.at(0)),
        z(numbers.at(1)),
        direction(numbers.at(2)),
        arc_a(numbers.at(3)),
        arc_b(numbers.at(4)),
        go(numbers.at(5)),
        back(numbers.at(6)),
        length(numbers.at(7)),
        duration(numbers.at(9)) {
    if (numbers.size() > 10) target = {numbers.at(10), numbers.at(11)};
  }
  double x, z, direction, arc_a, arc_b, go, back, length, duration;
  std::vector<double> target;
};

class StepPartTest : public act_test::PartFixture {
 protected:
  StepPartTest() {
    action.user.serial = kUser;
    action.user.to_area = {4, 6, 5, 7};
    action.user.direction = 2;
    timing.moments[8] = 2.0;
  }

  // The returned reference points into action.subjects, so it holds until the vector next grows.
  // Use it at once, or reserve room before adding several subjects.
  act::subject_t& AddSubject(std::int32_t unit, std::int32_t level, const velkor::battle::grid_rect_t& area) {
    action.subjects.emplace_back();
    act::subject_t& subject = action.subjects.back();
    subject.serial = unit;
    subject.hit_level = level;
    subject.to_area = area;
    return subject;
  }

  // The second arc is half the first, so a test can expect one scale factor for both.
  std::unique_ptr<act::step_t> Part(std::uint32_t modifiers) {
    auto part = NewPart<act::step_t>(modifiers);
    part->arc_a = 1.0f;
    part->arc_b = 0.5f;
    return part;
  }

  std::vector<std::int32_t> SteppedUnits() const {
    std::vector<std::int32_t> units;
    for (const auto& step : Commands("step")) units.push_back(step.unit);
    return units;
  }

  static constexpr std::int32_t kUser = 0x20000001;
  static constexpr std::int32_t kHit = 0x20000002;
  static constexpr std::int32_t kPlain = 0x20000003;
};

// The subject with hit level 2 steps only when kStaged joins kSubjects; the one with level 0 needs
// kSubjects alone. With no bits set the user steps, but kSubjects by itself leaves the user out.
// When both step, the user's command comes first.
TEST_F(StepPartTest, ModifierBitsChooseTheSteppingUnits) {
  action.subjects.reserve(2);
  AddSubject(kHit, 2, {5, 6, 6, 7});
  AddSubject(kPlain, 0, {6, 6, 7, 7});
  struct Case {
    std::uint32_t modifiers;
    std::vector<std::int32_t> stepped;
  } cases[] = {
      {0, {kUser}},
      {act::modifier::kSubjects, {kPlain}},
      {act::modifier::kSubjects | act::modifier::kUser, {kUser, kPlain}},
      {act::modifier::kSubjects | act::modifier::kStaged, {kHit, kPlain}},
      {act::modifier::kUser, {kUser}},
  };
  for (const auto& c : cases) {
    Restart();
    Emit(*Part(c.modifiers), 0.0);
    EXPECT_EQ(SteppedUnits(), c.stepped) << std::hex << c.modifiers;
  }
}

// Size 3 lengthens 0.45 by 1.5 to 1.95, and a negative distance grows the same way to -1.95.
// Direction 3 multiplies that by the cube root of 2, giving about 2.457. kKeepSize leaves the
// length at 0.45 yet the arcs still grow by the root of 3. Without a record, trait 0x8 or 0x400
// scales the arcs by the root of 2 and leaves the length alone, even in direction 3.
TEST_F(StepPartTest, SizeAndTraitsScaleTheLengthAndTheArcs) {
  const auto size3 = SizedInfo(3);
  struct Case {
    const velkor::info::unitinf_t* info;
    std::int32_t traits;
    std::int32_t direction;
    std::uint32_t modifiers;
    float distance;
    double length, arc;
  } cases[] = {
      {&size3, 0, 2, 0, 0.45f, 1.95f, std::sqrt(3.0f)},
      {&size3, 0, 3, 0, 0.45f, 1.95f * std::pow(2.0f, 0.33333334f), std::sqrt(3.0f)},
      {&size3, 0, 3, kKeepSize, 0.45f, 0.45f, std::sqrt(3.0f)},
      {&size3, 0, 2, 0, -0.45f, -1.95f, std::sqrt(3.0f)},
      {nullptr, 0x8, 2, 0, 0.45f, 0.45f, std::sqrt(2.0f)},
      {nullptr, 0x400, 3, 0, 0.45f, 0.45f, std::sqrt(2.0f)},
      {nullptr, 0x1, 2, 0, 0.45f, 0.45f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.traits << " " << c.direction << " " << c.distance);
    Restart();
    action.user.info = c.info;
    action.user.side_word = c.traits;
    action.user.direction = c.direction;
    auto part = Part(c.modifiers);
    part->distance = c.distance;
    Emit(*part, 0.0);
    ASSERT_EQ(Commands("step").size(), 1u);
    const step_numbers_t step(Commands("step")[0].numbers);
    EXPECT_FLOAT_EQ(static_cast<float>(step.length), static_cast<float>(c.length));
    EXPECT_FLOAT_EQ(static_cast<float>(step.arc_a), static_cast<float>(c.arc));
    EXPECT_FLOAT_EQ(static_cast<float>(step.arc_b), static_cast<float>(c.arc * 0.5));
    EXPECT_EQ(step.direction, c.direction);
    EXPECT_EQ(step.x, 4.0);
    EXPECT_EQ(step.z, 6.0);
  }
}

// Return kind 2 takes moment 6 plus the hold, 1.25, but is cut off by moment 8 at 1.1. Kinds 4 and
// 0 use moment 8 without adding the hold. In the last row 1.1 - 1.5 would be -0.4, which becomes
// 0.
TEST_F(StepPartTest, TheStepLastsUntilItsReturnMomentPlusTheHold) {
  timing.moments[1] = 0.25;
  timing.moments[9] = 0.5;
  timing.moments[6] = 1.0;
  timing.moments[2] = 0.75;
  timing.moments[8] = 1.1;
  struct Case {
    std::int32_t return_at;
    double time, duration;
  } cases[] = {
      {1, 0.5, 0.5},        // moments 9 + 1, held 0.25: 1.0
      {2, 0.5, 0.6},        // min(1.25, 1.1) - 0.5
      {3, 0.25, 0.75},      // moment 2 + 0.25
      {4, 0.5, 0.6},        // moment 8
      {0, 0.5, 0.6},
      {2, 1.5, 0.0},        // never negative
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(act::step_duration(timing, c.return_at, 0.25, c.time), c.duration)
        << c.return_at << " " << c.time;
  }
}

TEST_F(StepPartTest, TheUserWaitsATenthAfterItsStepOnTheFirstChain) {
  auto part = Part(0);
  part->return_at = 4;  // moment 8
  part->go_time = 0.125;
  part->back_time = 0.25;
  Emit(*part, 0.5);
  ASSERT_EQ(Commands("step").size(), 1u);
  const auto step = Commands("step")[0];
  EXPECT_EQ(step.queue, "A");
  EXPECT_EQ(step.start, 0.5);
  const step_numbers_t numbers(step.numbers);
  EXPECT_EQ(numbers.go, 0.125);
  EXPECT_EQ(numbers.back, 0.25);
  EXPECT_EQ(numbers.duration, 1.5);  // moment 8 is 2.0
  // The recorded step is a moment: the wait behind it starts with it.
  std::vector<double> waits;
  // One frame is taken off because the wait starts a frame after the step it follows. The last
  // wait on queue A is the one behind the step.
  for (const auto& played : view.played)
    if (played.command == "wait_time" && played.queue == "A") waits.push_back(played.start - act_test::kFrame);
  EXPECT_EQ(waits.back(), 0.5);
}

// The opposite of direction d is (d + 4) modulo 8, so 5 turns into 1. A user direction outside 0
// to 7, here 8 and -1, gives -1.
TEST_F(StepPartTest, SubjectsStepAwayFromTheUser) {
  AddSubject(kPlain, 0, {6, 6, 7, 7});
  struct Case {
    std::int32_t user_direction, subject_direction;
  } cases[] = {{2, 6}, {5, 1}, {0, 4}, {8, -1}, {-1, -1}};
  for (const auto& c : cases) {
    Restart();
    action.user.direction = c.user_direction;
    Emit(*Part(act::modifier::kSubjects), 0.0);
    ASSERT_EQ(Commands("step").size(), 1u);
    EXPECT_EQ(step_numbers_t(Commands("step")[0].numbers).direction, c.subject_direction) << c.user_direction;
  }
}

TEST_F(StepPartTest, AnApproachAimsAtTheUsersSpotShiftedBySizeDifference) {
  // The subject keeps a pointer to this record, so it has to outlive the Emit below.
  const auto size2 = SizedInfo(2);
  action.subjects.reserve(2);
  AddSubject(kPlain, 0, {8, 6, 10, 8}).info = &size2;
  AddSubject(kPlain + 1, 0, {4, 8, 5, 9});
  auto part = Part(act::modifier::kSubjects | kApproach);
  part->distance = 0.5f;
  Emit(*part, 0.0);
  const auto steps = Commands("step");
  ASSERT_EQ(steps.size(), 2u);
  // The size-2 subject aims half a cell short of the user's centre in both coordinates.
  const velkor::battle::float_point_t user = velkor::battle::rect_center(action.user.to_area);
  const velkor::battle::float_point_t from = velkor::battle::rect_center({8, 6, 10, 8});
  const step_numbers_t big(steps[0].numbers);
  // A distance of 0.5 is used here as a fraction: the target lies halfway from the subject's
  // centre to the shifted spot. The shift of 0.5 is half the difference between size 2 and the
  // user's one cell.
  EXPECT_EQ(big.target, (std::vector<double>{from.x + 0.5f * (user.x - 0.5f - from.x),
                                             from.z + 0.5f * (user.z - 0.5f - from.z)}));
  EXPECT_EQ(big.length, 1.0);
  // Of the user's size: the plain step.
  const step_numbers_t same(steps[1].numbers);
  EXPECT_TRUE(same.target.empty());
  EXPECT_FLOAT_EQ(static_cast<float>(same.length), 0.5f);
}

// The third argument of Emit marks an object motion. Emit then records no step and leaves
// timing.step unset, although the bits select both user and subject; Plan is what sets the flag.
TEST_F(StepPartTest, AnObjectMotionStepsNobodyButThePlanStillMarksTheStep) {
  AddSubject(kPlain, 0, {6, 6, 7, 7});
  const auto part = Part(act::modifier::kSubjects | act::modifier::kUser);
  Emit(*part, 0.0, true);
  EXPECT_TRUE(Commands("step").empty());
  EXPECT_FALSE(timing.step);
  Plan(*part, 0.0);
  EXPECT_TRUE(timing.step);
}

}  // namespace
