/*
 * Checks how a knock-back turns distance into flight time, delays the later moments of the action,
 * and plays out as commands for each subject and the units it runs into. A test adds subjects and
 * links to the fixture's action and sets the part's power. It then calls Plan to look at computed
 * times, or Emit to look at recorded commands. Emit works from the link delays it finds, so a test
 * can set them by hand without planning first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/act/motion/blow_part.h"
#include "battle/act/snapshots/pre_unit.h"
#include "tests/battle/act/part_fixture.h"

namespace {

namespace act = velkor::battle::act;
using velkor::battle::grid_point_t;
using velkor::battle::grid_rect_t;

// The upper bounds lie one past the cell: Cell(4, 1) is {4, 1, 5, 2}.
grid_rect_t Cell(std::int32_t x, std::int32_t z) { return {x, z, x + 1, z + 1}; }

// With no_share set, the unit run into makes the knocked one fly its full way and bounce back,
// where otherwise the flight is shared up to the collision.
std::shared_ptr<act::pileup_t> Pileup(std::int32_t unit, grid_rect_t from, grid_rect_t to, bool no_share = false) {
  act::pre_unit_t snapshot;
  snapshot.unit = unit;
  auto pileup = std::make_shared<act::pileup_t>(snapshot);
  pileup->from_area = from;
  pileup->to_area = to;
  pileup->no_share = no_share ? 1 : 0;
  return pileup;
}

class BlowPartTest : public act_test::PartFixture {
 protected:
  BlowPartTest() { action.user.direction = 2; }

  // Use the returned reference before adding another subject, since growing the list may move the
  // earlier ones.
  act::subject_t& AddSubject(std::int32_t unit, grid_rect_t from, grid_rect_t to) {
    act::subject_t& subject = action.subjects.emplace_back();
    subject.serial = unit;
    subject.area = from;
    subject.to_area = to;
    // Direction 6 is the opposite of the user's 2, so the subject turns to face the blow.
    subject.hit_dir = 6;
    return subject;
  }

  // The part under test, as its event's defaults make it.
  std::unique_ptr<act::blow_t> part = NewPart<act::blow_t>();

  static constexpr std::int32_t kFirst = 0x20000002;
  static constexpr std::int32_t kSecond = 0x20000003;
  static constexpr std::int32_t kThird = 0x20000004;
  // The flight added to every knock's slide: lift x 0.05.
  static constexpr double kLiftTime = static_cast<double>(0.9f) * 0.05;
};

TEST_F(BlowPartTest, ReadsItsItemsAndKeepsItsFixedValues) {
  EXPECT_EQ(part->power, 0.0);
  EXPECT_FALSE(part->face_hit);
  EXPECT_FALSE(part->cube);
  // The lift is a float, and 0.9f widened to double is not 0.9. That is why exact expectations
  // elsewhere write static_cast<double>(0.9f).
  EXPECT_EQ(part->lift, 0.9f);
  EXPECT_EQ(part->tail, 0.15);
}

// Time is the straight-line distance, or its cube root when cube is set, times power. From 0,0 to
// 3,4 the distance is 5, so power 0.5 gives 2.5.
TEST_F(BlowPartTest, FlightTimeGrowsWithTheDistanceOrItsCubeRoot) {
  struct Case {
    double power;
    bool cube;
    grid_point_t from, to;
    double time;
  } cases[] = {
      {0.2, false, {1, 1}, {4, 1}, 3.0 * 0.2},
      {0.2, true, {1, 1}, {4, 1}, std::pow(3.0, 0.3333333333333333) * 0.2},
      {0.5, false, {0, 0}, {3, 4}, 2.5},
      {0.5, false, {2, 2}, {2, 2}, 0.0},
  };
  for (const auto& c : cases) {
    part->power = c.power;
    part->cube = c.cube;
    // An exact comparison, so the table must build its numbers with the same operations, including
    // the rounded exponent for one third.
    EXPECT_EQ(part->blow_time(c.from, c.to), c.time) << c.power << " " << c.cube;
  }
}

TEST_F(BlowPartTest, FlightFactorSharesTheWayToTheCollisionUnlessTheFlightIsHeld) {
  part->power = 0.5;
  const auto shared = Pileup(kThird, Cell(3, 0), Cell(4, 0));
  const auto held = Pileup(kThird, Cell(3, 0), Cell(4, 0), true);
  struct Case {
    const act::pileup_t* pileup;
    grid_point_t from, to, at;
    double factor, time;
  } cases[] = {
      {nullptr, {0, 0}, {2, 0}, {1, 0}, 1.0 / 2.0, 1.0},
      {nullptr, {0, 0}, {2, 0}, {3, 0}, 9.0 / 10.0, 1.0},
      {shared.get(), {0, 0}, {2, 0}, {2, 0}, 1.0, 1.0},
      {nullptr, {2, 0}, {2, 0}, {2, 0}, 1.0, 0.0},  // all at one cell: factor 1
      {held.get(), {0, 0}, {2, 0}, {1, 0}, 1.0, kLiftTime + 1.0},
      {shared.get(), {2, 0}, {2, 0}, {3, 0}, 1.0, kLiftTime},  // not moved: the flight is held
  };
  for (const auto& c : cases) {
    const auto flight = part->flight(c.from, c.to, c.pileup, c.at);
    EXPECT_EQ(flight.factor, c.factor) << c.at.x;
    EXPECT_EQ(flight.time, c.time) << c.at.x;
  }
}

TEST_F(BlowPartTest, EachSubjectsFlightPushesMoments3And8Later) {
  // A subject that did not move, then two that ran into a unit on their new cell.
  AddSubject(kFirst, Cell(1, 1), Cell(1, 1));
  AddSubject(kSecond, Cell(0, 0), Cell(2, 0)).pileup = Pileup(kThird, Cell(2, 0), Cell(2, 0));
  AddSubject(kThird, Cell(0, 5), Cell(4, 5)).pileup = Pileup(kFirst, Cell(4, 5), Cell(4, 5));
  timing.moments[3] = 1.0;
  timing.moments[8] = 2.0;
  part->power = 0.175;
  Plan(*part, 0.0);
  // Each flight costs its cells times power, plus the tail of 0.15: 0.5 here and 0.85 for the
  // longer one. Both moments move by the sum, 1.35, as flights follow one another. The unmoved
  // subject adds nothing, and moment 2 stays put.
  const double first = 2 * 0.175 + 0.15;
  const double second = 4 * 0.175 + 0.15;
  EXPECT_EQ(timing.moments[3], 1.0 + first + second);
  EXPECT_EQ(timing.moments[8], 2.0 + first + second);
  EXPECT_EQ(timing.moments[2], 0.0);
}

// A link's flight time is that of the unit running into it. The subject flies 1 cell in 0.5, so
// the first link is reached at 0.5. That unit flies 2 cells in 1.0 after a tail of 0.15, so the
// second is reached at 1.65. A delay is the reach plus the tail less a twentieth of the flight:
// 0.625, then 1.75.
TEST_F(BlowPartTest, LinksPassTheKnockOnWithTheirTimes) {
  act::subject_t& subject = AddSubject(kFirst, Cell(0, 0), Cell(1, 0));
  subject.links.push_back({{}, Pileup(kSecond, Cell(1, 0), Cell(3, 0)), nullptr, 0.0});
  subject.links.push_back({{}, Pileup(kThird, Cell(3, 0), Cell(4, 0)), nullptr, 0.0});
  part->power = 0.5;
  Plan(*part, 0.0);
  const act::pileup_link_t& first = subject.links[0];
  EXPECT_EQ(first.flight_time, 0.5);
  EXPECT_EQ(first.factor, 1.0);
  EXPECT_EQ(first.reach_time, 0.5);
  EXPECT_EQ(first.delay, 0.5 + 0.15 - 0.5 * 0.05);
  const act::pileup_link_t& second = subject.links[1];
  EXPECT_EQ(second.flight_time, 1.0);  // the second unit's two cells
  EXPECT_EQ(second.factor, 1.0);
  EXPECT_EQ(second.reach_time, 0.5 + 0.15 + 1.0);
  EXPECT_EQ(second.delay, second.reach_time + 0.15 - 1.0 * 0.05);
  EXPECT_EQ(timing.moments[8], second.reach_time + 0.15);
  EXPECT_EQ(timing.moments[3], second.reach_time + 0.15);
}

TEST_F(BlowPartTest, AnUnmovedSubjectOnlyTurnsToItsHit) {
  AddSubject(kFirst, Cell(1, 1), Cell(1, 1));
  part->power = 0.5;
  Emit(*part, 0.25);
  // Power is set but there is no distance to cover, so neither a move nor a step is played.
  EXPECT_EQ(Names(), (std::vector<std::string>{"turn"}));
  EXPECT_EQ(commands[0].numbers[0], 6.0);
  EXPECT_EQ(commands[0].queue, "A");
}

TEST_F(BlowPartTest, AKnockedSubjectSlidesToItsNewCell) {
  AddSubject(kFirst, Cell(1, 1), Cell(4, 1));
  for (const bool face_hit : {false, true}) {
    Restart();
    part->power = 0.25;
    part->face_hit = face_hit;
    Emit(*part, 0.25);
    const auto moves = Commands("move2");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].start, 0.25);
    // Three cells at 0.25 take 0.75, plus the lift time of about 0.045. The third number is the
    // direction to face: the hit direction with face_hit, otherwise -1.
    EXPECT_EQ(moves[0].numbers, (std::vector<double>{4, 1, face_hit ? 6.0 : -1.0, 0.75 + kLiftTime, 0, 0}));
  }
}

TEST_F(BlowPartTest, AHeldFlightOvershootsAndBouncesBack) {
  // The final true marks the unit in the way as not sharing the flight, which makes the part play
  // a step in place of a move2.
  AddSubject(kFirst, Cell(1, 1), Cell(3, 1)).pileup = Pileup(kSecond, Cell(4, 1), Cell(4, 1), true);
  for (const bool face_hit : {false, true}) {
    Restart();
    part->power = 0.25;
    part->face_hit = face_hit;
    Emit(*part, 0.25);
    const std::vector<std::string> expected =
        face_hit ? std::vector<std::string>{"turn", "step"} : std::vector<std::string>{"step"};
    EXPECT_EQ(Names(), expected);
    const auto steps = Commands("step");
    ASSERT_EQ(steps.size(), 1u);
    // Two cells at 0.25 plus the lift time make about 0.545, and the tail brings the last number
    // to about 0.695.
    const double go = 0.5 + kLiftTime;
    // Cell 3,1 facing east (2), no hop out, 2.0 back, go, back 0.1, overshoot 0.9, stay go + tail.
    EXPECT_EQ(steps[0].numbers,
              (std::vector<double>{3, 1, 2, 0, 2.0, go, 0.1, static_cast<double>(0.9f), 0, go + 0.15}));
  }
}

TEST_F(BlowPartTest, LaterLinksWaitAndThudBeforeTheyMove) {
  act::subject_t& subject = AddSubject(kFirst, Cell(0, 0), Cell(1, 0));
  subject.links.push_back({{}, Pileup(kSecond, Cell(1, 0), Cell(2, 0)), nullptr, 0.0});
  subject.links.push_back({{}, Pileup(kThird, Cell(2, 0), Cell(3, 0)), nullptr, 0.0});
  // The delays are set by hand and count from the part's start at 0.25. A link with no delay moves
  // at once and silently; the one with 0.25 starts at 0.5, together with its thud.
  subject.links[0].delay = 0.0;
  subject.links[1].delay = 0.25;
  part->power = 0.25;
  Emit(*part, 0.25);
  EXPECT_EQ(Names(), (std::vector<std::string>{"move2", "move2", "play_sound", "move2"}));
  const auto moves = Commands("move2");
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].unit, kFirst);
  EXPECT_EQ(moves[1].unit, kSecond);
  EXPECT_EQ(moves[1].start, 0.25);
  EXPECT_EQ(moves[2].unit, kThird);
  EXPECT_EQ(moves[2].start, 0.5);
  const auto thud = Commands("play_sound");
  EXPECT_EQ(thud[0].text, "sb005");
  EXPECT_EQ(thud[0].start, 0.5);
}

// A motion number of 0 shows an inactive subject before it moves and gives it an owner. With
// number 1 the subject moves without being shown.
TEST_F(BlowPartTest, InactiveSubjectsAreShownUnlessTheMotionSaysNot) {
  AddSubject(kFirst, Cell(0, 0), Cell(2, 0)).ai_inactive = 1;
  part->power = 0.25;
  Emit(*part, 0.25);
  EXPECT_EQ(Names(), (std::vector<std::string>{"show", "move2"}));
  EXPECT_TRUE(action.subjects[0].owner);

  Restart();
  motion.number = 1;
  Emit(*part, 0.25);
  EXPECT_EQ(Names(), (std::vector<std::string>{"move2"}));
}

}  // namespace
