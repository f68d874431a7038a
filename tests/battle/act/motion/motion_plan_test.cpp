/*
 * Checks how a motion's parts are timed, chosen, planned and emitted. A part is filed under anchor
 * flags and a time; resolve_time turns that pair into a time through the moments of the timing
 * record, and played_lists picks three of the motion's lists from stage, marked and moved.
 * plan_motion lets parts move the moments and applies the motion's end, while emit_motion hangs
 * parts on the waits of two anchor chains. Small recording parts note what they were given, so
 * that order and sharing can be compared. The last tests cover unit selectors and subject classes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/anchor_chain.h"
#include "battle/core/recording_view.h"
#include "battle/act/motion/motion_plan.h"
#include "battle/act/motion/motion_time.h"
#include "battle/act/runner.h"
#include "battle/act/timing.h"
#include "battle/act/motion/unit_selectors.h"
#include "scene/node/advancer.h"

namespace {

namespace act = velkor::battle::act;

// Moments 0 to 10 are 10.0, 11.0, ... so every moment is told apart.
act::timing_t NumberedMoments() {
  act::timing_t timing;
  for (std::size_t i = 0; i < timing.moments.size(); ++i) timing.moments[i] = 10.0 + static_cast<double>(i);
  return timing;
}

// One flag adds the time to its moment. With two, A being the moment of the lower flag and B that
// of the higher, the result is B + (time - B) * A: 0x200 | 0x400 at 0.5 gives 11 + (0.5 - 11) * 10
// = -94. The flag 0x100 counts as 0, so 0x100 | 0x400 leaves just B, 11. No flag means moment 3.
TEST(MotionPlanTime, AnchorFlagsResolveAgainstTheirMoments) {
  const act::timing_t timing = NumberedMoments();
  const double m0 = 10.0, m1 = 11.0, m2 = 12.0, m3 = 13.0, m6 = 16.0;
  struct Case {
    std::uint32_t anchor;
    double time, expected;
  } cases[] = {
      {0x200, 0.25, m0 + 0.25},
      {0x100, 0.25, 0.25},
      {0, 0.25, m3 + 0.25},
      {0x400, 0.5, m1 + 0.5},
      {0x800, 0.5, m6 + 0.5},
      {0x1000, 0.5, m2 + 0.5},
      {0x100 | 0x400, 0.25, m1 + (0.25 - m1) * 0.0},
      {0x200 | 0x400, 0.5, m1 + (0.5 - m1) * m0},
      {0x200 | 0x400, m1, m1},  // the time equal to B gives B itself
      {0x200 | 0x400 | 0x1000, 0.5, m1 + (0.5 - m1) * m0},  // a third flag is not read
      {0x800 | 0x1000, 1.0, m2 + (1.0 - m2) * m6},
      {0x2000, 0.5, m3 + 0.5},  // a bit outside the anchors counts as none
  };
  for (const auto& c : cases)
    EXPECT_EQ(act::resolve_time(timing, c.anchor, c.time), c.expected) << std::hex << c.anchor << " " << c.time;
}

TEST(MotionPlanTime, AnEqualityWithANotANumberMomentIsNeverMet) {
  act::timing_t timing = NumberedMoments();
  timing.moments[1] = std::numeric_limits<double>::quiet_NaN();
  // NaN is unequal even to itself, so passing the moment as its own time does not count as equal
  // to B. The result has to be tested with isnan for the same reason: EXPECT_EQ on two NaN values
  // fails.
  EXPECT_TRUE(std::isnan(act::resolve_time(timing, 0x200 | 0x400, timing.moments[1])));
}

TEST(TimedSuborderPoints, EachPointReadsItsMoment) {
  const act::timing_t timing = NumberedMoments();
  // Indexed by point. The order is not that of the moments: point 2 reads moment 5, 15.0, before
  // point 3 reads moment 1, 11.0. Points 7 and 8 both read moment 8, point 8 slightly later.
  const double expected[] = {0.0, 10.0, 15.0, 11.0, 16.0, 12.0, 13.0, 18.0, 18.0 + 0.03333333333333333};
  for (int point = 0; point <= 8; ++point)
    EXPECT_EQ(act::timing_point_time(timing, point), expected[point]) << point;
  // A point on either side of the range 0 to 8 gives 0.0, the same as point 0.
  for (const int other : {-1, 9, 100}) EXPECT_EQ(act::timing_point_time(timing, other), 0.0) << other;
  EXPECT_NE(act::timing_point_time(timing, 8), act::timing_point_time(timing, 7));
}

TEST(MotionPlanLists, StageMarksAndMovementChooseTheThreeLists) {
  const act::motion_t motion;
  struct Case {
    std::int32_t stage;
    bool marked, moved;
    const act::part_list_t *second, *third;
  } cases[] = {
      {2, false, false, &motion.staged_parts, &motion.still_parts},
      {3, true, true, &motion.staged_parts, &motion.moved_parts},
      {1, false, true, &motion.unmarked_parts, &motion.moved_parts},
      {1, true, false, &motion.marked_parts, &motion.still_parts},
      {0, true, false, &motion.marked_parts, &motion.still_parts},
  };
  for (const auto& c : cases) {
    // From stage 2 on the staged list is taken and the mark is ignored; below that the mark
    // decides between two lists. The results are compared by address, so they must point into this
    // motion, which has to outlive them.
    const auto lists = act::played_lists(motion, {c.stage, c.marked, c.moved});
    EXPECT_EQ(lists[0], &motion.parts);
    EXPECT_EQ(lists[1], c.second) << c.stage << c.marked;
    EXPECT_EQ(lists[2], c.third) << c.moved;
  }
}

// The end counts only when later than moment 3. Bit 16 then needs stage 2, bit 26 was refused at
// stage 1 even with marks, and bit 17 needs both stage 2 and marks; when such a need is not met,
// moment 3 moves alone. In the last row an end of 17.0 raises moments 2 and 3 from 12 and 13 but
// leaves moment 8 at 18.
TEST(MotionPlanEnd, TheEndMovesMomentThreeAndUnlessRestrictedTwoAndEight) {
  struct Case {
    std::uint32_t end_code;
    std::int32_t stage;
    bool marked;
    double end_time;
    double m2, m3, m8;
  } cases[] = {
      // The end at 13.5 (moment 3 + 0.5 under no anchor is 13.5 too): 0x100 anchors at the start.
      {0, 1, false, 20.0, 20.0, 20.0, 20.0},
      {0x20000, 1, false, 20.0, 12.0, 20.0, 18.0},  // bit 17, stage 1: moment 3 only
      {0x10000, 2, false, 20.0, 20.0, 20.0, 20.0},  // bit 16 qualifies from stage 2
      {0x20000, 2, false, 20.0, 12.0, 20.0, 18.0},  // bit 17 needs marked subjects
      {0x20000, 2, true, 20.0, 20.0, 20.0, 20.0},
      {0x4000000, 1, true, 20.0, 12.0, 20.0, 18.0},  // marked subjects below stage 2
      {0x80000, 1, false, 20.0, 20.0, 20.0, 20.0},   // other bits do not restrict
      {0, 1, false, 13.0, 12.0, 13.0, 18.0},          // not later than moment 3: nothing
      {0, 1, false, 12.5, 12.0, 13.0, 18.0},
      {0, 1, false, 17.0, 17.0, 17.0, 18.0},          // moments 2 and 8 only ever grow
  };
  for (const auto& c : cases) {
    act::motion_t motion;
    motion.end_code = c.end_code;
    motion.end_anchor = 0x100;
    motion.end_time = c.end_time;
    act::timing_t timing = NumberedMoments();
    act::extend_to_motion_end(motion, {c.stage, c.marked, false}, timing);
    SCOPED_TRACE(testing::Message() << std::hex << c.end_code << std::dec << " stage " << c.stage << " at "
                                    << c.end_time);
    EXPECT_EQ(timing.moments[2], c.m2);
    EXPECT_EQ(timing.moments[3], c.m3);
    EXPECT_EQ(timing.moments[8], c.m8);
  }
}

// Notes every plan call: its tag and the time it was given.
class noting_part_t : public act::part_t {
 public:
  // The notes vector is borrowed and must outlive the part. Since plan is const, the part can only
  // record through this pointer.
  noting_part_t(std::vector<std::string>* notes, std::string tag, bool timing)
      : notes_(notes), tag_(std::move(tag)), timing_(timing) {}
  bool has_timing() const override { return timing_; }
  void plan(act::runner_t&, act::action_t&, double time, act::timing_t& timing) const override {
    notes_->push_back(tag_ + "@" + std::to_string(time));
    // Pushing moment 1 later moves what is resolved against it afterwards.
    timing.moments[1] += 1.0;
  }
  void emit(const act::anchor_nodes_t&, act::runner_t&, act::action_t&, double, const act::timing_t&,
            const act::motion_t&, bool) const override {}

 private:
  std::vector<std::string>* notes_;
  std::string tag_;
  bool timing_;
};

class MotionPlanPass : public testing::Test {
 protected:
  void File(act::part_list_t& list, std::uint32_t anchor, double time, const std::string& tag) {
    // Filing creates the anchor and time groups on demand, and parts of one group keep the order
    // in which they were filed. It does not set the motion's has_timing.
    list[anchor][time].push_back(std::make_shared<noting_part_t>(&notes, tag, true));
  }

  std::vector<std::string> notes;
  // The noting parts never touch the runner, so it can do without a view here.
  act::runner_t runner{nullptr};
  act::action_t action;
};

TEST_F(MotionPlanPass, ListsPlanInOrderByAnchorThenTimeEachGroupResolvedBeforeItsParts) {
  act::motion_t motion;
  // Set by hand because filing a part does not do it; while it is false, plan_motion skips the
  // parts, as the next test shows.
  motion.has_timing = true;
  File(motion.still_parts, 0x100, 0.0, "still");
  File(motion.parts, 0x400, 0.5, "late");
  File(motion.parts, 0x100, 0.5, "second");
  File(motion.parts, 0x100, 0.25, "first");
  File(motion.parts, 0x400, 0.5, "late2");
  File(motion.unmarked_parts, 0x100, 0.0, "unmarked");
  File(motion.staged_parts, 0x100, 0.0, "staged");
  motion.parts[0x200][0.75];  // an empty group plans nothing
  act::timing_t timing = NumberedMoments();
  // Stage 1 without marks or movement plays parts, unmarked_parts and still_parts, so "staged"
  // must not appear. "first" and "second" each add 1.0 to moment 1, which makes it 13.0 and the
  // 0x400 group 13.5. "late2" gets 13.5 as well, although "late" has just pushed the moment to
  // 14.0, because a group is resolved once.
  act::plan_motion(motion, {1, false, false}, runner, action, timing);
  // Moment 1 is 11.0 when the 0x400 group resolves (two plans before it), then grows per plan.
  EXPECT_EQ(notes, (std::vector<std::string>{"first@0.250000", "second@0.500000", "late@13.500000",
                                             "late2@13.500000", "unmarked@0.000000", "still@0.000000"}));
}

TEST_F(MotionPlanPass, WithoutTimingPartsOnlyTheEndIsApplied) {
  act::motion_t motion;
  File(motion.parts, 0x100, 0.0, "part");
  motion.end_anchor = 0x100;
  motion.end_time = 30.0;
  act::timing_t timing = NumberedMoments();
  act::plan_motion(motion, {}, runner, action, timing);
  // The filed part says it has timing, yet the motion's own flag is what counts. The end at 30.0
  // is later than moment 3, so moments 2, 3 and 8 all move to it.
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(timing.moments[3], 30.0);
  EXPECT_EQ(timing.moments[2], 30.0);
  EXPECT_EQ(timing.moments[8], 30.0);
}

// Notes every emit call: its tag, its time and the anchors it was given.
class anchored_part_t : public act::part_t {
 public:
  struct note_t {
    std::string tag;
    double time;
    act::anchor_nodes_t nodes;
  };
  anchored_part_t(std::vector<note_t>* notes, std::string tag) : notes_(notes), tag_(std::move(tag)) {}
  void emit(const act::anchor_nodes_t& nodes, act::runner_t&, act::action_t&, double time, const act::timing_t&,
            const act::motion_t&, bool) const override {
    // The nodes are kept by value, so they can be compared after emit_motion has returned.
    notes_->push_back({tag_, time, nodes});
  }

 private:
  std::vector<note_t>* notes_;
  std::string tag_;
};

class MotionPlanEmit : public testing::Test {
 protected:
  void File(act::part_list_t& list, std::uint32_t anchor, double time, const std::string& tag) {
    list[anchor][time].push_back(std::make_shared<anchored_part_t>(&notes, tag));
  }
  const anchored_part_t::note_t& Note(const std::string& tag) const {
    // Gives the first note with the tag, so tags should differ within a test. Throwing ends the
    // test at once, which spares callers a null check.
    for (const auto& note : notes)
      if (note.tag == tag) return note;
    throw std::runtime_error("no emit of " + tag);
  }
  act::anchor_nodes_t Starts() const { return {chains.first.start, chains.second.start}; }
  // A wait is looked up by its exact time, and at() throws when the chain has none there. This
  // works because the times used are exact in binary.
  act::anchor_nodes_t Waits(double t) const { return {chains.first.anchors.at(t), chains.second.anchors.at(t)}; }

  // The order of these members matters: the view refers to the advancers, the chains are built
  // from the view's drivers and the runner takes its address, and members are initialised in the
  // order they are declared.
  velkor::advancer::container_t advancers;
  velkor::Interface::recording_view_t view{advancers};
  act::anchor_pair_t chains{{&view, view.wait_time(view.first_driver(), 0.0)},
                            {&view, view.wait_time(view.second_driver(), 0.0)}};
  std::vector<anchored_part_t::note_t> notes;
  act::runner_t runner{&view};
  act::action_t action;
};

TEST_F(MotionPlanEmit, PartsOfOneResolvedTimeShareOneWaitPerChainAndEarlyPartsHangOnTheStarts) {
  act::motion_t motion;
  File(motion.parts, 0x100, 0.0, "zero");
  File(motion.parts, 0x100, 0.5, "half");
  File(motion.parts, 0x200, 0.0, "moment 0");       // moment 0 is 0.5 too
  File(motion.parts, 0x400, -1.0, "before start");  // moment 1 - 1.0 is negative
  File(motion.parts, 0x800, 0.25, "later");
  File(motion.still_parts, 0x100, 0.5, "still");
  File(motion.moved_parts, 0x100, 0.5, "moved");
  // With these moments "half", "moment 0" and "still" all resolve to 0.5, "before start" to 0.5 -
  // 1.0 = -0.5 and "later" to 1.0 + 0.25 = 1.25. That leaves two waits per chain, 0.5 and 1.25;
  // times of zero or less use the start nodes and add none.
  act::timing_t timing;
  timing.moments[0] = 0.5;
  timing.moments[1] = 0.5;
  timing.moments[6] = 1.0;
  act::emit_motion(motion, {1, false, false}, chains, runner, action, timing, false);

  ASSERT_EQ(notes.size(), 6u) << "moved_parts are not played";
  EXPECT_EQ(Note("zero").nodes, Starts());
  EXPECT_EQ(Note("half").nodes, Waits(0.5));
  EXPECT_EQ(Note("moment 0").nodes, Waits(0.5));
  EXPECT_EQ(Note("before start").time, -0.5);
  EXPECT_EQ(Note("before start").nodes, Starts());
  EXPECT_EQ(Note("later").nodes, Waits(1.25));
  EXPECT_EQ(Note("still").nodes, Waits(0.5)) << "every list shares the chains' waits";
  EXPECT_EQ(chains.first.anchors.size(), 2u);
  EXPECT_EQ(chains.second.anchors.size(), 2u);
  // Waits are shared within a chain, not between the two: each chain has its own node for the same
  // time.
  EXPECT_NE(Waits(0.5).first, Waits(0.5).second);
}

TEST_F(MotionPlanEmit, ATimeThatIsNotANumberHangsOnTheStartsAndKeysNoWait) {
  act::motion_t motion;
  File(motion.parts, 0x400, 0.5, "no number");
  File(motion.parts, 0x800, 0.5, "after it");
  act::timing_t timing;
  timing.moments[1] = std::numeric_limits<double>::quiet_NaN();
  timing.moments[6] = 1.0;
  act::emit_motion(motion, {}, chains, runner, action, timing, false);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(Note("no number").nodes, Starts());
  // The part after the bad one still gets its own wait at 1.0 + 0.5, and that is the single wait
  // counted below, so NaN added none.
  EXPECT_EQ(Note("after it").nodes, Waits(1.5));
  EXPECT_EQ(chains.first.anchors.size(), 1u);
}

TEST(MotionPlanSelectors, ModifierBitsPickTheUnitsOfStepsFadesAndScales) {
  constexpr std::uint32_t hit = 1u << 16, user = 1u << 21, subjects = 1u << 22, marked = 1u << 26;
  struct Case {
    std::uint32_t bits;
    act::unit_selectors_t step, fade;
  } cases[] = {
      {0, {true, false, false, false}, {true, true, true, true}},
      {user, {true, false, false, false}, {true, false, false, false}},
      {subjects, {false, true, false, false}, {false, true, false, false}},
      {subjects | marked, {false, true, true, false}, {false, true, true, false}},
      {subjects | hit, {false, true, false, true}, {false, true, false, true}},
      {user | subjects | hit | marked, {true, true, true, true}, {true, true, true, true}},
      {marked | hit, {true, false, false, false}, {true, true, true, true}},  // without bit 22: none
  };
  const auto same = [](const act::unit_selectors_t& a, const act::unit_selectors_t& b) {
    return a.user == b.user && a.plain == b.plain && a.marked == b.marked && a.hit == b.hit;
  };
  // Without bit 22 a step moves just the user, whatever the marked and hit bits say. A fade
  // differs when bits 21 and 22 are both clear: it then takes all units. With bit 22 plain
  // subjects are always in, and bits 26 and 16 add the marked and the hit ones.
  for (const auto& c : cases) {
    EXPECT_TRUE(same(act::step_selectors(c.bits), c.step)) << std::hex << c.bits;
    EXPECT_TRUE(same(act::fade_selectors(c.bits), c.fade)) << std::hex << c.bits;
  }
}

TEST(MotionPlanSelectors, SubjectsAreHitMarkedOrPlainAndSelectedByTheirClass) {
  using act::subject_class_t;
  struct Case {
    bool missed;
    std::int32_t level;
    bool cue_source;
    subject_class_t expected;
  } cases[] = {
      {false, 2, false, subject_class_t::hit},   {false, 3, true, subject_class_t::hit},
      {true, 3, true, subject_class_t::marked},  {false, 1, true, subject_class_t::marked},
      {true, 2, false, subject_class_t::plain},  {false, 1, false, subject_class_t::plain},
  };
  // A subject is hit when it was not missed and its level is 2 or 3; this goes before the cue
  // source. Otherwise a cue source makes it marked, even when missed at level 3, and the rest are
  // plain.
  for (const auto& c : cases)
    EXPECT_EQ(act::subject_class(c.missed, c.level, c.cue_source), c.expected) << c.missed << c.level << c.cue_source;
  // The first field selects the user, which is no subject class, so it must not make any of the
  // three checks true.
  const act::unit_selectors_t only_marked{true, false, true, false};
  EXPECT_TRUE(act::selects(only_marked, subject_class_t::marked));
  EXPECT_FALSE(act::selects(only_marked, subject_class_t::hit));
  EXPECT_FALSE(act::selects(only_marked, subject_class_t::plain));
}

}  // namespace
