// Level changes, curses both ways, curse removal, the hunger reset, the follow-ups and the hit
// test of the vital appendix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/logic/actions/level_actions.h"
#include "battle/logic/belongings/vital_action.h"
#include "battle/logic/context/rule_streams.h"
#include "data/sections/game_sections.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using logic::rule_stream_t;
using rules_test::Effect;

// Place gives player_ this record id and Wear writes the same value as an item's wearer, which is
// what makes the item count as worn by the player. The ring in the curse test gets 0x21000099
// instead and stays untouched.
constexpr std::int32_t kPlayerRace = 0x21000010;
constexpr std::int32_t kSword = 0x21000031;
constexpr std::int32_t kShield = 0x21000032;
constexpr std::int32_t kRing = 0x21000033;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// A unit whose gauge maximum grows by 0.4 HP a level.
class GrowingUnit : public battle_test::TestUnit {
 public:
  using TestUnit::TestUnit;
  // The maximum is worked out from level on each call, so it moves as soon as the level does.
  // Levels 1, 2, 3 and 5 give 10.4, 10.8, 11.2 and 12.0, so some steps cross a whole number and
  // some do not.
  double get_gauge_max_hp() const override { return 10.0 + 0.4 * level; }
};

class LevelActionsTest : public rules_test::RulesTest {
 protected:
  // The order matters: the tables are written before anything looks a record up, and the player is
  // placed before user_entry_ wraps it. The fixed seed gives the general stream the same start in
  // each test.
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // The second argument is the item category. The sword's 7 is what the decurse test selects by,
    // and the shield's 8 is what saves it there.
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace), game_tables::Item(kSword, 7),
                                              game_tables::Item(kShield, 8), game_tables::Item(kRing, 9)});
    // These three are the skills that the follow-up test hands over to. 0x10000099 is absent, so a
    // handover to it finds no record.
    Write<velkor::info::skillinf_t>("btSkill", {Effect(0x10000090, 1), Effect(0x10000091, 1), Effect(0x10000092, 1)});
    system_ = &Start();
    SeedStreams(99u);
    player_ = Place({0, 0}, 0x0001, 1, kPlayerRace);
    user_entry_ = std::make_unique<logic::target_entry_t>(player_);
  }
  // Puts an item straight into the bag section without any equip logic. The id must be in the
  // btUnit table written by SetUp, because the info pointer is looked up there.
  void Wear(std::int32_t id, std::int32_t wearer, bool cursed) {
    velkor::data::item_t item;
    item.id = id;
    item.info = velkor::info::find_unitinf(id);
    item.flags = velkor::data::item_t::kEquipment | (cursed ? velkor::data::item_t::kCursed : 0u);
    item.wearer = wearer;
    velkor::data::bag_section().modify().push_back(item);
  }
  // The index is the order of the Wear calls, so the tests count on a bag that is empty when they
  // begin.
  static bool Cursed(std::size_t index) { return velkor::data::bag_section().records().at(index).is_cursed(); }
  template <class Action>
  std::unique_ptr<Action> Make(const velkor::info::skillinf_t& record, logic::target_entry_t* user = nullptr) {
    // The actions of one test share act_, touched_ and context_, so suborders add up from one
    // action to the next. The record is passed by address and has to outlive the action; without a
    // user argument the player's entry is used.
    return std::make_unique<Action>(&act_, user != nullptr ? user : user_entry_.get(), &touched_, &context_, &record,
                                    nullptr);
  }

  system_t* system_ = nullptr;
  velkor::info::skillinf_t skill_ = Effect(0x10000080, 1);
  // Holds the address of skill_, which is declared first and therefore built before it and
  // destroyed after it.
  logic::use_context_t context_{&skill_, 0, {}, 0};
  act::action_t act_;
  logic::touched_items_t touched_;
  std::shared_ptr<battle_test::TestUnit> player_;
  std::unique_ptr<logic::target_entry_t> user_entry_;
};

TEST_F(LevelActionsTest, LevelsMoveWithinOneAndTheCapAndTheHpFollowsTheGauge) {
  auto level = Effect(0x10800080, 8);
  // Five levels down from 3 would be -2; the unit stops at 1, the lowest level.
  level.params[0] = -5;
  level.params[1] = 2;
  level.params[2] = 7;
  auto low = Place({1, 0});
  low->level = 3;
  auto action = Make<logic::level_t>(level);
  logic::target_entry_t low_entry(low);
  EXPECT_TRUE(action->is_hit(low_entry));
  act::subject_t subject;
  subject.hit_level = 2;
  EXPECT_TRUE(action->apply(subject, low_entry));
  EXPECT_EQ(low->level, 1);
  ASSERT_EQ(act_.extra_suborders.size(), 1u);
  auto* shown = dynamic_cast<act::show_levelup_t*>(act_.extra_suborders[0].get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->level, 1);
  // The level fell by two, from 3 to 1, yet gain is -1, so this field does not give the number of
  // levels lost.
  EXPECT_EQ(shown->gain, -1);
  EXPECT_EQ(act_.log_suborders.size(), 1u);
  logic::target_entry_t again(low);
  // action_t can keep a verdict for each unit, so a new action is made to judge the unit at its
  // new level rather than reuse the answer given at level 3.
  auto fresh = Make<logic::level_t>(level);
  EXPECT_FALSE(fresh->is_hit(again)) << "level 1 cannot drop";
  logic::target_entry_t player_entry(player_);
  EXPECT_FALSE(fresh->is_hit(player_entry)) << "never the player";

  // Place returns a plain TestUnit, so the growing unit is built by hand, with the system as owner
  // and a serial drawn from the system's own counter.
  velkor::battle::unit::object_args_t args;
  args.owner = system_;
  args.serial = velkor::battle::unit::take_serial(*system_->next_serial);
  args.info = &infos_.emplace_back(battle_test::UnitInfo(0x21000101));
  auto growing = std::make_shared<GrowingUnit>(args);
  growing->level = 1;
  growing->raw_hp = 5.0;
  // The HP follow the whole part of the maximum. From 10.4 to 10.8 it stays 10 and the HP stay at
  // 5; from 10.8 to 11.2 it becomes 11 and they gain 1; the two levels to 12.0 also add just 1.
  auto change = logic::change_level(*growing, 1);
  EXPECT_TRUE(change.changed);
  EXPECT_EQ(growing->raw_hp, 5.0) << "10.4 to 10.8: no whole point";
  change = logic::change_level(*growing, 1);
  EXPECT_EQ(growing->raw_hp, 6.0) << "10.8 to 11.2 crosses one";
  change = logic::change_level(*growing, 2);
  EXPECT_EQ(growing->raw_hp, 7.0) << "11.2 to 12.0";
  change = logic::change_level(*growing, 0);
  EXPECT_FALSE(change.changed);
}

TEST_F(LevelActionsTest, CursesSwitchEveryWornItemOrLiftOnePickedOnTheGeneralStream) {
  auto curse = Effect(0x10800081, 9);
  curse.params[0] = 1;
  curse.factors[0] = kNan;
  Wear(kSword, kPlayerRace, false);
  Wear(kShield, kPlayerRace, false);
  Wear(kRing, 0x21000099, false);
  logic::target_entry_t entry(player_);
  act::subject_t subject;
  // apply is called directly here, without run_phases, so the test sets the level that a hit would
  // have given.
  subject.hit_level = 2;
  EXPECT_TRUE(Make<logic::curse_t>(curse)->apply(subject, entry));
  EXPECT_TRUE(Cursed(0));
  EXPECT_TRUE(Cursed(1));
  EXPECT_FALSE(Cursed(2)) << "another wearer";
  EXPECT_EQ(logic::curse_suitability(*player_, *player_, curse), 2) << "everything worn is cursed";

  auto lift = Effect(0x10800082, 9);
  lift.factors[0] = 1.0f;
  // Repeats the draw that apply is about to make, on a copy of the stream, so it has to run before
  // apply moves the stream on. 0x7fffffff is odd, which makes the second half of the condition
  // true, so the first number is accepted. r % 2 then picks among the two cursed items: 0 is the
  // sword and 1 the shield.
  const std::int32_t pick = [&] {
    xorshift32_t stream(StreamWord(rule_stream_t::general));
    std::uint32_t r;
    do {
      r = stream.next31();
    } while (!(r / 2 < 0x7fffffffu / 2 || 0x7fffffffu % 2 == 1));
    return static_cast<std::int32_t>(r % 2);
  }();
  logic::target_entry_t lifted(player_);
  EXPECT_TRUE(Make<logic::curse_t>(lift)->apply(subject, lifted));
  EXPECT_EQ(Cursed(static_cast<std::size_t>(pick)), false);
  EXPECT_EQ(Cursed(static_cast<std::size_t>(1 - pick)), true);
  EXPECT_EQ(logic::curse_suitability(*player_, *player_, curse), 0) << "an uncursed item is worn";
}

TEST_F(LevelActionsTest, LiftingWithNothingCursedLogsAndFails) {
  auto lift = Effect(0x10800082, 9);
  lift.factors[0] = 1.0f;
  Wear(kSword, kPlayerRace, false);
  logic::target_entry_t entry(player_);
  act::subject_t subject;
  subject.hit_level = 2;
  // With no candidate there is nothing to draw for. The unchanged word shows that a failed lift
  // leaves later results on this stream as they were.
  const std::uint32_t before = StreamWord(rule_stream_t::general);
  EXPECT_FALSE(Make<logic::curse_t>(lift)->apply(subject, entry));
  EXPECT_EQ(act_.log_suborders.size(), 1u) << "message 145";
  EXPECT_EQ(StreamWord(rule_stream_t::general), before);
}

TEST_F(LevelActionsTest, DecursingTheWildcardLogsOnceEvenWithNothingWorn) {
  auto decurse = Effect(0x10800083, 79);
  // params[0] otherwise names an item category; INT32_MIN is the wildcard. The literal is unsigned
  // in C++, hence the cast.
  decurse.params[0] = static_cast<std::int32_t>(0x80000000u);
  EXPECT_TRUE(Make<logic::decurse_t>(decurse)->before_compute({}));
  EXPECT_EQ(act_.log_suborders.size(), 1u);

  Wear(kSword, kPlayerRace, true);
  Wear(kShield, kPlayerRace, true);
  auto swords = Effect(0x10800084, 79);
  swords.params[0] = 7;
  Make<logic::decurse_t>(swords)->before_compute({});
  EXPECT_FALSE(Cursed(0));
  EXPECT_TRUE(Cursed(1)) << "another category";
}

TEST_F(LevelActionsTest, FollowUpsQueueForTheBattle) {
  // Returns a separate record for each call, since the actions hold addresses and the three
  // records are in use together. params[0] is the skill to hand over to and params[1] the order.
  auto handover = [](std::int32_t skill, std::int32_t order) {
    auto record = Effect(0x10800085, 84);
    record.params[0] = skill;
    record.params[1] = order;
    return record;
  };
  const auto late = handover(0x10000090, 5);
  const auto early = handover(0x10000091, 1);
  // Order 0 would put this one in front if it were queued, so both the count of 2 and the front
  // order of 1 show that it was dropped.
  const auto missing = handover(0x10000099, 0);
  Make<logic::handover_t>(late)->after_compute({}, 2);
  Make<logic::handover_t>(early)->after_compute({}, 2);
  Make<logic::handover_t>(missing)->after_compute({}, 2);
  ASSERT_EQ(system_->follow_ups.handovers.size(), 2u);
  // The entry with order 5 was added first, so the front follows the order value and not the time
  // of adding.
  EXPECT_EQ(system_->follow_ups.handovers.front().order, 1) << "the smallest order on top";
  EXPECT_EQ(system_->follow_ups.handovers.front().b, -1);

  auto ensuite = Effect(0x10800086, 86);
  ensuite.params[0] = 0x10000092;
  // The same record is used twice, and both uses are kept: equal entries are not merged. They
  // differ in queue_was_empty, which is true just for the first.
  Make<logic::ensuite_t>(ensuite)->after_compute({}, 2);
  Make<logic::ensuite_t>(ensuite)->after_compute({}, 2);
  auto npc = Place({2, 0}, 0x0100);
  logic::target_entry_t npc_entry(npc);
  Make<logic::ensuite_t>(ensuite, &npc_entry)->after_compute({}, 2);
  ASSERT_EQ(system_->follow_ups.pending_uses.size(), 2u) << "the player's only";
  EXPECT_TRUE(system_->follow_ups.pending_uses[0].queue_was_empty);
  EXPECT_FALSE(system_->follow_ups.pending_uses[1].queue_was_empty);

  // Starts away from zero so that the reset can be seen.
  system_->follow_ups.hunger = 40;
  auto hunger = Effect(0x10800087, 83);
  EXPECT_TRUE(Make<logic::reset_hunger_t>(hunger)->before_compute({}));
  EXPECT_EQ(system_->follow_ups.hunger, 0);

  auto vital = Effect(0x10800088, 80);
  auto action = Make<logic::append_vital_t>(vital);
  logic::target_entry_t player_entry(player_);
  // The user is the player in both questions; the target alone decides the answer.
  EXPECT_TRUE(action->is_hit(player_entry));
  EXPECT_FALSE(action->is_hit(npc_entry));
}

}  // namespace
