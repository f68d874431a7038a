/*
 * Checks that a battle unit's two controllers, ai_t and pc_t, survive being saved and read back,
 * and how reading treats input that is short, mistyped, too long or of another version. A
 * controller writes its array into a root array, the bytes are parsed into a packed node, and the
 * static read builds a new controller from the root's front element. A good read also advances an
 * ai_t's generators by the elapsed time, so the fixture holds the process clock at zero and a test
 * that needs movement sets it first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "battle/unit/controllers.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "tests/battle/test_unit.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

using velkor::battle::logic::ai_t;
using velkor::battle::logic::generator_t;
using velkor::battle::logic::kFallbackGeneratorState;
using velkor::battle::logic::pc_t;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kSpawnRace = 0x21000002;

// The process clock stands at `seconds` while the fixture lives.
class ControllerSaveTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kSpawnRace)});
    SetClock(0.0);
  }
  void TearDown() override {
    platform::clock::ProcessClock().restart();
    GameTablesTest::TearDown();
  }

  // The discarded reading is taken at counter 1000000, so the elapsed time counts from there. The
  // counter is in nanoseconds: SetClock(2.5) moves it to 2501000000, which is 2.5e9 above the
  // start.
  void SetClock(double seconds) {
    platform::clock::ProcessClock().restart();
    clock_.set_counter(1000000);
    (void)GetElapsedTime();
    clock_.set_counter(1000000 + static_cast<std::uint64_t>(seconds * 1e9));
  }

  // An array written by `fill` as the single element of a root array, read back.
  const packed_node_t& Array(const std::function<void(velkor::tree_writer_t&)>& fill) {
    velkor::tree_array_writer_t root;
    fill(root);
    // The caller gets a reference into the parsed tree, so bytes and nodes are kept for the
    // fixture's lifetime. Each sits behind its own pointer and stays where it is when a later call
    // makes the vectors grow.
    kept_.push_back(std::make_unique<Bytes>(root.finish()));
    const std::uint8_t* position = kept_.back()->data();
    nodes_.push_back(std::make_unique<packed_node_t>(
        packed_node_t::read(position, kept_.back()->data() + kept_.back()->size(), false)));
    return nodes_.back()->array()->front();
  }

  template <class Controller>
  Bytes Written(const Controller& controller) {
    velkor::tree_array_writer_t root;
    controller.write(root);
    return root.finish();
  }

  template <class Controller>
  std::unique_ptr<Controller> RoundTrip(const Controller& controller) {
    return Controller::read(Array([&controller](velkor::tree_writer_t& root) { controller.write(root); }));
  }

  // Element counts: the first element of the array is the version.
  template <class Controller>
  std::vector<std::int64_t> CountAndVersion(const Controller& controller) {
    const packed_node_t& array =
        Array([&controller](velkor::tree_writer_t& root) { controller.write(root); });
    return {static_cast<std::int64_t>(array.array()->size()), array.array()->front().as_int64_or(0)};
  }

  // Must stay above scoped_, which takes its address when constructed and is destroyed first.
  platform::clock::ManualSource clock_;
  platform::clock::ScopedSource scoped_{&clock_};
  std::vector<std::unique_ptr<Bytes>> kept_;
  std::vector<std::unique_ptr<packed_node_t>> nodes_;
};

// Nearly every number differs from the others, so an element read into the wrong field shows up.
// The values also have to pass the reading rules, or the round trip would change them: sense_turns
// is kept within -2 to 2, and spawn_pick's id needs a unit record, which SetUp writes for
// kSpawnRace.
void FillEveryField(ai_t& ai) {
  ai.moved = ai.started = true;
  ai.mark = -5;
  ai.history_clear_turn = 12;
  ai.history_cleared_turn = 13;
  ai.history = {7, 0xFFFFFFFFu, 9};
  ai.rng = std::make_shared<generator_t>(0x1111);
  ai.sense_turns = 2;
  ai.waypoints = {30, 31};
  ai.goal_cell = 44;
  ai.move_rng.set_state(0x2222);
  ai.spare_rng.set_state(0x3333);
  ai.skill_rng.set_state(0x4444);
  ai.search_rng.set_state(0x5555);
  ai.attack_rng = std::make_unique<generator_t>(0x6666);
  ai.acted = ai.idle = ai.waited = ai.halted = ai.alerted = ai.marked = ai.skip_action = ai.interrupted =
      true;
  ai.seen_turns = 2;
  ai.last_skill = 0x22000010;
  ai.roam_count = 55;
  ai.pursuit_turns = 6;
  ai.patrol_count = -7;
  ai.flee_turns = 10;
  ai.attack_streak = 3;
  ai.spawn_pick = std::make_unique<velkor::battle::logic::spawn_pick_t>();
  ai.spawn_pick->generator.set_state(0x7777);
  ai.spawn_pick->id = kSpawnRace;
  ai.cooldown_turns = 4;
  ai.follow_cell = 61;
  ai.link_serial = -1;
  ai.link_turn = 62;
  ai.reaction_stamp = 63;
  ai.reaction_stamp_alt = -64;
  ai.traps_laid = 65;
  ai.summons_made = 66;
  ai.awareness_state = 67;
  ai.engaged = true;
  ai.queued_ids = {0x20000003, 0x20000001};
  // Without this flag the set of used skills is written as null and would come back empty.
  ai.once_only_tracked = true;
  ai.used_once_skills = {0x22000001, 0x22000002};
  ai.hit_flags = 0x0103;
  ai.back_step_turn = 68;
  ai.targeted_turn = 69;
  ai.targeted_dir = 5;
}

TEST_F(ControllerSaveTest, EveryFieldOfBothControllersComesBackFromItsArray) {
  ai_t ai;
  FillEveryField(ai);
  EXPECT_EQ(CountAndVersion(ai), (std::vector<std::int64_t>{49, 1}));
  std::unique_ptr<ai_t> back = RoundTrip(ai);
  // Comparing bytes covers the saved fields at once, but a field that writing leaves out would
  // pass unnoticed; the element count and the single checks below guard against that.
  EXPECT_EQ(Written(*back), Written(ai));
  EXPECT_TRUE(back->interrupted && back->engaged && back->once_only_tracked);
  EXPECT_EQ(back->history, (std::deque<std::uint32_t>{7, 0xFFFFFFFFu, 9})) << "-1 survives";
  ASSERT_NE(back->spawn_pick, nullptr);
  EXPECT_EQ(back->spawn_pick->id, static_cast<std::uint32_t>(kSpawnRace));
  ai.spawn_pick->id = 0x21000077;
  EXPECT_EQ(RoundTrip(ai)->spawn_pick->id, 0u) << "an id without a unit record counts as 0";
  EXPECT_EQ(back->attack_rng->state(), 0x6666u);
  EXPECT_EQ(back->used_once_skills, (std::set<std::int32_t>{0x22000001, 0x22000002}));

  pc_t pc;
  pc.moved = pc.started = pc.alternate_turn = true;
  pc.mark = 3;
  pc.history = {0xFFFFFFFFu};
  pc.exit_cell = 21;
  pc.rng = std::make_shared<generator_t>(0x8888);
  pc.history_clear_turn = 4;
  pc.history_cleared_turn = 5;
  pc.sense_turns = -2;
  pc.command = 0x10000081;  // not saved
  EXPECT_EQ(CountAndVersion(pc), (std::vector<std::int64_t>{11, 1}));
  std::unique_ptr<pc_t> pc_back = RoundTrip(pc);
  EXPECT_EQ(Written(*pc_back), Written(pc));
  EXPECT_EQ(pc_back->command, 0u);
  EXPECT_EQ(pc_back->history, (std::deque<std::uint32_t>{0xFFFFFFFFu}));
}

TEST_F(ControllerSaveTest, FreshControllersWriteTheirInitialValues) {
  ai_t ai;
  ai.used_once_skills = {5};  // not tracked: written as null
  ai.queued_ids = {};
  std::unique_ptr<ai_t> back = RoundTrip(ai);
  EXPECT_TRUE(back->used_once_skills.empty());
  EXPECT_EQ(back->history_cleared_turn, -0x8000) << "the unsigned element keeps the negative field";
  EXPECT_EQ(back->targeted_turn, 0xFFFFFFFEu);
  EXPECT_EQ(back->move_rng.state(), kFallbackGeneratorState);
  // These three are pointers that stay null until something creates them, and a null has to come
  // back as null, not as an object at the fallback state.
  EXPECT_EQ(back->attack_rng, nullptr);
  EXPECT_EQ(back->rng, nullptr);
  EXPECT_EQ(back->spawn_pick, nullptr);
}

TEST_F(ControllerSaveTest, AnotherVersionGivesTheInitialControllerUnperturbed) {
  // At 2.5 seconds a good read would advance move_rng by 25 % 13 = 12 steps, so equality with a
  // fresh ai_t below shows that a rejected array skips the advance.
  SetClock(2.5);
  const packed_node_t& array = Array([](velkor::tree_writer_t& root) {
    auto elements = velkor::tree_array_writer_t::open_nested(root);
    elements.write_int(2);
    elements.write_bool(true);
  });
  std::unique_ptr<ai_t> ai = ai_t::read(array);
  EXPECT_FALSE(ai->moved);
  EXPECT_EQ(Written(*ai), Written(ai_t())) << "generators at the fallback state, not moved on";
  EXPECT_FALSE(pc_t::read(array)->moved);
}

// Elements are matched by position alone. A mistyped one is still consumed, so the element after
// it reaches its own field: "three" fails for mark and leaves 0, yet acted and idle come back
// true. Where the array ends, the remaining fields keep their initial values, as skill_rng does.
TEST_F(ControllerSaveTest, ShortAndMistypedElementsKeepTheirFieldsInitial) {
  const packed_node_t& array = Array([](velkor::tree_writer_t& root) {
    auto elements = velkor::tree_array_writer_t::open_nested(root);
    elements.write_int(1);
    elements.write_bool(true);               // moved
    elements.put_string("three");            // mark: not an integer
    elements.write_bool(true);               // acted
    elements.write_bool(true);               // idle
    elements.write_uint(17);                 // goal_cell
    elements.put_string("not a generator");  // move_rng
    elements.write_uint64(0x1234);           // spare_rng
    {
      auto cells = velkor::tree_array_writer_t::open_nested(elements);  // waypoints, over the cap
      for (std::uint32_t cell = 1; cell <= 7; ++cell) cells.write_uint(cell);
    }
  });
  std::unique_ptr<ai_t> ai = ai_t::read(array);
  EXPECT_TRUE(ai->moved && ai->acted && ai->idle);
  EXPECT_EQ(ai->mark, 0);
  EXPECT_EQ(ai->goal_cell, 17u);
  EXPECT_EQ(ai->move_rng.state(), kFallbackGeneratorState);
  EXPECT_EQ(ai->spare_rng.state(), 0x1234u);
  EXPECT_EQ(ai->waypoints, (std::deque<std::uint32_t>{1, 2, 3, 4, 5})) << "the rest skipped";
  EXPECT_EQ(ai->skill_rng.state(), kFallbackGeneratorState) << "missing";
  EXPECT_EQ(ai->targeted_dir, -1);
}

// A history may hold -1, but queued_ids may not: an element of 0xFFFFFFFF is dropped and its
// neighbours close up. sense_turns is clamped, not rejected, so 5 becomes 2 and -9 becomes -2.
TEST_F(ControllerSaveTest, ListsDropWhatTheirReadingRulesExclude) {
  ai_t ai;
  ai.queued_ids = {4, 0xFFFFFFFFu, 5};
  ai.once_only_tracked = true;
  ai.used_once_skills = {0, 9};
  ai.sense_turns = 5;
  std::unique_ptr<ai_t> back = RoundTrip(ai);
  EXPECT_EQ(back->queued_ids, (std::deque<std::uint32_t>{4, 5})) << "-1 is not kept";
  EXPECT_EQ(back->used_once_skills, (std::set<std::int32_t>{9})) << "0 is not kept";
  EXPECT_EQ(back->sense_turns, 2);
  ai.sense_turns = -9;
  EXPECT_EQ(RoundTrip(ai)->sense_turns, -2);
}

// A hostile save's long lists stop at their caps; what fits is kept in order.
TEST_F(ControllerSaveTest, OverlongListsStopAtTheirCaps) {
  constexpr std::uint32_t kLong = 5000;
  ai_t ai;
  ai.once_only_tracked = true;
  for (std::uint32_t i = 1; i <= kLong; ++i) {
    ai.queued_ids.push_back(i);
    ai.history.push_back(i);
    ai.used_once_skills.insert(static_cast<std::int32_t>(i));
  }
  std::unique_ptr<ai_t> back = RoundTrip(ai);
  ASSERT_EQ(back->queued_ids.size(), 4096u);
  EXPECT_EQ(back->queued_ids.front(), 1u);
  EXPECT_EQ(back->queued_ids.back(), 4096u);
  EXPECT_EQ(back->used_once_skills.size(), 4096u);
  // The set is written in ascending order, so the 4096 kept skills are the lowest ones, 1 to 4096.
  EXPECT_EQ(*back->used_once_skills.rbegin(), 4096);
  EXPECT_EQ(back->history, (std::deque<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  pc_t pc;
  for (std::uint32_t i = 1; i <= kLong; ++i) pc.history.push_back(i);
  EXPECT_EQ(RoundTrip(pc)->history, (std::deque<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ControllerSaveTest, AGoodReadMovesEachGeneratorOnByTheClock) {
  ai_t ai;
  FillEveryField(ai);
  // Time counts in tenths of a second, and each stream takes it modulo a prime of its own: 25
  // gives 12 steps for move_rng, 6 for spare_rng, 2 for skill_rng, 25 for search_rng and 3 for
  // attack_rng. A stream advanced by another's count would therefore end in the wrong state.
  SetClock(2.5);  // t = 25
  std::unique_ptr<ai_t> back = RoundTrip(ai);
  const auto advanced = [](std::uint64_t state, int steps) {
    generator_t generator(state);
    generator.discard(static_cast<std::uint64_t>(steps));
    return generator.state();
  };
  EXPECT_EQ(back->move_rng.state(), advanced(0x2222, 25 % 13));
  EXPECT_EQ(back->spare_rng.state(), advanced(0x3333, 25 % 19));
  EXPECT_EQ(back->skill_rng.state(), advanced(0x4444, 25 % 23));
  EXPECT_EQ(back->search_rng.state(), advanced(0x5555, 25 % 29));
  EXPECT_EQ(back->attack_rng->state(), advanced(0x6666, 25 % 11));
  EXPECT_EQ(back->rng->state(), 0x1111u) << "the private generator is not perturbed";

  pc_t pc;
  pc.rng = std::make_shared<generator_t>(0x8888);
  // The clock is still at 2.5 seconds: reading does not advance the generator of a pc_t either.
  EXPECT_EQ(RoundTrip(pc)->rng->state(), 0x8888u);
}

}  // namespace
