// Detection switched on and off, floor objects cleared, hit enemies hidden and the retreat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/markers/detection_suborders.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/orders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle_records/bt_text.h"
#include "battle/logic/actions/action_factory.h"
#include "battle/logic/floor/detection_actions.h"
#include "battle/logic/execution/effect_evaluations.h"
#include "data/party/player_status_record.h"
#include "data/sections/latest_result.h"
#include "tests/battle/logic/order_kinds.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle/logic/suborder_lists.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;

// As the duration of a detector this value means no end; a smaller one such as 3 is a number of
// turns and makes a timed entry.
constexpr std::int32_t kPermanent = 0x7fffffff;
// Tells a detector to leave the vision mode as it is. It is the default for word 40, so records
// that do not name a mode never change it.
constexpr std::int32_t kVisionUnchanged = static_cast<std::int32_t>(0x80000000u);

// The words mean different things by kind. For kind 16 they are the detection bits, the duration
// and the vision mode; for kind 19 they are the mask of what to clear and the id of the message;
// for kind 67 word 32 holds the bits to remove.
velkor::info::skillinf_t Record(std::int32_t kind, std::int32_t word32, std::int32_t word36 = 0,
                                std::int32_t word40 = kVisionUnchanged) {
  auto record = Effect(0x22800a00, kind);
  rules_test::SetAt(record, 32, word32);
  rules_test::SetAt(record, 36, word36);
  rules_test::SetAt(record, 40, word40);
  return record;
}

class DetectionActionsTest : public rules_test::PlacedUseTest {
 protected:
  DetectionActionsTest() : PlacedUseTest(0x22000a00) {}
  void SetUp() override {
    PlacedUseTest::SetUp();
    // The entries below are written over the loaded text, so this call has to come first.
    load_bt_text();
    get_bt_text_group(2)[7] = velkor::make_basic_string("The map is known.");
    get_bt_text_group(2)[284] = velkor::make_basic_string("Known: <str>.");
    get_bt_text_group(2)[350] = velkor::make_basic_string("Cleared.");
    get_bt_text_group(0)[289] = velkor::make_basic_string("%s, %s");
    // Each name is its own id as text, so an expected line such as "290, 295" shows directly which
    // entries were picked.
    for (std::int32_t id = 290; id <= 295; ++id)
      get_bt_text_group(0)[id] = velkor::make_basic_string(std::to_string(id).c_str());
    // The detection flags belong to the running system, so they are emptied here and again in
    // TearDown to keep tests apart.
    flags().added.clear();
    *flags().values = {};
  }
  void TearDown() override {
    reset_bt_text();
    flags().added.clear();
    *flags().values = {};
    PlacedUseTest::TearDown();
  }
  static combined_flags_t& flags() { return current_system()->conditions; }
  // Runs the step that acts once for the whole use, with no targets. The cast to a reference
  // throws if the record's kind has no such step, which fails the test instead of skipping it.
  bool Run(const velkor::info::skillinf_t& record) {
    action_ = logic::make_action(record, use_, touched_, nullptr);
    return dynamic_cast<logic::has_global_before_compute_t&>(*action_).before_compute({});
  }
  // A trap lying at a cell, hidden or not; its serial.
  std::int32_t Trap(grid_point_t cell, std::int32_t kind, bool hidden = false) {
    LayTrap(cell, kind);
    // Relies on LayTrap adding the new object at the end of the list.
    const auto& object = current_system()->lowers.entries.back().object;
    dynamic_cast<unit::ltrap_t&>(*object).ext = hidden;
    return object->serial;
  }
  std::vector<std::int32_t> Lying() const {
    std::vector<std::int32_t> serials;
    for (const auto& entry : current_system()->lowers.entries) serials.push_back(entry.object->serial);
    // Sorted so that comparisons do not depend on the order in which objects lie in the list.
    std::sort(serials.begin(), serials.end());
    return serials;
  }

  std::unique_ptr<logic::action_t> action_;
};

TEST_F(DetectionActionsTest, ADetectorIsPermanentOrTimedAndUpdatesTheMarkers) {
  (*flags().values)[1] = 0x40;
  EXPECT_TRUE(Run(Record(16, 0x02, kPermanent)));
  EXPECT_EQ(logic::permanent_detection(flags()), 0x02u);
  EXPECT_TRUE(flags().added.empty());
  // Slot 0 is the union of all sources: 0x40 from slot 1 and the permanent 0x02 give 0x42. The
  // timed 0x04 added below turns it into 0x46.
  EXPECT_EQ((*flags().values)[0], 0x42u);

  EXPECT_TRUE(Run(Record(16, 0x04, 3)));
  ASSERT_EQ(flags().added.size(), 1u);
  EXPECT_EQ(flags().added[0].condition_id, 3) << "three turns";
  EXPECT_EQ(flags().added[0].flags, 0x04u);
  EXPECT_EQ(logic::permanent_detection(flags()), 0x02u);
  EXPECT_EQ((*flags().values)[0], 0x46u);
  const auto markers = rules_test::SubordersOf<act::update_marker_t>(act_);
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[1]->serial, 0x46) << "the marker value after the change";
  // The time is not a number, which equals nothing, itself included, so it has to be tested with
  // isnan.
  EXPECT_TRUE(std::isnan(markers[1]->time));
}

// Bit 0x02 is named by text 290, 0x08 by 292, 0x10 by 293 and 0x40 by 295. Bit 0x01 replaces the
// list with the line about the map, and 0x80 has no name, so it logs nothing.
TEST_F(DetectionActionsTest, TheLineNamesTheMapOrTheDetectedKinds) {
  const struct {
    std::int32_t bits;
    const char* line;  // empty: none
  } cases[] = {
      {0x01 | 0x02, "The map is known."},
      {0x02 | 0x40, "Known: 290, 295."},
      {0x08 | 0x10, "Known: 292."},  // the third kind covers the fourth
      {0x10, "Known: 293."},
      {0x80, ""},
  };
  for (const auto& c : cases) {
    // Only the log is cleared between cases. Timed bits of earlier cases stay in the flags, and
    // the line still names just the bits of the current record: 0x10 alone gives 293 although 0x08
    // is still active.
    act_.log_suborders.clear();
    Run(Record(16, c.bits, 2));
    std::vector<std::string> lines;
    for (const auto* line : rules_test::SubordersOf<act::show_log_t<4>>(act_)) lines.push_back(*line->text);
    EXPECT_EQ(lines, c.line[0] != '\0' ? std::vector<std::string>{c.line} : std::vector<std::string>{})
        << c.bits;
  }
}

TEST_F(DetectionActionsTest, TrapDetectionShowsTheHiddenTrapsTheFirstWithItsSound) {
  const std::int32_t first = Trap({2, 1}, 4, true);
  // Already visible, so it gets no suborder. Lying between the two hidden traps, it also shows
  // that the sound belongs to the first trap revealed.
  const std::int32_t shown = Trap({3, 1}, 4, false);
  const std::int32_t second = Trap({4, 1}, 4, true);
  Run(Record(16, 0x08, 2));
  const auto ignited = rules_test::SubordersOf<act::ignite_actor_t>(act_);
  ASSERT_EQ(ignited.size(), 2u);
  EXPECT_EQ(ignited[0]->unit, first);
  EXPECT_EQ(ignited[0]->fade_in, 1);
  EXPECT_EQ(ignited[0]->sound, 1);
  EXPECT_EQ(ignited[1]->unit, second);
  EXPECT_EQ(ignited[1]->sound, 0);
  for (const auto& entry : current_system()->lowers.entries)
    EXPECT_FALSE(dynamic_cast<unit::ltrap_t&>(*entry.object).ext) << entry.object->serial;
  (void)shown;

  act_.log_suborders.clear();
  // Another hidden trap is laid so that there is something to reveal; without it the empty result
  // would prove nothing about the missing bit.
  Trap({5, 1}, 4, true);
  Run(Record(16, 0x04, 2));
  EXPECT_TRUE(rules_test::SubordersOf<act::ignite_actor_t>(act_).empty()) << "only with bit 3";
}

TEST_F(DetectionActionsTest, ANewVisionModeResetsThePlayersVision) {
  velkor::data::player_status_t& status = velkor::data::player_status();
  // The player status and the vision mode outlive this test, so both are saved here and put back
  // at the end.
  const std::int32_t saved_vision = status.vision;
  const std::int32_t saved_mode = flags().vision_floor;
  const struct {
    std::int32_t current;
    std::int32_t record;
    std::int32_t mode;
    std::int32_t vision;
  } cases[] = {{0, 3, 3, 0}, {3, 3, 3, 9}, {2, kVisionUnchanged, 2, 9}};
  // Going from mode 0 to 3 drops the player's vision from 9 to 0. Asking for mode 3 while it is
  // already 3, or for no change, leaves the 9.
  for (const auto& c : cases) {
    flags().vision_floor = c.current;
    status.vision = 9;
    Run(Record(16, 0x02, 2, c.record));
    EXPECT_EQ(flags().vision_floor, c.mode) << c.current << ' ' << c.record;
    EXPECT_EQ(status.vision, c.vision) << c.current << ' ' << c.record;
  }
  status.vision = saved_vision;
  flags().vision_floor = saved_mode;
}

TEST_F(DetectionActionsTest, JammingClearsBitsAndDropsEmptiedEntries) {
  (*flags().values)[1] = 0x04;
  logic::permanent_detection(flags()) = 0x06;
  // The mask 0x24 empties the first and third entries, which are dropped, and cuts 0x0C to 0x08.
  // Permanent 0x06 becomes 0x02. With the untouched 0x04 of slot 1 the union is 0x02 | 0x08 | 0x04
  // = 0x0E.
  flags().added = {{3, 0x04}, {5, 0x0C}, {2, 0x20}};
  flags().update();
  EXPECT_TRUE(Run(Record(67, 0x04 | 0x20)));
  EXPECT_EQ(logic::permanent_detection(flags()), 0x02u);
  ASSERT_EQ(flags().added.size(), 1u);
  EXPECT_EQ(flags().added[0].condition_id, 5);
  EXPECT_EQ(flags().added[0].flags, 0x08u);
  EXPECT_EQ((*flags().values)[0], 0x0Eu) << "a fixed source keeps its bit";
  EXPECT_EQ(rules_test::Kinds(act_), std::vector<std::string>{"update_marker"});
}

// Bit 0x08 takes kind 4 and bit 0x20 takes kinds 6 and 11. Bit 0x10 is for barriers, kind 5, and
// does nothing here because the user is not standing on one.
TEST_F(DetectionActionsTest, ClearingTakesTheMaskedKindsAndNeverKinds3And12) {
  const struct {
    std::int32_t mask;
    std::vector<std::int32_t> kinds_left;
  } cases[] = {
      {0x00, {3, 4, 5, 6, 11, 12}},
      {0x08, {3, 5, 6, 11, 12}},
      // A barrier's own cell holds a barrier: off a barrier the user clears none.
      {0x10, {3, 4, 5, 6, 11, 12}},
      {0x20, {3, 4, 5, 12}},
      {0x38, {3, 5, 12}},
  };
  system_t& system = *current_system();
  for (const auto& c : cases) {
    system.lowers.entries.clear();
    std::int32_t x = 0;
    // Each object gets a cell of its own, so none is protected by sharing one with the barrier.
    for (std::int32_t kind : {3, 4, 5, 6, 11, 12, 13}) Trap({x++, 3}, kind);
    Run(Record(19, c.mask));
    std::vector<std::int32_t> left;
    // Kind 13 is laid with the others but left out of the comparison.
    for (const auto& entry : system.lowers.entries)
      if (entry.object->info->kind != 13) left.push_back(entry.object->info->kind);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.kinds_left) << c.mask;
  }
  system.lowers.entries.clear();
}

TEST_F(DetectionActionsTest, ClearingKeepsWhatABarrierGuards) {
  system_t& system = *current_system();
  system.lowers.entries.clear();
  // The user stands on a barrier: only what lies on its own cell goes.
  const std::int32_t barrier = Trap({0, 0}, 5);
  const std::int32_t under_user = Trap({0, 0}, 7);
  const std::int32_t elsewhere = Trap({3, 0}, 7);
  Run(Record(19, 0x30));
  EXPECT_EQ(Lying(), std::vector<std::int32_t>{elsewhere});
  ASSERT_EQ(rules_test::SubordersOf<act::erase_actors_t>(act_).size(), 1u);
  std::vector<std::int32_t> erased = rules_test::SubordersOf<act::erase_actors_t>(act_)[0]->targets;
  std::sort(erased.begin(), erased.end());
  EXPECT_EQ(erased, (std::vector<std::int32_t>{barrier, under_user}));

  // Off a barrier: an object sharing a cell with a barrier stays.
  system.lowers.entries.clear();
  // The assignment destroys the old entry, so use_.user must be pointed at the new one before the
  // next run.
  user_entry_ = std::make_unique<logic::target_entry_t>(user_);
  use_.user = user_entry_.get();
  const std::int32_t guard = Trap({2, 2}, 5);
  const std::int32_t guarded = Trap({2, 2}, 7);
  Trap({4, 2}, 7);
  Run(Record(19, 0x20));
  // The barrier stays because bit 0x10 is not in the mask, and the object on its cell stays with
  // it; only the one at {4, 2} goes. The expected order works because the guard was laid first and
  // has the lower serial.
  EXPECT_EQ(Lying(), (std::vector<std::int32_t>{guard, guarded}));
  system.lowers.entries.clear();
}

TEST_F(DetectionActionsTest, ClearingRaisesTheGenerationPast0AndLogsItsMessage) {
  system_t& system = *current_system();
  system.lowers.entries.clear();
  Trap({3, 3}, 7);
  // One more step wraps the 32-bit counter to 0. That value is skipped, so the revision becomes 1.
  system.floor_revision = 0xFFFFFFFFu;
  Run(Record(19, 0x20, 350));
  EXPECT_EQ(system.floor_revision, 1u);
  EXPECT_EQ(rules_test::Kinds(act_), (std::vector<std::string>{"erase_actors", "show_log_5"}));

  act_.log_suborders.clear();
  Run(Record(19, 0x20, 0));
  // The first run already took the only object, so this one finds nothing and moves neither the
  // revision nor the log.
  EXPECT_EQ(system.floor_revision, 1u) << "nothing removed";
  EXPECT_TRUE(act_.log_suborders.empty());
}

TEST_F(DetectionActionsTest, ClearingHidesHitEnemiesOnly) {
  const struct {
    std::int32_t type;
    std::int32_t level;
    std::int32_t mask;
    bool hidden;
  } cases[] = {
      {0x0100, 2, 0x02, true},  {0x0100, 1, 0x02, false}, {0x0100, 2, 0x20, false},
      {0x0002, 2, 0x02, false}, {0x0300, 2, 0x02, false},
  };
  for (const auto& c : cases) {
    auto enemy = Place({3, 2}, c.type);
    logic::target_entry_t entry(enemy);
    act::subject_t subject;
    subject.hit_level = c.level;
    act_.log_suborders.clear();
    const auto record = Record(19, c.mask);
    const std::unique_ptr<logic::action_t> action = logic::make_action(record, use_, touched_, nullptr);
    // Hiding works per target through apply, not through the step that Run calls. The return
    // value, the subject's result and the suborder must agree.
    EXPECT_EQ(action->apply(subject, entry), c.hidden) << c.type << ' ' << c.level << ' ' << c.mask;
    EXPECT_EQ(subject.result_value, c.hidden ? act::subject_t::kTakenOff : 0);
    EXPECT_EQ(rules_test::SubordersOf<act::hide_actor_t>(act_).size(), c.hidden ? 1u : 0u);
    // Frees the cell for the enemy of the next case.
    current_system()->units.erase(enemy->serial);
  }
}

TEST_F(DetectionActionsTest, RetreatSetsOnlyAMissingResultAndHoldsItsToken) {
  velkor::data::latest_result_t& result = velkor::data::latest_result();
  const velkor::data::latest_result_t saved = result;
  system_t& system = *current_system();
  for (const std::int32_t before : {-1, 0, 3}) {
    result.result = before;
    system.held_tokens.clear();
    act_.log_suborders.clear();
    EXPECT_TRUE(Run(Record(17, 0)));
    // Only -1 counts as missing and becomes 1. A 0 is a result already set, so it is kept just
    // like 3.
    EXPECT_EQ(result.result, before == -1 ? 1 : before);
    ASSERT_EQ(system.held_tokens.size(), 1u);
    const auto discards = rules_test::SubordersOf<act::discard_object_t<7>>(act_);
    ASSERT_EQ(discards.size(), 1u);
    // The discard suborder and the system hold the same token, whether or not the result was
    // changed.
    EXPECT_EQ(discards[0]->object, system.held_tokens[0]);
  }
  system.held_tokens.clear();
  result = saved;
}

TEST_F(DetectionActionsTest, DetectionIsWantedUntilEveryBitIsPermanent) {
  const logic::effect_evaluation_t evaluate = logic::evaluation_for_kind(16);
  ASSERT_NE(evaluate, nullptr);
  auto enemy = Place({3, 2}, 0x0100);
  logic::permanent_detection(flags()) = 0x06;
  flags().added = {{4, 0x08}};
  // The evaluation gives 2 when detection would add nothing and 0 when it is still wanted.
  // Permanent 0x06 covers both 0x06 and 0x02, but of 0x0A the bit 0x08 is only timed, so the
  // answer there is 0.
  EXPECT_EQ(evaluate(*enemy, *user_, Record(16, 0x06), 0), 2);
  EXPECT_EQ(evaluate(*enemy, *user_, Record(16, 0x02), 0), 2);
  EXPECT_EQ(evaluate(*enemy, *user_, Record(16, 0x0A), 0), 0) << "a timed bit is not permanent";
}

}  // namespace
