// Traps and exits underfoot: the exit questions by value and the way off the floor, the named
// falls, the kind-4 traps' catch with the saving item, the reveal and removal flags, a skill that
// restarts the turn phases, and the kind-13 totals in single precision.
#include "battle/main/floor_traps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/system.h"
#include "battle/main/log_batch.h"
#include "battle/main/message_boxes.h"
#include "battle/main/main.h"
#include "battle/main/turn_logic.h"
#include "battle/unit/object.h"
#include "data/items/item_list.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "tests/battle/main/main_fixture.h"
#include "tests/support/idle_turn_logic.h"

namespace {

namespace act = velkor::battle::act;
namespace unit = velkor::battle::unit;
using battle_test::Marked;
using velkor::battle::log_batch_t;
using velkor::battle::main_t;
using velkor::battle::system_t;

constexpr std::int32_t kCharm = 0x06000009;
constexpr std::int32_t kTrapSkill = 0x01000077;

// The tests fill this by position: {4, 1, 12, 34, 0, 0, kTrapSkill} is kind 4, mode 1, action 12,
// effect 34, no flags, value 0 and the skill's id. A new field belongs at the end, or those lists
// change their meaning without an error.
struct trap_spec_t {
  std::int32_t kind = 3;
  std::int32_t mode = 0;
  std::int32_t action = 0;
  std::int32_t effect = 0;
  std::uint8_t flags = 0;
  std::int32_t value = 0;
  std::int32_t id = 0x01000005;
};

// Apart from the id and the kind, the fields are copied in at byte offsets, most of them the floor
// code's own constants. Copying with memcpy keeps this valid whatever the alignment, and bytes
// that the spec does not set stay zero.
velkor::info::unitinf_t TrapRecord(const trap_spec_t& spec) {
  auto record = game_tables::Zeroed<velkor::info::unitinf_t>();
  record.id = spec.id;
  record.kind = spec.kind;
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  std::memcpy(bytes + velkor::battle::kLowerModeOffset, &spec.mode, 4);
  std::memcpy(bytes + velkor::battle::kLowerActionOffset, &spec.action, 4);
  std::memcpy(bytes + velkor::battle::kLowerEffectOffset, &spec.effect, 4);
  std::memcpy(bytes + 0x20, &spec.value, 4);
  bytes[velkor::battle::kLowerFlagsOffset] = spec.flags;
  return record;
}

class FloorTrapsTest : public battle_test::MainNodeTest {
 protected:
  // The skill table and the config are written before the base set-up, which starts the battle, so
  // that they are in place from its start. The turn logic has to come after it, because the base
  // installs idle logic that would replace this one.
  void SetUp() override {
    auto skill = game_tables::Zeroed<velkor::info::skillinf_t>();
    skill.id = kTrapSkill;
    Write<velkor::info::skillinf_t>("btSkill", {skill});
    WriteConfig({{30, 0.0}});
    MainNodeTest::SetUp();
    // The flag is shared state that the exit tests change, so its value is kept here and put back
    // in TearDown.
    saved_results_ = velkor::battle::result_reported();
    // Group 0 holds the questions and their details, group 1 the names by record id, and group 2
    // the log messages by number.
    WriteTexts({{0,
                 {{1, {"Leave?"}},
                  {20, {"Go on?"}},
                  {21, {"The way goes on."}},
                  {22, {"Go back?"}},
                  {23, {""}},
                  {24, {"Go down?"}},
                  {25, {"The way goes down."}},
                  {28, {"Fall into %s?"}},
                  {29, {"There is no way back."}}}},
                {1, {{0x01000005, {"Pit"}}, {kTrapSkill, {"Dart"}}, {kCharm, {"Charm"}}}},
                {2,
                 {{0x6E, {"A trap lies here."}},
                  {0x6F, {"A snare lies here."}},
                  {114, {"The <item> broke."}},
                  {115, {"Avoided."}},
                  {123, {"<trap> is underfoot."}},
                  {134, {"An exit."}},
                  {242, {"<unit> does nothing."}}}}});
    velkor::battle::turn_logic_t logic;
    logic.prepare_turn = [](system_t&) {};
    // Raising both counters makes them differ from the copies that Settle took, as a real step
    // would, and the marked order shows as "turn" in the play log.
    logic.step_turn = [](system_t& system, unit::unit_t&, bool, const velkor::battle::logic::use_context_t*) {
      ++system.turn.step_count;
      ++system.turn.turn_count;
      return Marked("turn");
    };
    logic.open_player_turn = [](system_t&) { return act::orders_t{}; };
    logic.action_state = [](system_t&, unit::unit_t&) { return 0; };
    // Counts the calls and hands back skill_result_, so a test picks the outcome of the skill by
    // setting that field before it springs the trap.
    logic.apply_object_skill = [this](system_t&, unit::ltrap_t&, const velkor::info::skillinf_t& skill) {
      ++skills_;
      EXPECT_EQ(skill.id, kTrapSkill);
      return velkor::battle::floor_skill_result_t{Marked("skill"), skill_result_};
    };
    velkor::battle::install_turn_logic(test_support::with_idle_turns(std::move(logic)));
    // A null return means that no box could be opened, and the exit is then taken at once. With
    // open_box_ set, box_ stands for the open box and the question waits until the test calls
    // answered_.
    velkor::battle::install_question_box(
        [this](const std::string& question, const std::string& detail, std::function<void(bool)> answered) {
          questions_.push_back(question + "|" + detail);
          answered_ = std::move(answered);
          return open_box_ ? box_ : nullptr;
        });
    velkor::data::bag().clear();
    velkor::data::bag().set_limit(10);
    player_ = AddPlayer({2, 1});
    MakeNode();
    Settle();
    node_->after_step_phase = 4;
    // The new player and node may have queued work, so the queues are run dry before the log is
    // cleared; the other order would let those entries into the first check.
    Drain();
    View().play_log.clear();
  }
  void TearDown() override {
    // The installed box captures this fixture, so it has to go before the fixture does.
    velkor::battle::install_question_box({});
    velkor::battle::result_reported() = saved_results_;
    velkor::data::bag().clear();
    MainNodeTest::TearDown();
  }

  std::shared_ptr<unit::ltrap_t> Trap(const trap_spec_t& spec, velkor::battle::grid_point_t at = {2, 1}) {
    // The record must outlive the floor object made from it, so infos_ owns it. Holding it through
    // a unique_ptr keeps its address fixed when the vector grows.
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(TrapRecord(spec)));
    auto object =
        std::dynamic_pointer_cast<unit::ltrap_t>(system_->add_lower(*infos_.back(), at, 0, 0).object);
    // Whatever placing the object plays is run and dropped here, so a test's log begins with the
    // springing itself. A test that sets skill_result_ or the like can therefore add traps freely.
    Drain();
    View().play_log.clear();
    return object;
  }
  // Springs the object as the turn phases do, with its stepped-on lines in the batch.
  main_t::floor_outcome_t Spring(unit::ltrap_t& object, bool not_by_player = false) {
    // The stepped-on lines go in first because springing works on them: it can add a line after
    // them, or put another in place of the description.
    log_batch_t batch(*system_);
    batch.add_lower_lines(object);
    const main_t::floor_outcome_t outcome =
        node_->spring_floor_object(object, *player_, batch, not_by_player);
    // Read only after the springing, so lines_ holds the final texts. The queues are drained after
    // that, which puts the played orders into the log for Played.
    lines_.clear();
    for (const auto& line : batch.lines) lines_.emplace_back(line.text.c_str());
    Drain();
    return outcome;
  }
  // The node as the running battle holds it: only the system keeps it.
  std::weak_ptr<main_t> Release() {
    // The weak pointer has to be taken before the reset. Afterwards the system's controller is the
    // only owner, so an expired pointer proves that the node took itself out of the system.
    std::weak_ptr<main_t> weak = node_;
    node_.reset();
    return weak;
  }

  std::shared_ptr<battle_test::TestUnit> player_;
  // Each entry is the question and its detail joined by "|".
  std::vector<std::string> questions_;
  std::vector<std::string> lines_;
  std::function<void(bool)> answered_;
  bool open_box_ = false;
  // Any shared object will do as the box: the tests only compare the pointer and ask whether it is
  // still alive.
  std::shared_ptr<int> box_ = std::make_shared<int>(0);
  int skills_ = 0;
  // A negative value makes the node drop the remaining floor objects and restart its phases; zero
  // lets it carry on.
  std::int32_t skill_result_ = 0;
  bool saved_results_ = false;
};

TEST_F(FloorTrapsTest, APlainExitAsksByItsValueAndLeavesWithIt) {
  struct exit_case_t {
    std::uint32_t value;
    std::string question;
  } cases[] = {
      {0x80000001u, "Go on?|The way goes on."},
      {0x80000008u, "Go down?|The way goes down."},
      {0x80000007u, "Go back?|Leave?"},  // an empty second text falls back to text 1
      {0x80000003u, "Go back?|Leave?"},
  };
  for (const exit_case_t& exit : cases) {
    velkor::data::latest_result() = {};
    // Set to true first, so that the check for false below proves the exit cleared it.
    velkor::battle::result_reported() = true;
    questions_.clear();
    // The node of the round before has removed itself, so each round needs a fresh one.
    MakeNode();
    const auto object = Trap({3, 2, 0, 0, 0, static_cast<std::int32_t>(exit.value)});
    const std::weak_ptr<main_t> weak = Release();
    // The temporary from lock() keeps the node alive while it removes itself in the middle of the
    // call. It dies at the end of this statement, which is why the weak pointer can be checked as
    // expired right below; a named shared pointer would make that check fail.
    weak.lock()->spring_floor_object(*object, *player_, *std::make_unique<log_batch_t>(*system_), false);
    EXPECT_EQ(questions_, std::vector<std::string>{exit.question}) << std::hex << exit.value;
    EXPECT_EQ(velkor::data::latest_result().result, 4) << "no box: the exit is taken at once";
    EXPECT_EQ(static_cast<std::uint32_t>(velkor::data::latest_result().value), exit.value);
    EXPECT_FALSE(velkor::battle::result_reported());
    EXPECT_TRUE(weak.expired()) << "the node removed itself";
    EXPECT_EQ(velkor::data::get_signed(22), 0);
  }
}

TEST_F(FloorTrapsTest, AnExitKeepsADecidedResultAndANoAnswerStaysOnTheFloor) {
  // A result of 2 with value 7 counts as decided already, and the exit must not overwrite it with
  // its own 4.
  velkor::data::latest_result() = {2, 7, 0, false};
  const std::weak_ptr<main_t> weak = node_;
  Spring(*Trap({3, 2, 0, 0, 0, static_cast<std::int32_t>(0x80000001u)}));
  EXPECT_EQ(velkor::data::latest_result().result, 2);
  EXPECT_EQ(velkor::data::latest_result().value, 7);

  // With a box the question waits; message 134 joins the lines and the node is busy until the
  // box closes. No keeps the battle going, yes leaves.
  velkor::data::latest_result() = {};
  MakeNode();
  open_box_ = true;
  const auto outcome = Spring(*Trap({3, 2, 0, 0, 0, static_cast<std::int32_t>(0x80000001u)}));
  EXPECT_EQ(lines_, (std::vector<std::string>{"A trap lies here.", "An exit."}));
  EXPECT_EQ(outcome.watch.lock(), box_);
  EXPECT_TRUE(node_->is_busy());
  // The same stored callback is called twice: no leaves the result at -1, still undecided, and the
  // later yes sets 4, which shows that the refusal did not settle anything.
  answered_(false);
  EXPECT_EQ(velkor::data::latest_result().result, -1);
  answered_(true);
  EXPECT_EQ(velkor::data::latest_result().result, 4);
}

TEST_F(FloorTrapsTest, ANamedFallDropsThePlayerAsksWithTheNameAndAlwaysLeaves) {
  // Mode 3 goes first because it expects variable 22 at 0, and the mode 4 round sets it to 1.
  for (std::int32_t mode : {3, 4}) {
    velkor::data::latest_result() = {};
    questions_.clear();
    View().play_log.clear();
    skills_ = 0;
    MakeNode();
    // The record carries the skill's id, so the name filled into text 28 is "Dart" and mode 4 has
    // a skill to apply.
    const auto object = Trap({4, mode, 0, 0, 0, static_cast<std::int32_t>(0x80000002u), kTrapSkill});
    const std::weak_ptr<main_t> weak = Release();
    log_batch_t batch(*system_);
    weak.lock()->spring_floor_object(*object, *player_, batch, false);
    Drain();
    EXPECT_EQ(questions_, std::vector<std::string>{"Fall into Dart?|There is no way back."});
    // Both modes share this sequence; mode 4 only puts its skill in front of the fall. The result
    // is 4 in both, with no box to ask.
    std::vector<std::string> fall{"end_regard", "sound:sc183", "drop", "anime", "release"};
    if (mode == 4) fall.insert(fall.begin(), "skill");
    EXPECT_EQ(Played(), fall) << "mode " << mode;
    EXPECT_EQ(skills_, mode == 4 ? 1 : 0);
    EXPECT_EQ(velkor::data::get_signed(22), mode == 4 ? 1 : 0);
    EXPECT_EQ(velkor::data::latest_result().result, 4);
    EXPECT_TRUE(weak.expired());
  }
  // The mode 4 round left the variable at 1, and the exit test expects to find 0.
  velkor::data::set_ivalue(22, 0);
}

TEST_F(FloorTrapsTest, AKindFourTrapCaughtWithTheSavingItemUsesOneUpAndSkipsTheSkill) {
  // The passive's value names the item that saves its owner, here the charm. The table entry
  // points at this local record, which therefore has to stay in scope while the trap springs.
  const auto saver = game_tables::Passive(0x21000001, 70, kCharm);
  player_->table->append(velkor::data::passive_kind(70),
                         {velkor::data::passive_t{0x21000001, 0, &saver}, 1u});
  velkor::data::item_t charm;
  charm.id = kCharm;
  charm.flags = velkor::data::item_t::kIdentified;
  // Two in the stack, so that a remaining count of 1 shows exactly one was used.
  charm.stack_count = 2;
  velkor::data::bag().modify().push_back(charm);

  const auto outcome = Spring(*Trap({4, 1, 12, 34, 0, 0, kTrapSkill}));
  EXPECT_EQ(lines_, (std::vector<std::string>{"A snare lies here.", "The [ffff40]Charm[] broke."}));
  EXPECT_EQ(velkor::data::bag().records().at(0).stack_count, 1);
  EXPECT_EQ(skills_, 0) << "the item saved the player from the skill";
  EXPECT_FALSE(outcome.restart);
  // The action and the effect still play: the player's own action sequence first (motion 12 has
  // no record, so the plain attack motion), then the voice cue and the effect after it.
  const std::vector<std::string> played = Played();
  // An entry that is missing gives played.size(). The assertion below rules that out for the
  // motion, and a missing "speak" fails the comparison with "play_effect", since no position lies
  // beyond the size.
  const auto at = [&played](const std::string& entry) {
    return std::find(played.begin(), played.end(), entry) - played.begin();
  };
  ASSERT_LT(at("play_motion:ATTACK0"), static_cast<std::ptrdiff_t>(played.size())) << testing::PrintToString(played);
  EXPECT_LT(at("play_motion:ATTACK0"), at("speak"));
  EXPECT_LT(at("speak"), at("play_effect"));
  // Played makes one entry for each command, so a position found in it is also the position in
  // play_log, where the numbers can be read.
  const auto& speak = View().play_log.at(static_cast<std::size_t>(at("speak")));
  EXPECT_EQ(speak.numbers.at(1), 14.0) << "voice 14";
  const auto& effect = View().play_log.at(static_cast<std::size_t>(at("play_effect")));
  EXPECT_EQ(effect.serial, player_->serial);
  EXPECT_EQ(effect.numbers, (std::vector<double>{34, 2, 1})) << "effect 34 over the player's cell";
  EXPECT_EQ(played.at(static_cast<std::size_t>(at("play_effect")) + 1), "wait_time:0.0");
}

TEST_F(FloorTrapsTest, AKindFourTrapAvoidedOrNotSteppedOnActsNoFurther) {
  // A negative bonus turns the catch of config 30 (0: always caught) into an escape.
  const auto luck = game_tables::Passive(0x21000001, 13, 0, -1.0f);
  player_->table->append(velkor::data::passive_kind(13), {velkor::data::passive_t{0x21000001, 0, &luck}, 1u});
  // The escape leaves only voice 13 and message 115: no motion, no effect and no skill, though the
  // trap carries all three.
  Spring(*Trap({4, 1, 12, 34, 0, 0, kTrapSkill}));
  EXPECT_EQ(lines_, (std::vector<std::string>{"A snare lies here.", "Avoided."}));
  EXPECT_EQ(Played(), std::vector<std::string>{"speak"});
  EXPECT_EQ(View().play_log.at(0).numbers.at(1), 13.0);
  EXPECT_EQ(skills_, 0);

  View().play_log.clear();
  // With the last argument true the trap is sprung without the player stepping on it. Action 12
  // and effect 34 are then held back, and flag 0x01 still reveals the object.
  Spring(*Trap({4, 1, 12, 34, 0x01}), true);
  EXPECT_EQ(lines_, std::vector<std::string>{"[40ff40]Pit[] is underfoot."})
      << "message 123 replaces the description";
  EXPECT_EQ(Played(), std::vector<std::string>{"fade"}) << "only the reveal";
}

TEST_F(FloorTrapsTest, TheFlagsRevealOrRemoveTheObjectAndTheRevisionSkipsZero) {
  // Mode 6 with no action and no effect leaves just the work of the flags in the log. The object
  // starts with ext set, and the reveal clears it and plays the fade.
  const auto shown = Trap({3, 6, 0, 0, 0x01});
  shown->ext = true;
  Spring(*shown);
  EXPECT_FALSE(shown->ext);
  EXPECT_EQ(Played(), std::vector<std::string>{"fade"});

  View().play_log.clear();
  // Adding one to 0xFFFFFFFF wraps to 0, which the revision never takes as a value here, so it
  // ends at 1.
  system_->floor_revision = 0xFFFFFFFFu;
  // Flags 0x03 set both the reveal bit 0x01 and the removal bit 0x02, and only the erasing is
  // played.
  const auto removed = Trap({3, 6, 0, 0, 0x03});
  Spring(*removed);
  EXPECT_EQ(Played(), std::vector<std::string>{"erase_actor"}) << "removal wins over the reveal";
  EXPECT_EQ(system_->floor_revision, 1u);
  EXPECT_TRUE(system_->lowers.objects_at(velkor::battle::to_grid_no({2, 1})).size() == 1)
      << "only the first stays";

  View().play_log.clear();
  // Action, effect and both flags are set on purpose, to show that mode 5 passes over all of them.
  Spring(*Trap({3, 5, 12, 34, 0x03}));
  EXPECT_TRUE(View().play_log.empty()) << "mode 5 does nothing at all";
}

TEST_F(FloorTrapsTest, UnderTrapSuppressionAnObjectOnlyBeepsAndSaysSo) {
  system_->trap_suppression = true;
  // The trap has an action, an effect, a skill mode and both flags, yet suppression leaves just
  // the sound and the extra line: it is neither revealed nor removed.
  const auto outcome = Spring(*Trap({4, 1, 12, 34, 0x03}));
  EXPECT_EQ(lines_, (std::vector<std::string>{"A snare lies here.", "[ff8000]Pit[] does nothing."}));
  EXPECT_EQ(Played(), std::vector<std::string>{"sound:se001"});
  EXPECT_FALSE(outcome.chain) << "the view's second queue is the chain";
}

TEST_F(FloorTrapsTest, ASkillWithANegativeResultDropsTheRestAndRestartsThePhases) {
  // Both traps lie on the player's cell, so both are due in the same pass. The first one's -1 must
  // end that pass before the second springs, which gives one skill call and one stepped-on line
  // rather than two.
  skill_result_ = -1;
  Trap({3, 1, 0, 0, 0, 0, kTrapSkill});
  Trap({3, 1, 0, 0, 0, 0, kTrapSkill});
  node_->submit_command(player_, false, nullptr);
  // One input frame runs the turn, the trap and the restarted phases through to the end; no second
  // frame is needed for the turn to settle.
  node_->input(state_);
  Drain();
  EXPECT_EQ(skills_, 1) << "the second trap was dropped; the unchanged cell collects nothing";
  EXPECT_EQ(Played(), (std::vector<std::string>{"turn", "radar_reveal", "log:A trap lies here.", "skill",
                                                "wait_time:0.5", "radar_reveal", "radar_reveal"}))
      << "the pending line goes in front of the skill's orders as a log order that writes it, the pause "
         "after them; phase 0 runs again (its radar refresh), then phase 3";
  EXPECT_TRUE(node_->turn_settled());
}

TEST_F(FloorTrapsTest, TheCompanionsTotalAddsLiveCompanionsAndPrunesOnlyOutsideOtherWalks) {
  const auto luck = game_tables::Passive(0x21000002, 13, 0, 0.25f);
  auto companion = AddPlayer({3, 1});
  companion->type = 0x0002;
  // The passive counts twice, so the companion adds 2 x 0.25 = 0.5 at each call: 1.0 becomes 1.5
  // and then 2.0. These values are exact in binary, so plain equality holds.
  companion->table->append(velkor::data::passive_kind(13),
                           {velkor::data::passive_t{0x21000002, 0, &luck}, 2u});
  system_->valet_order[{1, false}] = companion;
  {
    auto gone = AddPlayer({4, 1});
    system_->valet_order[{2, false}] = gone;
  }
  // Clearing the map drops the player and the first companion too, so those two are put back. The
  // second one's local pointer has gone out of scope, which leaves a dead entry in valet_order.
  system_->units.clear();  // the second companion's last owner
  system_->units[player_->serial] = player_;
  system_->units[companion->serial] = companion;

  double sum = 1.0;
  // Stands for a walk already in progress. Erasing the dead entry now could take it from under
  // that walk, so it is skipped in the sum but stays in the map.
  ++system_->walk_depth;
  velkor::battle::add_companion_passive_total(*system_, sum);
  EXPECT_EQ(sum, 1.5);
  EXPECT_EQ(system_->valet_order.size(), 2u) << "another walk is running: nothing is erased";
  // With no other walk running, the second call may erase the dead entry; it must also leave the
  // depth at 0 as it found it.
  --system_->walk_depth;
  velkor::battle::add_companion_passive_total(*system_, sum);
  EXPECT_EQ(sum, 2.0);
  EXPECT_EQ(system_->valet_order.size(), 1u);
  EXPECT_EQ(system_->walk_depth, 0);
}

TEST(KindThirteenTotalTest, ProductsAreTakenInSinglePrecision) {
  const auto record = game_tables::Passive(0x21000001, 13, 0, 0.1f);
  auto info = game_tables::Zeroed<velkor::info::unitinf_t>();
  velkor::battle::unit::object_args_t args;
  args.info = &info;
  battle_test::TestUnit unit(args);
  unit.table->append(velkor::data::passive_kind(13), {velkor::data::passive_t{0x21000001, 0, &record}, 3u});
  const double total = velkor::battle::kind_13_passive_total(unit);
  // In single precision 3 x 0.1f rounds to about 0.3000000119, while the same product in double
  // stays near 0.3000000045. The two checks together fail if the product is widened before it is
  // rounded.
  EXPECT_EQ(total, static_cast<double>(3.0f * 0.1f));
  EXPECT_NE(total, 3.0 * static_cast<double>(0.1f));
}

}  // namespace
