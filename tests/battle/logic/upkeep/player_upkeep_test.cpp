// The player's turn end: the TP step and its warnings, regeneration and drain through the HP
// accumulator, the whole-point take-out, the no-recovery mark, and the turn end around the
// upkeep (stamp, controller resets, half turns, the turn-end flags).
#include "battle/logic/upkeep/player_upkeep.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/orders.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/unit/player.h"
#include "data/passives/passive_caches.h"
#include "data/passives/passive_table.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle/logic/upkeep/upkeep_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using upkeep_test::kPlayerRace;

// Runs the player's upkeep on small hand-built battles and checks both the state it leaves and the
// orders it queues. Begin opens a new battle and places the player, the test then sets
// accumulators, flags or passives, Upkeep calls logic::upkeep_player, and OrdersOf picks the
// orders of one type out of the result. The turn-end tests call logic::run_player_turn_end
// instead, because the event stamp and the half turns belong to that outer step. State is shared
// through current_system() and the data sections, so a test sets its values after Begin, which
// replaces the battle and forgets the remembered TP.
constexpr std::int32_t kPoison = 0x24000001;
constexpr std::int32_t kGear = 0x21000a00;
// Equal to kGear + 1, an id to which the TP step test gives other passives; that test writes its
// own btPassive table first.
constexpr std::int32_t kRegenerationGear = 0x21000a01;
constexpr std::int32_t kNoHealGear = 0x21000a02;
// Gear of the half turns: passive 27 or 28 of value 1, and passive 27 of value 0.
constexpr std::int32_t kHalfTurn27Gear = 0x21000a11;
constexpr std::int32_t kHalfTurn28Gear = 0x21000a12;
constexpr std::int32_t kWeak27Gear = 0x21000a13;

// Finds orders by dynamic_cast, so classes derived from Order match too, and keeps their queue
// order. The pointers do not own anything: the orders_t passed in must be a named variable that
// outlives the result, not a temporary.
template <class Order>
std::vector<const Order*> OrdersOf(const act::orders_t& orders) {
  std::vector<const Order*> found;
  for (const auto& order : orders)
    if (const auto* typed = dynamic_cast<const Order*>(order.get())) found.push_back(typed);
  return found;
}

// A devil skill whose DP value is `value`, and its devil-table entry opening at `ordinal`.
velkor::info::skillinf_t DevilSkill(std::int32_t id, std::int16_t value) {
  auto record = game_tables::Zeroed<velkor::info::skillinf_t>();
  record.id = id;
  // The value is copied as two raw bytes at offset 6, so this helper depends on the record's
  // layout and must follow it if the layout changes.
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 6, &value, sizeof value);
  return record;
}
velkor::info::deviltryinf_t Devil(std::int32_t id, std::uint16_t ordinal) {
  auto record = game_tables::Zeroed<velkor::info::deviltryinf_t>();
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  record.id = id;
  const std::uint16_t opens = 1;
  std::memcpy(bytes + 6, &opens, sizeof opens);
  std::memcpy(bytes + 10, &ordinal, sizeof ordinal);
  return record;
}

// Fixture with one condition, the poison, and a passive table that gives each gear constant its
// effect. Passives reach the player in two ways: AddPassivesOf puts them on the unit, WearOnPlayer
// fills the separate player table.
class PlayerUpkeepTest : public upkeep_test::UpkeepTest {
 protected:
  void SetUp() override {
    upkeep_test::UpkeepTest::SetUp();
    Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(kPoison)});
    // The regeneration gear has two rows of kind 92, 0.5 and -0.25, to show that a negative float
    // is left out of the sum instead of lowering it.
    Write(
        "btPassive",
        std::vector{game_tables::Passive(kPoison, 22, kPoison, -2.0f),
                    game_tables::Passive(kRegenerationGear, 92, 0, 0.5f),
                    game_tables::Passive(kRegenerationGear, 92, 0, -0.25f),
                    game_tables::Passive(kNoHealGear, 82), game_tables::Passive(kHalfTurn27Gear, 27, 1),
                    game_tables::Passive(kHalfTurn28Gear, 28, 1), game_tables::Passive(kWeak27Gear, 27, 0)});
  }
  // The player table's entries point at passive records, so the table is dropped before the base
  // fixture takes down its own state.
  void TearDown() override {
    velkor::data::invalidate_player_passives();
    upkeep_test::UpkeepTest::TearDown();
  }

  // A fresh battle with a player unit that has already seen an upkeep (unless told otherwise),
  // the given TP and as many companions.
  std::shared_ptr<battle_test::TestUnit> Begin(std::int32_t tp, std::int32_t companions = 0,
                                               bool seen = true) {
    // Ending the old battle also sets the remembered TP to INT32_MAX, so the TP set below never
    // counts as a rise that would clear the step accumulator.
    EndAnyBattle();
    Start();
    auto player = Place({0, 0}, 0x0001);
    // Flag byte A bit 0x20: the unit speaks, with its record as the source.
    reinterpret_cast<std::uint8_t*>(&infos_.back())[70] |= 0x20;
    // With `started` false the next upkeep counts as the unit's first, which neither regenerates
    // nor drains and only sets the flag.
    player->get_controller().started = seen;
    for (std::int32_t n = 0; n < companions; ++n) Companion({1 + n, 2}, static_cast<std::uint32_t>(n + 1));
    unit::set_player_tp(tp);
    return player;
  }
  // The player's table holds only the passives of the gear (none for 0).
  static void WearOnPlayer(std::int32_t gear) {
    // Appending adds to what is already there, so the table is emptied first; otherwise gear from
    // an earlier case would still count.
    velkor::data::invalidate_player_passives();
    for (const velkor::info::passiveinf_t& record : velkor::info::equal_range_passiveinf(gear))
      velkor::data::player_passives()->append(velkor::data::passive_kind(record.kind),
                                              {velkor::data::passive_t{gear, 0, &record}, 1u});
  }
  // Calls the upkeep directly, without the stamp, resets and half-turn check of the full turn end.
  // The list is cleared before each turn, so only the last turn's orders come back.
  static act::orders_t Upkeep(unit::unit_t& player, std::int32_t turns = 1) {
    act::orders_t orders;
    for (std::int32_t turn = 0; turn < turns; ++turn) {
      orders.clear();
      logic::upkeep_player(player, orders, nullptr);
    }
    return orders;
  }
};

TEST_F(PlayerUpkeepTest, TpFallsByOneEveryTenTurnsAloneAndEverySevenWithCompanions) {
  // One TP is lost when the accumulator reaches 200. Alone the step is 20, so 10 turns make
  // exactly 200; with one or two companions it is 30, so 6 turns make 180 and the seventh 210.
  for (const std::int32_t companions : {0, 1, 2}) {
    SCOPED_TRACE(companions);
    const std::int32_t turns = companions == 0 ? 10 : 7;
    auto player = Begin(50, companions);
    Upkeep(*player, turns - 1);
    EXPECT_EQ(unit::get_player_raw_tp(), 50);
    EXPECT_EQ(current_system()->tp_step_accumulator, (turns - 1) * (companions == 0 ? 20 : 30));
    const act::orders_t orders = Upkeep(*player);
    EXPECT_EQ(unit::get_player_raw_tp(), 49);
    // The accumulator restarts at 0 and the excess is not carried over: with companions the 10
    // above 200 are lost, which keeps the period at seven turns.
    EXPECT_EQ(current_system()->tp_step_accumulator, 0);
    const auto gauges = OrdersOf<act::change_tp_t>(orders);
    ASSERT_EQ(gauges.size(), 1u);
    EXPECT_EQ(gauges[0]->serial, player->serial);
    EXPECT_EQ(gauges[0]->tp, 49);
    EXPECT_EQ(gauges[0]->max_tp, 100);
    EXPECT_FALSE(gauges[0]->set);
  }
}

TEST_F(PlayerUpkeepTest, TheStepTakesTheKindTenBonusesTheOptionAndTheDifficulty) {
  // kGear: at least 5, plus 7 per count; kGear + 1: at least 100, plus 0.
  auto entries = std::vector{game_tables::Passive(kGear, 10, 5), game_tables::Passive(kGear + 1, 10, 100)};
  const std::int32_t seven = 7;
  // The amount per count lies at byte 20 of the passive record. Only the first entry gets 7; the
  // second keeps 0 and so tests the floor alone.
  std::memcpy(reinterpret_cast<std::uint8_t*>(&entries[0]) + 20, &seven, 4);
  Write("btPassive", entries);
  WriteConfig({{3, 100}, {4, 100}, {106, 0.05}, {107, 20}, {108, 10}, {109, 0.5}});
  auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  struct Case {
    const char* name;
    std::int32_t gear;  // 0 none
    bool option;
    std::int32_t least;
    float factor;
    std::int32_t step;
  };
  // Each step starts from the base of 20. The floor applies to the sum, not to the bonus: kGear
  // gives max(20 + 7, 5) = 27, kGear + 1 gives max(20 + 0, 100) = 100. The option gives 20 x 1.5 =
  // 30, raised to 40 by the least step. The difficulty gives 20 x 1.26 = 25.2, cut to 25, and
  // after the option 30 x 0.5 = 15.
  const std::vector<Case> cases = {
      {"a bonus per count on the base step", kGear, false, 0, 0.0f, 27},
      {"a bonus never below its floor", kGear + 1, false, 0, 0.0f, 100},
      {"the option scales by config 109 + 1", 0, true, 0, 0.0f, 30},
      {"the option's least step", 0, true, 40, 0.0f, 40},
      {"the difficulty factor + 1, truncated", 0, false, 0, 0.26f, 25},
      {"option, then difficulty", 0, true, 0, -0.5f, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto player = Begin(50);
    if (c.gear != 0) player->AddPassivesOf(c.gear);
    current_system()->tp_step_option = c.option;
    // The least step lies at byte 4 and the factor at byte 8 of the difficulty record. Both are
    // rewritten for each case because the cases share one record.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&difficulty) + 4, &c.least, 4);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&difficulty) + 8, &c.factor, 4);
    current_system()->difficulty = &difficulty;
    Upkeep(*player);
    EXPECT_EQ(current_system()->tp_step_accumulator, c.step);
    // The battle holds only a raw pointer to the local record, so it is cleared before the next
    // case ends this battle.
    current_system()->difficulty = nullptr;
  }
}

TEST_F(PlayerUpkeepTest, TpWarningsSpeakAtTwentyTenAndZero) {
  struct Case {
    std::int32_t before;
    std::int32_t speech;  // 0 none
  };
  // The speech depends on the value TP lands on: 21 falls to 20 and 11 to 10 for group 33, 1 falls
  // to 0 for group 34. Starting at 20 or 10 gives 19 or 9 and stays silent, so a warning is not
  // repeated on the way down.
  for (const Case& c : std::vector<Case>{{21, 33}, {11, 33}, {1, 34}, {10, 0}, {20, 0}, {30, 0}}) {
    SCOPED_TRACE(c.before);
    auto player = Begin(c.before);
    // One step of 20 takes 190 past 200, so a single upkeep lowers TP by one.
    current_system()->tp_step_accumulator = 190;
    const act::orders_t orders = Upkeep(*player);
    EXPECT_EQ(unit::get_player_raw_tp(), c.before - 1);
    const auto speeches = OrdersOf<act::speak_t>(orders);
    if (c.speech == 0) {
      EXPECT_TRUE(speeches.empty());
      continue;
    }
    ASSERT_EQ(speeches.size(), 1u);
    ASSERT_EQ(speeches[0]->lines->size(), 1u);
    EXPECT_EQ(speeches[0]->lines->front().group, c.speech);
    EXPECT_EQ(speeches[0]->subject, player->serial);
  }
}

TEST_F(PlayerUpkeepTest, TheTpStepWaitsWhenTpRisesOrTheDifficultyForbidsIt) {
  auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  auto player = Begin(30);
  // Set after Begin, which would otherwise overwrite it with INT32_MAX. TP 30 against a remembered
  // 20 counts as a rise.
  velkor::data::reserves().first_value = 20;  // TP was 20 at the last upkeep
  current_system()->tp_step_accumulator = 150;
  Upkeep(*player);
  EXPECT_EQ(current_system()->tp_step_accumulator, 0) << "TP came back above the remembered level";
  EXPECT_EQ(velkor::data::reserves().first_value, 30);
  // Flag 0x20 freezes the accumulator: it stays at 150, neither cleared nor raised to 170.
  difficulty.flags = 0x20;
  current_system()->difficulty = &difficulty;
  current_system()->tp_step_accumulator = 150;
  Upkeep(*player);
  EXPECT_EQ(current_system()->tp_step_accumulator, 150);
  current_system()->difficulty = nullptr;
}

TEST_F(PlayerUpkeepTest, RegenerationAndDrainMoveTheAccumulator) {
  auto floor = game_tables::Zeroed<velkor::info::floorinf_t>();
  struct Case {
    const char* name;
    std::int32_t level;
    std::int32_t tp;
    bool final_warning;
    std::uint16_t floor_kind;
    std::int32_t gear;
    bool seen;
    std::int32_t before;
    std::int32_t after;  // for a maximum HP of 50
  };
  // Amounts for a maximum HP of 50: regeneration at level 1 is 99.5 x 50 = 4975, with the gear
  // 4975 x 1.5 = 7462.5, cut to 7462. A drain share is 50 x 50 = 2500, taken once for TP 0, twice
  // for overstaying and three times for both. Opposite signs do not offset each other: 3000 held
  // before a drain of 2500 ends at -2500, not at 500.
  const std::vector<Case> cases = {
      {"level 1 regenerates 99.5 x max HP", 1, 50, false, 0, 0, true, 0, 4975},
      {"level 200 regenerates nothing", 200, 50, false, 0, 0, true, 0, 0},
      {"kind-92 floats above 0 add to the factor", 1, 50, false, 0, kRegenerationGear, true, 0, 7462},
      {"TP 0 drains 50 x max HP after regenerating", 1, 0, false, 0, 0, true, 0, -2500},
      {"a drain drops what regeneration held", 1, 0, false, 0, 0, true, 3000, -2500},
      {"regeneration drops what a drain held", 1, 50, false, 0, 0, true, -3000, 4975},
      {"overstaying with TP 0 drains three times", 1, 0, true, 0, 0, true, 0, -7500},
      {"overstaying with TP drains twice", 1, 50, true, 0, 0, true, 0, -5000},
      {"no overstay on a floor of kind 2", 1, 50, true, 2, 0, true, 0, 4975},
      {"the first upkeep neither regenerates nor drains", 1, 0, true, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto player = Begin(c.tp, 0, c.seen);
    ASSERT_DOUBLE_EQ(player->get_max_hp(), 50.0);
    player->level = c.level;
    if (c.gear != 0) player->AddPassivesOf(c.gear);
    player->general = c.before;
    current_system()->warning_final = c.final_warning;
    floor.floor_flags = c.floor_kind;
    current_system()->floor_state = std::make_unique<floor_state_t>();
    current_system()->floor_state->floor = &floor;
    const act::orders_t orders = Upkeep(*player);
    EXPECT_EQ(player->general, c.after);
    EXPECT_EQ(player->get_controller().started, true);
    // A whole point is 10000 in the accumulator, and each result here stays below that in size, so
    // HP must not move.
    EXPECT_TRUE(OrdersOf<act::change_hp_t>(orders).empty()) << "no whole point yet";
  }
}

// -29000 - 7500 = -36500, which holds three points of 10000 and leaves -6500. Difficulty flag 0x10
// limits the HP loss to 1, yet all three points still leave the accumulator, so the capped loss
// does not come back on later turns.
TEST_F(PlayerUpkeepTest, WholePointsComeOutOnceAndTheDrainCapKeepsOne) {
  auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  for (const bool capped : {false, true}) {
    SCOPED_TRACE(capped);
    auto player = Begin(0);
    difficulty.flags = capped ? 0x10 : 0;
    current_system()->difficulty = &difficulty;
    current_system()->warning_final = true;
    player->general = -29000;  // with the drain of -7500 three whole points
    const act::orders_t orders = Upkeep(*player);
    EXPECT_EQ(player->general, -6500);
    EXPECT_DOUBLE_EQ(player->raw_hp, capped ? 49.0 : 47.0);
    const auto pops = OrdersOf<act::pop_hp_t>(orders);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_DOUBLE_EQ(pops[0]->hp.change, capped ? -1.0 : -3.0);
    current_system()->difficulty = nullptr;
  }
}

// Converting a double outside the range of int32 is undefined in C++, so the amounts must be
// clamped before they are stored. The first regeneration also starts from INT32_MIN and still
// reaches INT32_MAX, because it drops the held drain first. A NaN leaves the value at INT32_MAX.
TEST_F(PlayerUpkeepTest, HugeAmountsSaturateTheAccumulator) {
  auto player = Begin(50);
  logic::add_drain(*player, 1e12, 1.0);
  EXPECT_EQ(player->general, INT32_MIN);
  logic::add_drain(*player, 1e12, 1.0);
  EXPECT_EQ(player->general, INT32_MIN);
  logic::add_regeneration(*player, 1e12);
  EXPECT_EQ(player->general, INT32_MAX);
  logic::add_regeneration(*player, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(player->general, INT32_MAX);
}

TEST_F(PlayerUpkeepTest, TheNoRecoveryMarkAndPassive82AllowNoNetGain) {
  {
    auto player = Begin(50);
    // A mark of -1 is pending: this upkeep turns it into 1, copies it to signed variable 25 and
    // clears the TP step. The five points held in the accumulator are not paid out either, so HP
    // stays at 50.
    current_system()->conditions.general_int = -1;
    current_system()->tp_step_accumulator = 150;
    player->general = 50000;
    Upkeep(*player);
    EXPECT_EQ(current_system()->conditions.general_int, 1);
    EXPECT_EQ(velkor::data::get_signed(25), 1);
    EXPECT_EQ(current_system()->tp_step_accumulator, 0);
    EXPECT_EQ(player->general, 50000) << "the marking turn skips regeneration";
    EXPECT_DOUBLE_EQ(player->raw_hp, 50.0);
  }
  for (const bool by_passive : {false, true}) {
    SCOPED_TRACE(by_passive);
    auto player = Begin(50);
    if (by_passive)
      player->AddPassivesOf(kNoHealGear);
    else
      current_system()->conditions.general_int = 1;
    // HP starts below the maximum of 50 so that a gain would show; at full HP the check could pass
    // without the rule.
    player->raw_hp = 40.0;
    player->general = 50000;  // five whole points with this turn's regeneration
    player->add_condition(*velkor::info::find_conditioninf(kPoison), 5.0);
    const act::orders_t orders = Upkeep(*player);
    // Five points of gain against two of poison would be +3. The rule works on that net sum and
    // holds HP at 40, while the pop-up reports the poison's -2 alone.
    EXPECT_DOUBLE_EQ(player->raw_hp, 40.0);
    const auto pops = OrdersOf<act::pop_hp_t>(orders);
    ASSERT_EQ(pops.size(), 1u) << "the poison's pop-up still shows";
    EXPECT_DOUBLE_EQ(pops[0]->hp.change, -2.0);

    player->remove_condition(kPoison);
    player->general = 50000;
    const act::orders_t gain = Upkeep(*player);
    EXPECT_DOUBLE_EQ(player->raw_hp, 40.0) << "a gain alone changes nothing";
    EXPECT_TRUE(OrdersOf<act::change_hp_t>(gain).empty());
  }
}

TEST_F(PlayerUpkeepTest, ASetBattleResultStopsTheUpkeep) {
  // The unit starts as not yet seen, so a `started` still false afterwards proves that the upkeep
  // left before touching the controller.
  auto player = Begin(50, 0, false);
  velkor::data::latest_result().result = 3;
  current_system()->tp_step_accumulator = 190;
  const act::orders_t orders = Upkeep(*player);
  EXPECT_TRUE(orders.empty());
  EXPECT_FALSE(player->get_controller().started);
  EXPECT_EQ(current_system()->tp_step_accumulator, 190);
  velkor::data::latest_result().result = -1;
}

TEST_F(PlayerUpkeepTest, DeathByDrainRecordsThePlayersDefeat) {
  auto player = Begin(0);
  current_system()->warning_final = true;
  player->raw_hp = 1.0;
  // With the drain of 7500 this makes -17500, one whole point, which takes the last HP.
  player->general = -10000;
  Upkeep(*player);
  EXPECT_LT(player->raw_hp, 1.0);
  EXPECT_EQ(velkor::data::latest_result().result, 3);
  EXPECT_EQ(velkor::data::latest_result().flags & 0xff, 0x80u) << "cause 4, the drain";
  // The dead player leaves the battle's unit table; the local shared_ptr keeps the object alive
  // for the checks.
  EXPECT_EQ(current_system()->units.count(player->serial), 0u);
}

TEST_F(PlayerUpkeepTest, TheTurnEndStampsResetsAndSkipsTheHalfTurn) {
  for (const std::int32_t half_turn : {0, 1}) {
    SCOPED_TRACE(half_turn);
    if (current_system() != nullptr) EndBattle();
    system_t& system = Start();
    auto player = AddPlayer(kPlayerRace, {0, 0}, 30.0);
    auto enemy = Place({3, 3}, 0x0100);
    enemy->get_controller().moved = true;
    // `mark` holds the half-turn value: 1 means that the coming turn end skips the player's
    // upkeep.
    player->get_controller().mark = half_turn;
    const std::int64_t stamp = act::event_serial();
    logic::run_player_turn_end(system);
    EXPECT_EQ(act::event_serial(), stamp + 1);
    // The stamp, the enemy's reset and the turn-end flags are expected for both values, so a
    // skipped upkeep does not skip the rest of the turn end.
    EXPECT_FALSE(enemy->get_controller().moved);
    EXPECT_EQ(system.turn_end_flags, (std::array<std::uint8_t, 2>{1, 1}));
    EXPECT_EQ(player->get_controller().started, half_turn == 0) << "the upkeep ran";
    EXPECT_EQ(player->get_controller().mark, half_turn) << "kept without passive 27 or 28";
  }
}

TEST_F(PlayerUpkeepTest, APlayerOfHalfTurnsHasItsUpkeepEveryOtherTurnEnd) {
  struct Case {
    const char* name;
    std::int32_t gear;
    // Over four turn ends from a half-turn value of 0: whether the upkeep ran, and the value after.
    std::vector<bool> ran;
    std::vector<std::int32_t> half_turns;
  };
  // With an active passive the value flips at each turn end: at 0 the upkeep runs and leaves 1, at
  // 1 it is skipped and leaves 0. A passive of value 0 counts as none.
  const std::vector<Case> cases = {
      {"no passive", 0, {true, true, true, true}, {0, 0, 0, 0}},
      {"passive 27 of value 1", kHalfTurn27Gear, {true, false, true, false}, {1, 0, 1, 0}},
      {"passive 28 of value 1", kHalfTurn28Gear, {true, false, true, false}, {1, 0, 1, 0}},
      {"passive 27 of value 0", kWeak27Gear, {true, true, true, true}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (current_system() != nullptr) EndBattle();
    system_t& system = Start();
    auto player = AddPlayer(kPlayerRace, {0, 0}, 30.0);
    WearOnPlayer(c.gear);
    std::vector<bool> ran;
    std::vector<std::int32_t> half_turns;
    for (int turn = 0; turn < 4; ++turn) {
      // The upkeep sets this flag and nothing here clears it, so it is reset before each turn end
      // to show whether that one ran the upkeep.
      player->get_controller().started = false;
      logic::run_player_turn_end(system);
      ran.push_back(player->get_controller().started);
      half_turns.push_back(player->get_controller().mark);
    }
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(half_turns, c.half_turns);
  }
  // A half-turn value left over from a unit that lost its passive is kept without one.
  if (current_system() != nullptr) EndBattle();
  system_t& system = Start();
  auto player = AddPlayer(kPlayerRace, {0, 0}, 30.0);
  WearOnPlayer(kWeak27Gear);
  player->get_controller().mark = 1;
  logic::run_player_turn_end(system);
  EXPECT_EQ(player->get_controller().mark, 1);
}

TEST_F(PlayerUpkeepTest, DpDecaysWhileDevilBoundUnitsLiveAndOtherwiseGainsByTheLivingQueue) {
  Write<velkor::info::skillinf_t>("btSkill", {DevilSkill(0x10000501, 10), DevilSkill(0x10000502, 20)});
  Write<velkor::info::deviltryinf_t>("btDeviltry", {Devil(0x10000501, 5), Devil(0x10000502, 15)});
  struct Case {
    const char* name;
    bool seen;
    bool devil_bound;
    float dp;  // after the upkeep, from 3
  };
  // A negative `dp` is no expected value but asks for the gain check below. A devil-bound
  // companion costs 1, from 3 to 2, and also blocks the gain.
  const std::vector<Case> cases = {
      {"a living companion: the queue's two living units gain", true, false, -1.0f},
      {"the first upkeep gains nothing", false, false, 3.0f},
      {"a devil-bound companion drains 1 and nothing is gained", true, true, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndBattle();
    system_t& system = Start();
    auto player = AddPlayer(kPlayerRace, {0, 0}, 30.0);
    player->get_controller().started = c.seen;
    auto companion = Companion({1, 0}, 1);
    companion->devil_bound = c.devil_bound ? 1 : 0;
    // The gain counts the units queued in second_table_units, so the two enemies are added to it
    // by hand.
    for (const grid_point_t cell : {grid_point_t{4, 3}, grid_point_t{5, 3}})
      system.second_table_units.push_back(Place(cell, 0x0100));
    unit::set_player_tp(50);
    unit::set_player_dp(3.0f);
    const act::orders_t orders = Upkeep(*player);
    if (c.dp < 0.0f) {
      // Two units at a rate near 2 lift DP from 3 to about 7; the bound of 6.8 leaves room for a
      // rate slightly under 2.
      EXPECT_GT(unit::get_player_raw_dp(), 3.0f + 2.0f * 1.9f) << "two points at the rate 2";
    } else {
      EXPECT_EQ(unit::get_player_raw_dp(), c.dp);
    }
    std::size_t gauges = 0;
    for (const auto& order : orders) gauges += order->kind() == "change_dp" ? 1 : 0;
    // A gauge order is queued only when DP changed, so the case that stays at 3 expects none.
    EXPECT_EQ(gauges, c.dp == 3.0f ? 0u : 1u);
  }
}

}  // namespace
