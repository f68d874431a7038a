// The settlement of a defeat: the experience value, the shares, money, devil points, the boss
// cell, items, the summoned path and the on-defeat passives, through recording hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/core/recording_view.h"
#include "battle/logic/damage/defeat.h"
#include "battle/logic/context/floor_settings.h"
#include "battle/logic/context/kept_settings.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kFoe = 0x21000060;
constexpr std::int32_t kKin = 0x21000061;
constexpr std::int32_t kOffline = 0x21000062;
constexpr std::int32_t kDark = 0x21000063;
constexpr std::int32_t kHerb = 0x23000070;
constexpr std::int32_t kCurse = 0x24000070;

// Every hook writes a line naming what it got.
struct Recorder {
  std::vector<std::string> calls;
  // The lambdas hold this, so the recorder must stay in place and outlive the hooks it hands out.
  // companion_turn is not set here, so these runs record nothing for it.
  logic::defeat_hooks_t hooks() {
    logic::defeat_hooks_t hooks;
    hooks.experience = [this](unit::unit_t& receiver, const unit::unit_t&, std::int32_t amount) {
      calls.push_back("exp " + std::to_string(receiver.serial) + " " + std::to_string(amount));
    };
    hooks.companion_reward = [this](std::int32_t race, const unit::unit_t&, std::int32_t amount) {
      calls.push_back("reward " + std::to_string(race) + " " + std::to_string(amount));
    };
    hooks.money = [this](const unit::unit_t&, std::int32_t amount) {
      calls.push_back("money " + std::to_string(amount));
    };
    hooks.devil_points = [this](std::int32_t amount) { calls.push_back("dp " + std::to_string(amount)); };
    hooks.level = [this](unit::unit_t& receiver, const unit::unit_t&,
                         const velkor::info::level_result_t& result, std::int32_t, bool first) {
      calls.push_back("level " + std::to_string(receiver.serial) + " " + std::to_string(result.kind) +
                      (first ? " first" : ""));
    };
    hooks.item_drop = [this](const unit::unit_t&, const std::shared_ptr<unit::litem_t>& item,
                             const system_t::command_handle_t&, std::shared_ptr<void>&) {
      calls.push_back("item " + std::to_string(item->item.id));
    };
    hooks.conditions = [this](const unit::unit_t&, const unit::unit_t& receiver,
                              const std::vector<std::int32_t>& given, const std::vector<std::int32_t>&,
                              const std::vector<std::int32_t>&) {
      calls.push_back("conditions " + std::to_string(receiver.serial) + " " + std::to_string(given.size()));
    };
    hooks.special_passive = [this] { calls.push_back("special"); };
    return hooks;
  }
  // A call matches when it begins with the prefix, since rfind(prefix, 0) can match at position 0
  // only. "money 9" would therefore accept "money 99" too.
  bool Has(const std::string& prefix) const {
    for (const std::string& call : calls)
      if (call.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

// t goes into the first eight bytes of the record; it is the part the experience value adds for a
// level gap.
velkor::info::levelinf_t Level(std::int32_t threshold, double t) {
  auto record = game_tables::Zeroed<velkor::info::levelinf_t>();
  std::memcpy(&record, &t, sizeof t);
  record.experience = threshold;
  return record;
}

class DefeatTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // The position in this list counts: a level gap picks the record whose second number is added,
    // so a gap of 3 takes 15, and a gap past the end takes the last one, 30.
    Write<velkor::info::levelinf_t>(
        "btLevel", {Level(0, 0.0), Level(0, 5.0), Level(100, 10.0), Level(300, 15.0), Level(600, 20.0),
                    Level(1000, 25.0), Level(1500, 30.0)});
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kFoe),
                                              battle_test::UnitInfo(kKin), battle_test::UnitInfo(kOffline),
                                              battle_test::UnitInfo(kDark),
                                              game_tables::Item(kHerb, 6, 0, 9)});
    // A defeated kFoe gives the condition kCurse to units of race kKin through passive 125, which
    // is why kCurse also needs a condition record. Passive 131 on kDark leads to the "special"
    // call.
    Write<velkor::info::passiveinf_t>("btPassive",
                                      {game_tables::Passive(kCurse, 99), OnDefeat(kFoe, kKin, kCurse),
                                       game_tables::Passive(kDark, 131)});
    Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(kCurse)});
    // Setting 9 is the money cap and 22 the player's share. With 22 at 0, an experience line for
    // the player comes from the minimum that a boss grants.
    WriteConfig({{7, 99}, {9, 99999999}, {22, 0.0}, {23, 0.5}, {24, 0.5}, {48, 3}, {49, 4}, {50, 5}});
    Start();
    // race_ is read when the settlement asks, so a test may change it after SetUp(). The summoned
    // flag is passed on for kFoe alone; kin and the other races stay ordinary even when a test
    // sets it.
    logic::rule_hooks().race_defeat_record = [this](const velkor::info::unitinf_t& record) {
      logic::race_defeat_record_t values = race_;
      if (record.id != kFoe) values.summoned = false;
      return values;
    };
    race_.base_experience = 20.0f;
    player_ = AddPlayer(kPlayerRace, {5, 3}, 30.0);
  }
  static velkor::info::passiveinf_t OnDefeat(std::int32_t owner, std::int32_t race, std::int32_t condition) {
    auto passive = game_tables::Passive(owner, 125, race);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 20, &condition, 4);
    return passive;
  }
  std::shared_ptr<unit::enemy_unit_t> Enemy(velkor::battle::grid_point_t cell, std::int32_t type,
                                            std::int32_t race = kFoe, std::int32_t level = 1) {
    system_t& system = *current_system();
    unit::enemy_args_t args;
    args.owner = &system;
    // Taken from the system's own counter, as units is keyed by serial and a repeated one would
    // replace a unit already there.
    args.serial = unit::take_serial(*system.next_serial);
    args.info = velkor::info::find_unitinf(race);
    args.type = type;
    args.cell = cell;
    args.level = level;
    auto enemy = std::make_shared<unit::enemy_unit_t>(args);
    enemy->area = {cell.x, cell.z, cell.x + 1, cell.z + 1};
    enemy->set_hp(40.0, false, 50.0);
    system.units[enemy->serial] = enemy;
    return enemy;
  }
  std::vector<std::string> Defeat(unit::unit_t& unit, std::int32_t cause,
                                  const unit::unit_t* killer = nullptr) {
    // The hooks point into this recorder, which ends with the call, so nothing may keep them
    // beyond process_defeat(). The caller gets the recorded lines by value.
    Recorder recorder;
    logic::process_defeat(*current_system(), killer, unit, nullptr, cause, recorder.hooks());
    return recorder.calls;
  }

  rules_test::RuleHooksGuard guard_;
  rules_test::SettlementSettingsGuard settings_;
  logic::race_defeat_record_t race_;
  std::shared_ptr<unit::player_unit_t> player_;
};

TEST_F(DefeatTest, TheExperienceValueFollowsTheLevelGapTheRaceAndTheFloor) {
  struct Case {
    const char* what;
    std::int32_t level;
    float e;
    std::int8_t halving;
    std::int32_t type;
    std::uint32_t flags;
    std::int32_t expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The sum is 0.8 x gap + base + the level record's number, rounded up. A gap of 10 runs past the
  // seven records, so the last one's 30 counts: 8 + 20 + 30 = 58. A gap of 3 takes 15, and 37.4
  // gives 38. Halving cuts the fraction: 21 gives 10.
  const std::vector<Case> cases = {
      {"a gap of 10: the last table record's field", 10, 20.0f, 0, 0x0000, 0, 58},  // ceil(8 + 20 + 30)
      {"a gap of 3", 3, 20.0f, 0, 0x0000, 0, 38},                                   // ceil(2.4 + 20 + 15)
      {"no gap: |e| + 1", 1, 20.0f, 0, 0x0000, 0, 21},
      {"halved once", 1, 20.0f, 1, 0x0000, 0, 10},
      {"a negative base ends at 1", 1, -3.0f, 0, 0x0000, 0, 1},
      {"NaN gives nothing", 10, nan, 0, 0x0000, 0, 0},
      {"levels frozen on the floor", 10, 20.0f, 0, 0x0000, logic::floor_settings_t::kNoLevelChanges, 0},
      {"a boss against its reference level 8", 10, 20.0f, 0, 0x0200, 0, 32},  // ceil(1.6 + 20 + 10)
  };
  // Gives the boss row its own yardstick: level 10 less 8 is a gap of 2, so 1.6 + 20 + 10 = 31.6
  // gives 32. An ordinary foe of the same level is worth 58 in the first row.
  logic::floor_settings().reference_levels[1][0] = {30000, 8};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    race_.base_experience = c.e;
    race_.halving = c.halving;
    logic::floor_settings().flags = c.flags;
    auto foe = Enemy({1, 1}, c.type, kFoe, c.level);
    EXPECT_EQ(logic::defeat_experience_value(*current_system(), *foe), c.expected);
  }
}

TEST_F(DefeatTest, OrdinarySharesRoundToNothingWhereABossGivesEveryoneOne) {
  race_.base_experience = 0.0f;  // worth 1
  // A worth of 1 at a rate of 0.1, with the player's share at 0, cannot make a whole point, so the
  // 1 reported for the boss further down must come from a minimum.
  logic::floor_settings().experience_rate = 0.1;
  auto ordinary = Enemy({1, 1}, 0x0000);
  EXPECT_FALSE(Recorder{Defeat(*ordinary, 0)}.Has("exp")) << "setting 22 is 0: the player's share is nothing";
  auto boss = Enemy({2, 1}, 0x0200);
  const std::vector<std::string> calls = Defeat(*boss, 0);
  EXPECT_EQ(calls.front(), "exp " + std::to_string(player_->serial) + " 1");
  player_->store_hp(0.0);
  auto another = Enemy({3, 1}, 0x0200);
  EXPECT_FALSE(Recorder{Defeat(*another, 0)}.Has("exp")) << "a player at 0 HP receives nothing";
}

TEST_F(DefeatTest, TheEdgeCasesOfTheSettlement) {
  // This is 9 below the cap of 99999999, and the cases share the balance: the second adds 9 of its
  // 50 and fills it, the third finds it full. Their order must therefore stay as it is.
  velkor::data::set_ivalue(3, 99999990);
  struct Case {
    const char* what;
    std::int32_t type;
    std::int32_t cause;
    bool gives_nothing_more;
    std::int32_t money;
    std::int64_t items;
    std::vector<std::string> expected_prefixes;
    std::vector<std::string> absent_prefixes;
  };
  const std::vector<Case> cases = {
      {"cause 6 settles only the on-defeat passives",
       0x0200,
       6,
       false,
       50,
       0,
       {"conditions"},
       {"exp", "money", "dp", "item"}},
      {"money up to the cap, then devil points",
       0x0100,
       0,
       false,
       50,
       2,
       {"money 9", "dp 3", "item", "conditions"},
       {}},
      {"at the cap no money line", 0x0100, 0, false, 50, 2, {"dp 3"}, {"money"}},
      {"nothing more: carried items only once", 0x0100, 3, true, 0, 2, {"item", "dp 3"}, {"exp", "money"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto foe = Enemy({1, 1}, c.type);
    // A receiver for the on-defeat condition: without a unit of this race on the map no
    // "conditions" line could appear. It is added anew in each round and erased at the end.
    auto kin = Enemy({4, 2}, 0x0000, kKin);
    foe->add_money(c.money);
    velkor::data::item_t herb;
    herb.init(velkor::info::find_unitinf(kHerb), 2);
    herb.stack_count = 1;
    foe->carry(herb);
    foe->carry(herb);
    foe->ai = std::make_shared<logic::ai_t>();
    foe->ai->no_reward = c.gives_nothing_more ? 1 : 0;
    const std::vector<std::string> calls = Defeat(*foe, c.cause);
    Recorder seen{calls};
    for (const std::string& prefix : c.expected_prefixes) EXPECT_TRUE(seen.Has(prefix)) << prefix;
    for (const std::string& prefix : c.absent_prefixes) EXPECT_FALSE(seen.Has(prefix)) << prefix;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "item " + std::to_string(kHerb)), c.items);
    // What is dropped leaves the foe: the two herbs split between the dropped lines and the
    // carried list, so none may be doubled or lost.
    EXPECT_EQ(foe->get_npc_status().carried.size(), static_cast<std::size_t>(2 - c.items));
    EXPECT_LE(velkor::data::get_signed(3), 99999999);
    current_system()->units.erase(kin->serial);
  }
  EXPECT_EQ(velkor::data::get_signed(3), 99999999);
  current_system()->enemy_fell = 0;
  auto boss = Enemy({3, 2}, 0x0200);
  boss->dir = 6;
  Defeat(*boss, 6);
  // The boss at {3, 2} covers 3 to 4 and 2 to 3. Integer division takes the middle, 7 / 2 = 3 and
  // 5 / 2 = 2, and less 2 this stores 1 and 0. The cell is recorded even though cause 6 skips the
  // rewards.
  EXPECT_EQ(velkor::data::get_signed(19), (3 + 4) / 2 - 2);
  EXPECT_EQ(velkor::data::get_signed(20), (2 + 3) / 2 - 2);
  EXPECT_EQ(velkor::data::get_signed(21), 6);
  EXPECT_FALSE(current_system()->enemy_fell) << "cause 6 and a boss: no fallen enemy";
}

TEST_F(DefeatTest, ASummonedUnitGivesNoExperienceAndRollsItsDropOnTheChanceGenerator) {
  race_.summoned = true;
  auto summoned = Enemy({1, 1}, 0x0000);
  auto& state = velkor::data::dungeon_state_for_write();
  state.seeds[2] = 0x12345678u;
  state.seeds[3] = 0x9abcdef0u;
  // A copy of the generator, taken before the defeat and advanced by one test at 0.1. Equal states
  // at the end mean that the settlement rolled once for the drop and drew nothing else from it.
  velkor::Xorshift::xorshift_t<64> expected = velkor::data::chance_generator(state);
  const bool drops = expected.test_probability(0.1);
  const std::vector<std::string> calls = Defeat(*summoned, 0, player_.get());
  EXPECT_FALSE(Recorder{calls}.Has("exp"));
  EXPECT_FALSE(Recorder{calls}.Has("dp"));
  (void)drops;  // a drop without candidates draws nothing more
  EXPECT_EQ(velkor::data::chance_generator(velkor::data::dungeon_state()).state(), expected.state());
  EXPECT_TRUE(velkor::data::kill_section().get().empty()) << "a summoned unit is no defeated race";
}

TEST_F(DefeatTest, OnDefeatConditionsAreReportedInSerialOrderEveryRun) {
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    std::vector<std::shared_ptr<unit::enemy_unit_t>> kin;
    // The kin are added in rising serial order, so kin[i] can be matched with the i-th report
    // below.
    for (int i = 0; i < 3; ++i) kin.push_back(Enemy({i, 3}, 0x0000, kKin));
    auto foe = Enemy({5, 0}, 0x0000);
    ASSERT_TRUE(foe->has_passive(125));
    Recorder recorder;
    logic::defeat_hooks_t hooks = recorder.hooks();
    logic::apply_defeat_passives(*current_system(), *foe, hooks);
    std::vector<std::string> reports;
    for (const std::string& call : recorder.calls)
      if (call.rfind("conditions", 0) == 0) reports.push_back(call);
    // ASSERT, because the loop below indexes kin and reports together; with more than three
    // reports it would read past the end of kin.
    ASSERT_EQ(reports.size(), 3u);
    for (std::size_t i = 0; i < reports.size(); ++i)
      EXPECT_EQ(reports[i], "conditions " + std::to_string(kin[i]->serial) + " 1");
    for (const auto& unit : kin) EXPECT_TRUE(unit->has_condition(kCurse));
    for (const auto& unit : kin) current_system()->units.erase(unit->serial);
    current_system()->units.erase(foe->serial);
  }
}

TEST_F(DefeatTest, AnOfflineCompanionGrowsByItsYourikiAndTheAwayShareWithoutAReport) {
  velkor::data::add_valet(kOffline, 1);
  race_.base_experience = 299.0f;  // worth 300: 150 for companions, 75 for those away
  // 300 x 0.25 = 75 for a companion that is away, against 300 x 0.5 = 150 for companions in
  // general. The smaller of the two sums is stored, so the record ends at 75.
  logic::kept_settings().shares[3] = 0.25;
  auto foe = Enemy({1, 1}, 0x0000);
  const std::vector<std::string> calls = Defeat(*foe, 0);
  const velkor::data::valet_record_t* record = velkor::data::peek_valet(kOffline);
  ASSERT_NE(record, nullptr);
  // The companion level limit is read once per process; a limit already reached stops growth.
  if (velkor::data::get_valet_level_limit() > 2) {
    EXPECT_EQ(record->level.experience, 75) << "min(youriki 0 + 75, 0 + 150)";
    EXPECT_EQ(record->level.level, 1);
  } else {
    EXPECT_EQ(record->level.experience, 0);
  }
  for (const std::string& call : calls) EXPECT_EQ(call.find(std::to_string(kOffline)), std::string::npos);
}

}  // namespace

namespace {

std::vector<std::string> KindsOf(const act::suborders_t& suborders) {
  std::vector<std::string> kinds;
  for (const auto& suborder : suborders) kinds.push_back(suborder->kind());
  return kinds;
}

TEST_F(DefeatTest, TheFrontEndsWriteLinesSuborderOrOrders) {
  race_.base_experience = 9.0f;
  // Type 0x0002 makes the striker a companion, so the killer in these settlements is not the
  // player.
  auto striker = Place({0, 1}, 0x0002);
  auto kin = Enemy({4, 2}, 0x0000, kKin);
  velkor::data::item_t herb;
  herb.init(velkor::info::find_unitinf(kHerb), 2);
  herb.stack_count = 1;

  auto logged = Enemy({1, 1}, 0x0100);
  logged->add_money(5);
  logged->carry(herb);
  act::log_t log(0, "");
  logic::defeat_to_log(striker.get(), *logged, nullptr, 0, log);
  EXPECT_EQ(log.lines.size(), 1u) << "the money; setting 22 leaves no share when a companion kills";
  EXPECT_EQ(KindsOf(log.suborders),
            (std::vector<std::string>{"discard_object_7", "show_log_8", "actor_condition_so"}))
      << "the dropped herb, then the kin's new condition";

  auto ordered = Enemy({2, 1}, 0x0100);
  ordered->add_money(5);
  ordered->carry(herb);
  act::orders_t orders;
  logic::defeat_to_orders(striker.get(), *ordered, 0, orders, nullptr);
  std::vector<std::string> kinds;
  for (const auto& order : orders) kinds.push_back(order->kind());
  ASSERT_FALSE(kinds.empty());
  // Just the two ends are fixed, the money line first and the death last; the discard may stand
  // anywhere in the list.
  EXPECT_EQ(kinds.front(), "log") << "the money line";
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "discard"), kinds.end());
  EXPECT_EQ(kinds.back(), "dead_to_hide") << "the death comes last";

  auto executed = Enemy({3, 1}, 0x0000);
  executed->carry(herb);
  current_system()->enemy_fell = 0;
  act::log_t execution(0, "");
  // The last argument is a level: at 1 the herb still falls and the enemy counts as fallen, but no
  // experience line is written.
  logic::defeat_in_execution(execution, striker.get(), *executed, 1);
  EXPECT_TRUE(current_system()->enemy_fell);
  EXPECT_TRUE(execution.lines.empty()) << "below level 2 no experience";
  EXPECT_EQ(KindsOf(execution.suborders), std::vector<std::string>{"discard_object_7"});

  // Set last, since the hook reads race_ on each call and a kFoe defeated from here on counts as
  // summoned. Even at level 2 its herb is not dropped.
  race_.summoned = true;
  auto summoned = Enemy({5, 1}, 0x0000);
  summoned->carry(herb);
  current_system()->enemy_fell = 0;
  act::log_t nothing(0, "");
  logic::defeat_in_execution(nothing, striker.get(), *summoned, 2);
  EXPECT_FALSE(current_system()->enemy_fell) << "a summoned unit settles nothing";
  EXPECT_TRUE(nothing.suborders.empty());
  current_system()->units.erase(kin->serial);
}

}  // namespace

namespace {

std::vector<std::string> OrderKinds(const act::orders_t& orders) {
  std::vector<std::string> kinds;
  for (const auto& order : orders) kinds.push_back(order->kind());
  return kinds;
}

TEST_F(DefeatTest, TheDarkStateIsReportedBeforeAnyExperience) {
  // Type 0x0200 matters: with the player's share at 0 an ordinary foe would give no experience
  // line, and the order of the two calls could not be tested.
  auto dark = Enemy({2, 2}, 0x0200, kDark);
  const std::vector<std::string> calls = Defeat(*dark, 0);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "special");
  EXPECT_TRUE(Recorder{calls}.Has("exp ")) << "a boss gives everyone a share";
}

TEST_F(DefeatTest, OnlyTheRewardSetShowsAmountsOfNothing) {
  auto foe = Enemy({1, 1}, 0x0100);
  system_t& system = *current_system();
  struct Case {
    const char* set;
    std::size_t zero_lines;
  };
  for (const Case& c : {Case{"order", 0}, Case{"suborder", 0}, Case{"reward", 2}}) {
    SCOPED_TRACE(c.set);
    act::orders_t orders;
    act::log_t log(0, "");
    const std::string set = c.set;
    logic::defeat_hooks_t hooks =
        set == "order"      ? logic::order_set_hooks(system, orders, *foe, nullptr, nullptr)
        : set == "suborder" ? logic::suborder_set_hooks(system, log)
                            : logic::reward_set_hooks(system, log);
    ASSERT_TRUE(hooks.experience && hooks.companion_reward && hooks.money && hooks.devil_points &&
                hooks.level && hooks.item_drop && hooks.conditions && hooks.special_passive &&
                hooks.companion_turn)
        << "every slot filled";
    // Three calls with nothing to show: a reward of 0, money of 0, and a turn whose first value is
    // 0 although its second is 4.
    hooks.companion_reward(kKin, *foe, 0);
    hooks.money(*foe, 0);
    hooks.companion_turn(kKin, 0, 4);
    // The order set writes into orders and the other two into log, as lines or suborders, so one
    // total over the three containers serves all the cases.
    EXPECT_EQ(orders.size() + log.lines.size() + log.suborders.size(), c.zero_lines);
  }
}

TEST_F(DefeatTest, ACompanionTurnChangeIsShownForTheDefeatedUnitOnlyWithAFirstValue) {
  auto foe = Enemy({1, 1}, 0x0100);
  system_t& system = *current_system();
  act::orders_t orders;
  const logic::scope_serials_t scope{91, 92};
  logic::order_set_hooks(system, orders, *foe, &scope, nullptr).companion_turn(kKin, 3, 7);
  ASSERT_EQ(OrderKinds(orders), std::vector<std::string>{"change_valet_turn"});
  // The kind was asserted just above, and the static_cast relies on it, as it checks nothing at
  // run time.
  const auto& turn = static_cast<const act::change_valet_turn_t&>(*orders.front());
  EXPECT_EQ(turn.units, (std::vector<std::int32_t>{foe->serial, 91, 92}));
  EXPECT_EQ(std::vector<std::int32_t>({turn.race, turn.zero, turn.first_value, turn.second_value}),
            (std::vector<std::int32_t>{kKin, 0, 3, 7}));

  act::log_t log(0, "");
  logic::suborder_set_hooks(system, log).companion_turn(kKin, 3, 7);
  EXPECT_EQ(KindsOf(log.suborders), std::vector<std::string>{"show_valet_turn"});
}

TEST_F(DefeatTest, OrderSetLinesNameTheDefeatedUnitAloneOrWithTheScope) {
  auto foe = Enemy({1, 1}, 0x0100);
  system_t& system = *current_system();
  const logic::scope_serials_t scope{91, 92};
  struct Case {
    const logic::scope_serials_t* scope;
    std::int32_t subject;
    std::vector<std::int32_t> subjects;
    std::uint8_t stopper;
  };
  // Without a scope the line names the foe as its subject and has barrier 1. With one the subject
  // is 0, the foe's serial goes first into units ahead of the scope's two, and the barrier drops
  // to 0.
  for (const Case& c : {Case{nullptr, foe->serial, {}, 1}, Case{&scope, 0, {foe->serial, 91, 92}, 0}}) {
    act::orders_t orders;
    logic::defeat_hooks_t hooks = logic::order_set_hooks(system, orders, *foe, c.scope, nullptr);
    hooks.experience(*player_, *foe, 12);
    hooks.companion_reward(kKin, *foe, 2);
    hooks.money(*foe, 5);
    ASSERT_EQ(OrderKinds(orders), (std::vector<std::string>{"log", "log", "log"}));
    for (const auto& order : orders) {
      const auto& line = static_cast<const act::log_t&>(*order);
      EXPECT_EQ(line.subject, c.subject);
      EXPECT_EQ(line.units, c.subjects);
      EXPECT_EQ(line.barrier, c.stopper);
    }
  }
}

TEST_F(DefeatTest, ADroppedItemShowsATenthOfASecondAfterItsHolderIsReleased) {
  auto& view = static_cast<velkor::Interface::recording_view_t&>(*current_system()->view);
  velkor::data::item_t herb;
  herb.init(velkor::info::find_unitinf(kHerb), 2);
  herb.stack_count = 1;
  // Four rounds of 0.5 give each driver 2 seconds, well over the 0.1 under test, so an item that
  // has not shown by then is held, not merely late.
  auto drive = [&view] {
    for (int i = 0; i < 4; ++i) {
      view.first_driver().drive(0.5);
      view.second_driver().drive(0.5);
      view.root().drive(0.5);
    }
  };
  // Scans up to the first subside and returns the numbers of the last wait before it. -1 stands
  // for no subside at all, which keeps that case apart from a subside without a wait, where the
  // list is empty.
  auto subsided = [&view] {
    std::vector<double> waits;
    bool seen = false;
    for (const auto& command : view.play_log) {
      if (command.operation == "wait_time") waits = command.numbers;
      if (command.operation == "subside") seen = true;
      if (seen) break;
    }
    return seen ? waits : std::vector<double>{-1.0};
  };
  for (const bool as_orders : {true, false}) {
    SCOPED_TRACE(as_orders ? "order set" : "suborder set");
    auto foe = Enemy({1, 1}, 0x0000);
    foe->carry(herb);
    // Both rounds use the same play log; without clearing it, the subside of the first would be
    // found in the second before anything is released.
    view.play_log.clear();
    act::orders_t orders;
    auto log = std::make_shared<act::log_t>(0, "");
    if (as_orders)
      logic::defeat_to_orders(nullptr, *foe, 3, orders, nullptr);
    else
      logic::defeat_to_log(nullptr, *foe, nullptr, 3, *log);
    // Driven once while the holder still exists: if nothing held the item back, its wait of 0.1
    // would run out here and the next check would fail.
    drive();
    EXPECT_EQ(subsided(), std::vector<double>{-1.0}) << "held by the discard order or suborder";
    const std::vector<std::string> kinds = as_orders ? OrderKinds(orders) : KindsOf(log->suborders);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), as_orders ? "discard" : "discard_object_7"), 1);
    // Destroying the orders or the log releases the holder. Which of the two matters depends on
    // the round; the other is empty, so dropping both serves either case.
    orders.clear();
    log.reset();
    drive();
    EXPECT_EQ(subsided(), std::vector<double>{0.1});
  }
}

}  // namespace
