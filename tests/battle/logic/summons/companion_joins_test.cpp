// Companions joining (in a use, outside one, from candidates, back from the dungeon state) and
// units leaving: their messages, records, orders and the join stream.
#include "battle/logic/summons/companion_joins.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/actors/effect_suborders.h"
#include "battle/act/orders.h"
#include "battle/act/orders/deaths/removal_orders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "battle/logic/context/info_candidates.h"
#include "battle/logic/summons/new_units.h"
#include "battle/main/turn_logic.h"
#include "battle/unit/controllers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/valet.h"
#include "data/party/valet_records.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/logic/orders/log_text_fixture.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"

namespace {

using namespace velkor::battle;
using ::testing::HasSubstr;

constexpr std::int32_t kPlayer = 0x21000001;
// Stands against kFixed, whose byte 73 is left at 0; the two races differ in this flag so that the
// level test can tell storing from refusing.
constexpr std::int32_t kGrowing = 0x21000010;  // byte 73 bit 2: a stored level state is allowed
constexpr std::int32_t kFixed = 0x21000011;
constexpr std::int32_t kFoe = 0x21000060;
// Used as a key of text group 1 just like a race id, where SetUp gives it the name that replaces
// <col> in the join lines.
constexpr std::int32_t kHorn = 5;
// One id for both a condition and a passive, so that the condition given by add_condition has its
// passive entry too.
constexpr std::int32_t kHug = 0x24000007;

velkor::info::unitinf_t Character(std::int32_t id, std::uint8_t flag_73 = 0) {
  auto record = battle_test::UnitInfo(id, 1, 30.0f, 0, flag_73);
  record.kind = 1;
  return record;
}

std::vector<std::string> Kinds(const act::orders_t& orders) {
  std::vector<std::string> kinds;
  for (const auto& order : orders) kinds.push_back(order->kind());
  return kinds;
}

// In a use the messages and effects are attached to the action as suborders; outside one they are
// orders of their own. This overload reads the first form, the one above the second.
std::vector<std::string> Kinds(const act::action_t& action) {
  std::vector<std::string> kinds;
  for (const auto& suborder : action.log_suborders) kinds.push_back(suborder->kind());
  return kinds;
}

// Orders that are not log orders are passed over, and each line ends in a newline, so a test can
// search for a part of the text without knowing which order carries it.
std::string LogLines(const act::orders_t& orders) {
  std::string lines;
  for (const auto& order : orders)
    if (const auto* log = dynamic_cast<const act::log_t*>(order.get()))
      for (const std::string& line : log->lines) lines += line + "\n";
  return lines;
}

// The fixture writes the tables and the few texts the messages need, then starts a battle with the
// player on it. Join runs the path outside a use and returns the new unit, or null when the race
// is refused. The lists of new and of aware units are global, so they are brought back to their
// earlier state around each test.
class CompanionJoinsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    WriteLevelTable();
    // The tables have to be in place before Start and set_player, which look the races up.
    Write<velkor::info::unitinf_t>(
        "btUnit", {Character(kPlayer), Character(kGrowing, 0x04), Character(kFixed), Character(kFoe)});
    Write<velkor::info::passiveinf_t>(
        "btPassive", {game_tables::Passive(kHug, 99), game_tables::Passive(logic::kRecruitCondition, 99)});
    Write<velkor::info::conditioninf_t>(
        "btCondition", {rules_test::Condition(kHug), rules_test::Condition(logic::kRecruitCondition)});
    // The texts are loaded first and then overwritten entry by entry, so the expected lines depend
    // on the wording here and not on the loaded table. Group 1 holds names; group 2 holds
    // sentences with the marks <unit> and <col>.
    load_bt_text();
    get_bt_text_group(1)[kHorn] = velkor::make_basic_string("Horn");
    get_bt_text_group(1)[kGrowing] = velkor::make_basic_string("Imp");
    get_bt_text_group(2)[88] = velkor::make_basic_string("<unit> joined.");
    get_bt_text_group(2)[233] = velkor::make_basic_string("<unit> left.");
    get_bt_text_group(2)[234] = velkor::make_basic_string("<unit> went away.");
    get_bt_text_group(2)[238] = velkor::make_basic_string("<col> brought <unit>.");
    get_bt_text_group(2)[243] = velkor::make_basic_string("<col>: <unit> came back.");
    // The list of aware units is static and may hold entries from before this test. Its length is
    // enough to restore it, as long as a test only appends: TearDown cuts it back to this size.
    aware_before_ = unit::npc_unit_t::aware_npcs().size();
    logic::new_units().clear();
    Start();
    ASSERT_TRUE(current_system()->set_player(kPlayer, {2, 1}, 4, true).ok);
  }
  void TearDown() override {
    logic::new_units().clear();
    // A test may have installed a source that refers to its own local variables, so the saved one
    // returns before anything else can call it.
    logic::info_candidate_source() = saved_candidates_;
    unit::npc_unit_t::aware_npcs().resize(aware_before_);
    if (current_system() != nullptr) current_system()->units.clear();
    // The replaced texts are global as well and would otherwise show up in the messages of later
    // tests.
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  std::shared_ptr<unit::unit_t> Join(act::orders_t& orders, std::int32_t race,
                                     const unit::unit_t* source = nullptr, std::int32_t id = kHorn) {
    return logic::make_valet_join_orders(orders, *current_system(), race, {}, source, id);
  }

  // Takes a companion off the floor so that its race may join again.
  void Forget(const unit::unit_t& unit) {
    current_system()->units.erase(unit.serial);
    // This index is keyed by the race while units is keyed by the serial; the companion has to go
    // from both.
    current_system()->valets_by_id.erase(unit.base_info->id);
  }

  rules_test::RuleHooksGuard hooks_;
  // Copied when the fixture is constructed, before a test body can replace the source.
  logic::info_candidate_source_t saved_candidates_ = logic::info_candidate_source();
  std::size_t aware_before_ = 0;
};

TEST_F(CompanionJoinsTest, TheJoinMessageFollowsTheTypeAndTheId) {
  act::orders_t orders;
  // The companion is joined only to have a unit whose name can be put into the lines; the messages
  // below are composed directly.
  const auto imp = Join(orders, kGrowing);
  ASSERT_TRUE(imp);
  struct Case {
    std::int32_t type;
    std::int32_t id;
    const char* expected;
  };
  // A type 1 line names the bringer only for an id above these two small ones: 0 and 1 give the
  // plain sentence, 5 gives "Horn brought". Type 2 names it with a colon, and type 3 gives the
  // plain sentence even with the id 5.
  for (const Case& c :
       {Case{1, 0, "[80ffff]Imp[] joined."}, Case{1, 1, "[80ffff]Imp[] joined."},
        Case{1, kHorn, "Horn brought [80ffff]Imp[]."}, Case{2, kHorn, "Horn: [80ffff]Imp[] came back."},
        Case{3, kHorn, "[80ffff]Imp[] joined."}})
    EXPECT_EQ(*logic::join_message(c.type, *imp, c.id), c.expected) << c.type << " " << c.id;
}

TEST_F(CompanionJoinsTest, TheLevelStateIsStoredOnlyWhereTheRaceAllowsIt) {
  velkor::info::level_record_t level;
  level.level = 4;
  level.highest = 6;
  level.experience = 300;
  // The answer has three values: 1 when the level was stored, -1 when the race has a record but
  // may not keep a level, and 0 when the race is unknown.
  EXPECT_EQ(logic::update_valet_record(kGrowing, level), 1);
  EXPECT_EQ(velkor::data::peek_valet(kGrowing)->level.level, 4);
  EXPECT_EQ(velkor::data::peek_valet(kGrowing)->level.experience, 300);

  EXPECT_EQ(logic::update_valet_record(kFixed, level), -1);
  ASSERT_NE(velkor::data::peek_valet(kFixed), nullptr) << "the record is made all the same";
  EXPECT_NE(velkor::data::peek_valet(kFixed)->level.level, 4);

  EXPECT_EQ(logic::update_valet_record(0x21000099, level), 0);
  // peek_valet does not create a record, so null here proves that the refused call made none.
  EXPECT_EQ(velkor::data::peek_valet(0x21000099), nullptr);
}

TEST_F(CompanionJoinsTest, AJoinOutsideAUseIsAddressedToItsSourceOrToNoUnit) {
  const auto player = current_system()->get_player();
  struct Case {
    const char* what;
    std::int32_t race;
    const unit::unit_t* source;
  };
  // The cases use different races because the first companion is still on the floor when the
  // second joins, and a race can be there only once.
  for (const Case& c :
       {Case{"no source", kGrowing, nullptr}, Case{"in the player's place", kFixed, player.get()}}) {
    act::orders_t orders;
    const auto joined = Join(orders, c.race, c.source);
    ASSERT_TRUE(joined) << c.what;
    // Without a source the orders are addressed to serial 0, which stands for no unit.
    const std::int32_t target = c.source != nullptr ? c.source->serial : 0;
    EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"discard", "singly_od", "add_valet_cockpit", "log"}))
        << c.what;
    EXPECT_EQ(dynamic_cast<const act::discard_t&>(*orders[0]).subject, target) << c.what;
    const auto& effect = dynamic_cast<const act::singly_od&>(*orders[1]);
    EXPECT_EQ(effect.effect, 35);
    EXPECT_EQ(effect.serial, target);
    // The address and the place are separate: the order goes to the source, but the effect appears
    // where the newcomer stands.
    EXPECT_EQ(effect.first, joined->area) << c.what;
    const auto& cockpit = dynamic_cast<const act::add_valet_cockpit_t&>(*orders[2]);
    // The flag tells the two cases apart for the cockpit order, whose serial is that of the joined
    // unit either way.
    EXPECT_EQ(cockpit.has_target, c.source != nullptr ? 1 : 0) << c.what;
    EXPECT_EQ(cockpit.serial, joined->serial);
    EXPECT_EQ(cockpit.valet, c.race);
    EXPECT_EQ(cockpit.hp, joined->get_raw_hp());
    EXPECT_THAT(LogLines(orders), HasSubstr("Horn: ")) << "type 2 names the id";

    const logic::ai_t& ai = *joined->ai;
    // The newcomer starts with all five turn flags set; a single one left clear would fail the
    // check.
    EXPECT_TRUE(ai.acted && ai.idle && ai.waited && ai.halted && ai.interrupted) << c.what;
    EXPECT_EQ(logic::new_units().back(), joined);
    EXPECT_EQ(current_system()->units.count(joined->serial), 1u);
  }
  // The orders list is fresh, so its staying empty shows that a refused join emits nothing at all,
  // not even the discard that opens a successful one.
  act::orders_t refused;
  EXPECT_FALSE(Join(refused, kGrowing)) << "the race is on the floor already";
  EXPECT_TRUE(refused.empty());
}

TEST_F(CompanionJoinsTest, AJoinInAUseBecomesATargetAndShowsWithTheAction) {
  act::action_t action;
  logic::owned_targets_t targets;
  logic::target_entry_t* snapshot = nullptr;
  const auto joined =
      logic::join_companion(*current_system(), action, targets, kGrowing, 0, {}, 1, kHorn, &snapshot);
  ASSERT_TRUE(joined);
  ASSERT_EQ(targets.size(), 1u);
  // The snapshot points into the entry owned by targets, so it is valid only while that list keeps
  // the entry.
  EXPECT_EQ(snapshot, targets[0].get());
  EXPECT_EQ(snapshot->unit, joined);
  EXPECT_EQ(Kinds(action),
            (std::vector<std::string>{"discard_object_3", "add_valet_cockpit_so", "show_log_3"}));
  // The cast is to a reference, so a suborder of another type throws and fails the test instead of
  // reading a wrong object.
  const auto& line = dynamic_cast<const act::show_log_t<3>&>(*action.log_suborders[2]);
  EXPECT_EQ(*line.text, "Horn brought [80ffff]Imp[].");
}

TEST_F(CompanionJoinsTest, ACandidateJoinDrawsFromACopyAndAdvancesTheStreamOneStep) {
  const velkor::info::unitinf_t* growing = velkor::info::find_unitinf(kGrowing);
  const velkor::info::unitinf_t* fixed = velkor::info::find_unitinf(kFixed);
  logic::candidate_join_t spec;
  spec.selector = 0x21800001;
  spec.level.level = 3;

  // With an empty candidate list the join has to give up before it touches the stream; a draw made
  // anyway would shift every later result for the same seed.
  logic::info_candidate_source() = [](std::int32_t) { return logic::info_candidates_t{}; };
  velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), velkor::data::rule_stream_t::join) =
      0x1234567u;
  act::orders_t orders;
  EXPECT_EQ(logic::join_companion_from_candidates(orders, *current_system(), spec), nullptr);
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(StreamWord(velkor::data::rule_stream_t::join), 0x1234567u) << "no candidate, no draw";

  logic::info_candidate_source() = [&](std::int32_t) {
    // The weights add up to 4.0, the total handed to pick_weighted below, so kFixed has a share of
    // one quarter and kGrowing of three quarters.
    return logic::info_candidates_t{{1.0, fixed}, {3.0, growing}};
  };
  for (std::uint32_t seed : {0x1234567u, 0x9abcdefu, 0x2468ace1u}) {
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(),
                                   velkor::data::rule_stream_t::join) = seed;
    // Two generators start from the same seed: this one repeats the weighted pick to learn the
    // expected race, the other takes a single step to learn the expected stream state. Comparing
    // them separately shows that the stream moves by one step, however many numbers the pick
    // itself consumes.
    xorshift32_t copy(seed);
    const logic::info_candidates_t entries{{1.0, fixed}, {3.0, growing}};
    const std::int32_t expected =
        (*velkor::data::pick_weighted(copy, std::span<const logic::info_candidate_t>(entries), 4.0))->id;
    xorshift32_t stepped(seed);
    stepped.next();

    act::orders_t made;
    const auto joined = logic::join_companion_from_candidates(made, *current_system(), spec);
    ASSERT_TRUE(joined) << seed;
    EXPECT_EQ(joined->base_info->id, expected) << seed;
    EXPECT_EQ(StreamWord(velkor::data::rule_stream_t::join), stepped.state()) << seed;
    EXPECT_TRUE(joined->has_condition(logic::kRecruitCondition));
    // Two seeds may pick the same race, which would be refused while the earlier companion still
    // stands on the floor.
    Forget(*joined);
  }
}

TEST_F(CompanionJoinsTest, DismissingAHuggingCompanionShowsTheHugsEndBeforeItLeaves) {
  // The replacement hook turns each change of conditions into a line with the unit's serial, so
  // the order of the lines tells whose change was shown first. It also checks that exactly one
  // condition was lost at each call.
  logic::rule_hooks().compose_change_log = [](act::action_t& action, unit::unit_t& unit,
                                              const std::vector<std::int32_t>& before,
                                              const std::vector<std::int32_t>& after, std::int32_t) {
    EXPECT_EQ(before.size(), after.size() + 1) << "the hug condition went";
    logic::append_show_log(action, rules_test::Text(("hug ends " + std::to_string(unit.serial)).c_str()));
  };
  const auto* hug = velkor::info::find_conditioninf(kHug);
  for (bool quiet : {false, true}) {
    act::orders_t orders;
    const auto imp = Join(orders, kGrowing);
    ASSERT_TRUE(imp);
    auto foe = Place({5, 3}, 0x0100);
    foe->add_condition(*hug, 5.0);
    imp->add_condition(*hug, 5.0);
    // The foe is the holder and the companion the held one, so the foe's change is expected first.
    unit::begin_hug(*foe, *imp);
    act::action_t action;
    logic::dismiss_companions_in_action(*current_system(), action, {imp}, quiet);

    // Two lines for the two ends of the hug come first, then the farewell, then the removal. Quiet
    // leaves out only the farewell; the hug's end is shown in both rounds.
    std::vector<std::string> expected{"show_log_4", "show_log_4"};
    if (!quiet) expected.push_back("show_log_3");
    expected.push_back("dead_to_hide_like_so");
    EXPECT_EQ(Kinds(action), expected) << quiet;
    EXPECT_EQ(*dynamic_cast<const act::show_log_t<4>&>(*action.log_suborders[0]).text,
              "hug ends " + std::to_string(foe->serial))
        << "the holder's change first, as a hug release shows it";
    if (!quiet) {
      EXPECT_EQ(*dynamic_cast<const act::show_log_t<3>&>(*action.log_suborders[2]).text,
                "[80ffff]Imp[] left.");
    }
    EXPECT_FALSE(foe->has_condition(kHug));
    EXPECT_TRUE(imp->get_condition_ids().empty());
    // A dismissed companion is left with less than one hit point as well as being off the unit
    // table.
    EXPECT_LT(imp->get_raw_hp(), 1.0);
    EXPECT_EQ(current_system()->units.count(imp->serial), 0u);
    // The second round joins the same race and puts a foe on the same cell, so both units have to
    // be gone before it starts.
    Forget(*imp);
    current_system()->units.erase(foe->serial);
  }
}

TEST_F(CompanionJoinsTest, AReleaseGoesByTheUnitsKind) {
  act::orders_t joined_orders;
  const auto imp = Join(joined_orders, kGrowing);
  ASSERT_TRUE(imp);
  const auto foe = current_system()
                       ->add_npc_unit(*velkor::info::find_unitinf(kFoe), {5, 3}, 2, 0, 1, false, false, true,
                                      nullptr, 0, 0)
                       .unit;
  ASSERT_TRUE(foe);
  auto plain = Place({0, 3}, 0x0100);

  act::orders_t left;
  // The kind of the unit selects the sentence: a companion gives text 233, "left", and an enemy
  // gives text 234, "went away".
  logic::release_unit(left, *imp);
  EXPECT_THAT(LogLines(left), HasSubstr("Imp[] left."));
  act::orders_t released;
  logic::release_unit(released, *foe);
  EXPECT_THAT(LogLines(released), HasSubstr("went away."));
  for (const act::orders_t* orders : {&left, &released}) {
    bool effect = false;
    // A starting value of -1 tells a missing hide order from one that was found; which mode it
    // carries does not matter here.
    std::int32_t hide_mode = -1;
    for (const auto& order : *orders) {
      // Each effect order overwrites the flag, so effect 31 has to be the last one of its list.
      if (const auto* singly = dynamic_cast<const act::singly_od*>(order.get()))
        effect = singly->effect == 31;
      if (const auto* hide = dynamic_cast<const act::dead_to_hide_t*>(order.get())) hide_mode = hide->value;
    }
    EXPECT_TRUE(effect) << "effect 31 where the unit stood";
    EXPECT_NE(hide_mode, -1) << "the actor is taken off";
  }
  EXPECT_EQ(current_system()->units.count(imp->serial), 0u);
  EXPECT_EQ(current_system()->units.count(foe->serial), 0u);

  act::orders_t untouched;
  // A unit of neither kind is answered with false and stays on the floor, so the caller can still
  // deal with it in another way.
  EXPECT_FALSE(logic::release_unit(untouched, *plain));
  EXPECT_TRUE(untouched.empty()) << "neither a companion nor an enemy";
  EXPECT_EQ(current_system()->units.count(plain->serial), 1u);
}

TEST_F(CompanionJoinsTest, TheMainNodeBringsAKeptCompanionBackNextToWhereItStood) {
  // The turn logic is global. The copy goes back right after the one call that needs the new one,
  // before any assertion that could leave the test early.
  const turn_logic_t saved = turn_logic();
  install_turn_logic({});
  velkor::data::kept_valet_t kept;
  kept.race = kGrowing;
  // Both fields carry the same id, whose text in group 1 is "Imp", so the line reads Imp on both
  // sides of the colon.
  kept.further = kGrowing;
  kept.point_x = 5;
  kept.point_z = 3;
  const act::orders_t orders = turn_logic().make_valet_join_orders(*current_system(), kept);
  install_turn_logic(saved);
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"discard", "singly_od", "add_valet_cockpit", "log"}));
  const std::shared_ptr<unit::unit_t> joined = current_system()->find_valet_by_id(kGrowing, false);
  ASSERT_TRUE(joined);
  // The cell itself or one of its eight neighbours will do: each coordinate may differ from (5, 3)
  // by one.
  EXPECT_LE(std::abs(joined->area.x0 - 5), 1);
  EXPECT_LE(std::abs(joined->area.z0 - 3), 1);

  auto& view = static_cast<velkor::Interface::recording_view_t&>(*current_system()->view);
  view.play_log.clear();
  play_orders(*current_system(), orders);
  // Playing only schedules the steps. Both drivers are advanced by 4 x 0.5 = 2.0 in turn, so the
  // steps that wait for time or for each other get to run before the log is read.
  for (int i = 0; i < 4; ++i) {
    view.first_driver().drive(0.5);
    view.second_driver().drive(0.5);
  }
  std::vector<std::string> lines;
  for (const auto& command : view.play_log)
    if (command.operation == "log" && !command.text.empty()) lines.push_back(command.text);
  EXPECT_EQ(lines, std::vector<std::string>{"Imp: [80ffff]Imp[] came back."})
      << "played, the line reaches the log";
}

}  // namespace
