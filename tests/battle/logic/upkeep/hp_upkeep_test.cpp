// The turn end's HP upkeep: which passive entries apply, how shares and flat amounts gather by
// source, the passive rules that cancel, reverse or scale a loss, the loss cap, the rounding of
// reported amounts, and the report order with its lines, extras and cause.
#include "battle/logic/upkeep/hp_upkeep.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/orders.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle_records/battle_links.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "data/sections/dungeon_state.h"
#include "scene3d/render_view.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"
#include "vlib/math/rounding.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kPoison = 0x24000001;
constexpr std::int32_t kRegeneration = 0x24000004;
constexpr std::int32_t kHug = 0x24000007;
constexpr std::int32_t kOther = 0x24000010;
// Negative keys stand beside the ordinary ids. This one is held like a condition, and its loss
// brings the mirror order and the line m160.
constexpr std::int32_t kMirrored = -2;
constexpr std::int32_t kGear = 0x21000a00;
// Entries under this key are not tied to a held condition: they apply when the controller's
// sense_turns, which Holder sets from its counter argument, is above zero in these tests.
constexpr std::int32_t kCounter = -3;

std::vector<std::string> Kinds(const act::orders_t& orders) {
  std::vector<std::string> kinds;
  for (const auto& order : orders) kinds.push_back(order->kind());
  return kinds;
}

// Every log line, in order.
std::vector<std::string> Lines(const act::orders_t& orders) {
  std::vector<std::string> lines;
  // A log order without text yields an empty string instead of being skipped, so the comparison
  // still notices it.
  for (const auto& order : orders)
    if (const auto* log = dynamic_cast<const act::log_t*>(order.get()))
      lines.push_back(log->lines.empty() ? std::string() : log->lines.front());
  return lines;
}

// A passive entry of a kind and value bound to a key, owned by `owner`.
velkor::info::passiveinf_t Entry(std::int32_t owner, std::int32_t kind, std::int32_t key, float value) {
  return game_tables::Passive(owner, kind, key, value);
}

// A kind-44 entry scaling the losses of `key` by `factor`.
velkor::info::passiveinf_t Factor(std::int32_t owner, std::int32_t key, float factor) {
  auto record = game_tables::Passive(owner, 44, 0, factor);
  // The key of the condition to scale sits at byte 20 of the record, while the usual key argument
  // is left at 0. Copying the four bytes avoids an unaligned or mistyped write.
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 20, &key, 4);
  return record;
}

class HpUpkeepTest : public rules_test::RulesTest {
 protected:
  void SetUp() override { rules_test::RulesTest::SetUp(); }
  // Each message reads "m<id> <num>"; the tables a test writes reload the texts, so this follows.
  static void Texts() {
    load_bt_text();
    // Putting the id into the text makes the chosen template visible: an amount of 3 under message
    // 16 reads "m16 3". The texts must be loaded first, or the load would replace these.
    for (std::int32_t message : {14, 15, 16, 133, 151, 159, 160, 161, 279})
      get_bt_text_group(2)[message] =
          velkor::make_basic_string(("m" + std::to_string(message) + " <num>").c_str());
  }
  void TearDown() override {
    if (current_system() != nullptr) current_system()->difficulty = nullptr;
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // A unit of the side that holds the conditions (each with the entries the test wrote for it)
  // and the gear entries.
  std::shared_ptr<battle_test::TestUnit> Holder(std::int32_t type,
                                                const std::vector<std::int32_t>& conditions,
                                                std::int32_t counter = 0) {
    Texts();
    auto unit = Place({1, 1}, type);
    // Brings in the entries owned by kGear, which lets a test give a key a second entry besides
    // the one its condition grants.
    unit->AddPassivesOf(kGear);
    for (std::int32_t id : conditions) {
      // Appending to a deque does not move its elements, so references to records handed out
      // earlier stay valid. A vector could move them when it grows.
      conditions_.push_back(rules_test::Condition(id));
      unit->add_condition(conditions_.back(), 5.0);
    }
    unit->get_controller().sense_turns = counter;
    return unit;
  }
  static std::int32_t Share(const unit::unit_t& unit, double share) {
    // Ties go to the even number, so 2.5 becomes 2 and 3.5 becomes 4. Expected shares use this
    // same rounding, which avoids a difference of one point against the reported amount.
    return static_cast<std::int32_t>(velkor::round_half_even(share * unit.get_max_hp()));
  }

  std::deque<velkor::info::conditioninf_t> conditions_;
};

TEST_F(HpUpkeepTest, SharesAndFlatAmountsGatherBySource) {
  struct Case {
    const char* name;
    std::vector<velkor::info::passiveinf_t> entries;
    std::int32_t counter;
    double share;  // of the maximum HP; 0 for a flat amount
    std::int32_t flat;
    std::vector<std::string> lines;
  };
  // Two ways of gathering are set against each other. The controller's 0.05 and 0.1 give the
  // larger, 0.1, while the same shares under a held condition add up to 0.15, even though one
  // comes from the gear. Flat amounts of 0.2 and -0.2 become 1 and -1 instead of rounding away to
  // 0. The controller's gain changes HP without a log line.
  const std::vector<Case> cases = {
      {"the controller's shares keep the largest",
       {Entry(kGear, 23, kCounter, 0.05f), Entry(kGear, 23, kCounter, 0.1f)},
       1,
       0.1,
       0,
       {}},
      {"the controller's entries wait for its counter",
       {Entry(kGear, 23, kCounter, 0.05f), Entry(kGear, 23, kCounter, 0.1f)},
       0,
       0.0,
       0,
       {}},
      {"a held condition's shares add up",
       {Entry(kOther, 23, kOther, 0.05f), Entry(kGear, 23, kOther, 0.1f)},
       0,
       0.15,
       0,
       {"m16 SHARE"}},
      {"a small gain counts 1", {Entry(kOther, 22, kOther, 0.2f)}, 0, 0.0, 1, {"m16 1"}},
      {"a small loss counts -1", {Entry(kOther, 22, kOther, -0.2f)}, 0, 0.0, -1, {"m14 1"}},
      {"a condition the unit lacks gives nothing", {Entry(kGear, 22, kPoison, -3.0f)}, 1, 0.0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is written before the battle starts and before Holder sets the texts, because
    // writing a table reloads them.
    Write("btPassive", c.entries);
    Start();
    auto unit = Holder(0x0000, {kOther}, c.counter);
    logic::hp_change_t record;
    act::orders_t orders;
    // The 3 selects both parts of the upkeep, and the final false means nothing is skipped.
    logic::upkeep_hp(*unit, orders, nullptr, record, 3, false);
    const std::int32_t expected = c.share != 0.0 ? Share(*unit, c.share) : c.flat;
    if (expected == 0) {
      EXPECT_TRUE(record.amounts.empty());
      EXPECT_EQ(record.total, 0);
    } else {
      EXPECT_EQ(record.amounts, std::vector<std::int32_t>{expected});
      EXPECT_EQ(record.total, expected);
    }
    std::vector<std::string> lines = c.lines;
    // The share's number depends on the unit's maximum HP, which is unknown when the case table is
    // built, so the placeholder is filled in here.
    for (std::string& line : lines)
      if (line == "m16 SHARE") line = "m16 " + std::to_string(expected);
    EXPECT_EQ(Lines(orders), lines);
    // A cause is recorded for a loss alone. A gain, or no change at all, leaves the kind at -1,
    // while a loss from an ordinary condition gives 3.
    EXPECT_EQ(record.cause_kind, expected < 0 ? 3 : -1);
    if (c.share != 0.0) {
      EXPECT_DOUBLE_EQ(record.max_hp, unit->get_max_hp());
    }
    // The next pass writes a different passive table, so both the static cache and the battle are
    // cleared before it.
    unit::unit_t::reset_append_cache();
    EndBattle();
  }
}

TEST_F(HpUpkeepTest, TheGroupsReportInTheirFixedOrderAndTheFirstLossNamesTheCause) {
  // A condition grants one entry of a kind: the second entry of a key comes with the gear.
  Write("btPassive",
        std::vector{Entry(kMirrored, 22, kMirrored, -5.0f), Entry(kOther, 22, kOther, 3.0f),
                    Entry(kGear, 22, kOther, -4.0f), Entry(kPoison, 22, kPoison, 2.0f),
                    Entry(kGear, 22, kPoison, -6.0f), Entry(kRegeneration, 22, kRegeneration, 5.0f),
                    Entry(kGear, 22, kCounter, 1.0f), Entry(kHug, 22, kHug, -7.0f)});
  Start();
  auto unit = Holder(0x0000, {kMirrored, kOther, kPoison, kRegeneration, kHug}, 2);
  auto partner = Place({3, 1}, 0x0001);
  logic::hp_change_t record;
  act::orders_t orders;
  logic::upkeep_hp(*unit, orders, partner.get(), record, 3, false);
  // The mirrored loss comes first, then the gains (other, poison, regeneration, controller), then
  // the losses (other, poison, hug). Gains and losses of one key are not netted: kOther reports 3
  // and 4, not a single loss of 1.
  EXPECT_EQ(Lines(orders),
            (std::vector<std::string>{"m160 5", "m16 3", "m159 2", "m133 5", "m14 4", "m15 6", "m151 7"}));
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"mirror", "log", "log", "log", "log", "log", "log",
                                                     "se_speak", "log"}));
  ASSERT_EQ(orders.size(), 9u);
  // There are eight amounts but seven lines, because the controller's gain of 1 has no message.
  // The total is -5 + 3 + 2 + 5 + 1 - 4 - 6 - 7 = -11.
  EXPECT_EQ(record.amounts, (std::vector<std::int32_t>{-5, 3, 2, 5, 1, -4, -6, -7}));
  EXPECT_EQ(record.total, -11);
  // The cause comes from the mirrored loss because it is reported first. The larger losses of 6
  // and 7 that follow do not replace it.
  EXPECT_EQ(record.cause_kind, 5);
  EXPECT_DOUBLE_EQ(record.log_delay, 0.5);
  EXPECT_DOUBLE_EQ(record.popup_delay, 0.05);
  // The sound order stands directly before the hug's line, at index 7 after the mirror and six
  // logs.
  const auto& speech = dynamic_cast<const act::se_speak_t&>(*orders[7]);
  ASSERT_TRUE(speech.sound);
  EXPECT_EQ(*speech.sound, "sc016");
  const auto& mirror = dynamic_cast<const act::mirror_t&>(*orders[0]);
  EXPECT_EQ(mirror.target, unit->serial);
  // The mirror is compared with the number of units in the system. Just the holder and the partner
  // are there, so this agrees with the pair checked for the whole list below.
  EXPECT_EQ(mirror.units.size(), current_system()->units.size());
  for (const auto& order : orders) {
    const auto& binding = dynamic_cast<const act::toppable_t&>(*order);
    EXPECT_EQ(binding.units, (std::vector<std::int32_t>{unit->serial, partner->serial})) << order->kind();
  }
  for (const auto& order : orders)
    if (const auto* log = dynamic_cast<const act::log_t*>(order.get())) {
      EXPECT_DOUBLE_EQ(log->delay, 0.5);
    }
}

TEST_F(HpUpkeepTest, PassiveRulesCancelReverseAndScaleLosses) {
  struct Case {
    const char* name;
    std::vector<velkor::info::passiveinf_t> entries;
    std::int32_t condition;
    std::vector<std::string> lines;
  };
  // Passive 124 flips the poison's -12 into 12 and the gain message m159 is used, while passive 76
  // leaves no line. The factors multiply: -10 * -0.5 = 5 moves to the gain message m16, and -10 *
  // 2 = -20 stays with m14. A factor bound to kPoison leaves kOther's loss at 10.
  const std::vector<Case> cases = {
      {"passive 124 turns a poison loss into a gain",
       {Entry(kPoison, 22, kPoison, -12.0f), game_tables::Passive(kGear, 124)},
       kPoison,
       {"m159 12"}},
      {"passive 76 alone removes the poison loss",
       {Entry(kPoison, 22, kPoison, -12.0f), game_tables::Passive(kGear, 76)},
       kPoison,
       {}},
      {"a negative factor turns the loss into a gain of its group",
       {Entry(kOther, 22, kOther, -10.0f), Factor(kGear, kOther, -0.5f)},
       kOther,
       {"m16 5"}},
      {"a factor of 2 doubles the loss",
       {Entry(kOther, 22, kOther, -10.0f), Factor(kGear, kOther, 2.0f)},
       kOther,
       {"m14 20"}},
      {"a factor of another key does nothing",
       {Entry(kOther, 22, kOther, -10.0f), Factor(kGear, kPoison, 2.0f)},
       kOther,
       {"m14 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("btPassive", c.entries);
    Start();
    auto unit = Holder(0x0000, {c.condition});
    logic::hp_change_t record;
    act::orders_t orders;
    logic::upkeep_hp(*unit, orders, nullptr, record, 3, false);
    EXPECT_EQ(Lines(orders), c.lines);
    unit::unit_t::reset_append_cache();
    EndBattle();
  }
}

TEST_F(HpUpkeepTest, TheLossCapLeavesThePlayersSideOnePerGroup) {
  Write("btPassive", std::vector{Entry(kPoison, 22, kPoison, -30.0f), Entry(kOther, 22, kOther, -5.0f)});
  // The same losses run with and without bit 0x10. With it, 5 and 30 are each cut to 1, so two
  // groups still cost 2 together; without it they pass in full.
  for (const std::uint8_t flags : {std::uint8_t{0x10}, std::uint8_t{0x00}}) {
    SCOPED_TRACE(flags);
    system_t& system = Start();
    auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
    difficulty.flags = flags;
    system.difficulty = &difficulty;
    auto player = Holder(0x0001, {kPoison, kOther});
    logic::hp_change_t record;
    act::orders_t orders;
    logic::upkeep_hp(*player, orders, nullptr, record, 3, false);
    if (flags != 0) {
      EXPECT_EQ(Lines(orders), (std::vector<std::string>{"m14 1", "m15 1"}));
      EXPECT_EQ(record.amounts, (std::vector<std::int32_t>{-1, -1}));
    } else {
      EXPECT_EQ(record.amounts, (std::vector<std::int32_t>{-5, -30}));
    }
    EXPECT_EQ(record.cause_kind, 3) << "the other conditions' group is reported first";
    // The difficulty record is local to this pass, so the system's pointer is cleared before the
    // record goes out of scope.
    system.difficulty = nullptr;
    EndBattle();
  }
}

TEST_F(HpUpkeepTest, AGainLineIsTrimmedAndDroppedWhenBlankALossLineIsNot) {
  Write("btPassive", std::vector{Entry(kOther, 22, kOther, 4.0f), Entry(kGear, 22, kOther, -2.0f)});
  Start();
  auto unit = Holder(0x0000, {kOther});
  // Set after Holder, which writes its own texts for messages 14 and 16 and would overwrite these
  // blanks.
  get_bt_text_group(2)[16] = velkor::make_basic_string("  ");
  get_bt_text_group(2)[14] = velkor::make_basic_string("  ");
  logic::hp_change_t record;
  act::orders_t orders;
  logic::upkeep_hp(*unit, orders, nullptr, record, 3, false);
  // The single log belongs to the loss of 2. The gain of 4 loses its line but not its effect, as
  // the amounts below show.
  EXPECT_EQ(Kinds(orders), std::vector<std::string>{"log"});
  EXPECT_EQ(record.amounts, (std::vector<std::int32_t>{4, -2}));
}

TEST_F(HpUpkeepTest, APoisonOrHugLossNamesItsInflicter) {
  struct Case {
    std::int32_t condition;
    std::int32_t inflicter_id;
    std::int32_t kind;
  };
  // The kind depends on the condition and on whether an inflicter is known: poison gives 1, a hug
  // with an id gives 0, and a hug with id 0 falls back to 1.
  const Case cases[] = {{kPoison, 0x21000300, 1}, {kHug, 0x21000300, 0}, {kHug, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.condition) + " by " + std::to_string(c.inflicter_id));
    Write("btPassive", std::vector{Entry(c.condition, 22, c.condition, -3.0f)});
    Start();
    auto unit = Holder(0x0001, {c.condition});
    auto& causes = velkor::data::dungeon_state_for_write().triples;
    // Stored as type and then id, but the payload is expected the other way round, id first and
    // 0x0100 second.
    causes[c.condition] = {0x0100u, c.inflicter_id};
    logic::hp_change_t record;
    act::orders_t orders;
    logic::upkeep_hp(*unit, orders, nullptr, record, 3, false);
    EXPECT_EQ(record.cause_kind, c.kind);
    EXPECT_EQ(record.cause_payload, (std::array<std::int32_t, 2>{c.inflicter_id, 0x0100}));
    // The dungeon state is not part of the battle, so ending the battle is not relied on to remove
    // the entry. Left behind, it could name an inflicter in a later test.
    velkor::data::dungeon_state_for_write().triples.erase(c.condition);
    unit::unit_t::reset_append_cache();
    EndBattle();
  }
}

TEST_F(HpUpkeepTest, SkipAndThePartsSelectWhatRuns) {
  Write("btPassive", std::vector{Entry(kOther, 22, kOther, -2.0f)});
  Start();
  auto unit = Holder(0x0000, {kOther});
  // Two separate ways to get nothing: skip wins even with both parts selected, and part 2 alone
  // leaves the passive entries out.
  for (const auto& [flags, skip] : {std::pair{3u, true}, std::pair{2u, false}}) {
    logic::hp_change_t record;
    act::orders_t orders;
    logic::upkeep_hp(*unit, orders, nullptr, record, flags, skip);
    EXPECT_TRUE(orders.empty());
    EXPECT_TRUE(record.amounts.empty());
  }
}

TEST(HpUpkeepText, TrailingSpaceGoesAndDoubleByteCharactersStayWhole) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  // The pair 81 40 counts as a space and is removed as a unit, so "x", that pair and a blank
  // shrink to "x". After the lead byte 83, both 40 and 20 are second halves of a character.
  // Cutting the 20 as a plain blank would leave a broken lead byte at the end.
  const Case cases[] = {
      {"abc \t\r\n", "abc"},    {"\x81\x40", ""},         {"x\x81\x40 ", "x"},
      {"\x83\x40", "\x83\x40"}, {"\x83\x20", "\x83\x20"}, {"   ", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    velkor::battle::logic::trim_trailing_space(text);
    EXPECT_EQ(text, c.trimmed);
  }
}

}  // namespace

namespace {

using namespace velkor::battle;

constexpr std::int32_t kFirstStop = 0x3f7;
constexpr std::int32_t kSecondStop = 0x3f8;

class StopObjectTest : public rules_test::RulesTest {
 protected:
  void TearDown() override {
    // The view is a global, so the viewport and transform that a test changes are put back.
    // Installing empty links also drops the callback that the window test sets.
    velkor::render::current_view.viewport = saved_viewport_;
    velkor::render::current_view.transform = saved_transform_;
    install_battle_links({});
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // Both stop objects on the unit's cell, and the unit standing there.
  std::shared_ptr<battle_test::TestUnit> OnStops() {
    Write<velkor::info::skillinf_t>(
        "btSkill", {rules_test::StopAttack(kFirstStop), rules_test::StopAttack(kSecondStop)});
    Start();
    load_bt_text();
    get_bt_text_group(2)[161] = velkor::make_basic_string("m161 <num>");
    get_bt_text_group(2)[279] = velkor::make_basic_string("m279 <num>");
    // Both objects lie on one cell, giving the upkeep two candidates to hit the unit standing
    // there.
    for (const std::int32_t id : {kFirstStop, kSecondStop}) LayStop({2, 2}, id);
    return Place({2, 2}, 0x0100);
  }

  // These initializers run when the fixture is constructed, before a test body can change the
  // view.
  D3DVIEWPORT9 saved_viewport_ = velkor::render::current_view.viewport;
  D3DXMATRIX saved_transform_ = velkor::render::current_view.transform;
};

TEST_F(StopObjectTest, OnlyTheFirstStopObjectThatHitsDoesDamage) {
  auto unit = OnStops();
  logic::hp_change_t record;
  act::orders_t orders;
  logic::upkeep_hp(*unit, orders, nullptr, record, logic::kHpUpkeepFloorObjects, false);
  // Two objects lie under the unit, yet one amount is recorded: the upkeep stops after the first
  // hit.
  ASSERT_EQ(record.amounts.size(), 1u);
  EXPECT_LT(record.amounts[0], 0);
  EXPECT_EQ(record.cause_kind, 5);
  ASSERT_EQ(orders.size(), 1u) << "no 3D view: no sound";
  const auto& line = dynamic_cast<const act::log_t&>(*orders[0]);
  // The amount is stored as a loss but shown without its sign, so -8 would read "m161 8".
  EXPECT_EQ(line.lines.at(0), "m161 " + std::to_string(-record.amounts[0]));

  // The same unit on the same cell takes nothing when the floor objects' part is not selected.
  act::orders_t passives_only;
  logic::hp_change_t untouched;
  logic::upkeep_hp(*unit, passives_only, nullptr, untouched, logic::kHpUpkeepPassives, false);
  EXPECT_TRUE(untouched.amounts.empty());
}

TEST_F(StopObjectTest, TheSoundPlaysOnlyWhenTheUnitShowsInsideTheWindow) {
  auto unit = OnStops();
  velkor::render::current_view.viewport = {0, 0, 640, 480, 0.0f, 1.0f};
  // The floor shrunk into the view: the unit's centre lands inside the 640 x 480 viewport.
  D3DXMatrixScaling(&velkor::render::current_view.transform, 0.01f, 0.01f, 0.01f);
  struct Case {
    window_rect_t visible;
    bool sound;
  };
  // The unit's projected centre is tested against the visible part of the window. The full window
  // contains it, the empty rectangle contains nothing, and the strip 100 wide ends to the left of
  // it.
  const Case cases[] = {{{0, 0, 640, 480}, true}, {{0, 0, 0, 0}, false}, {{0, 0, 100, 480}, false}};
  for (const Case& c : cases) {
    battle_links_t links;
    // The rectangle is copied into the callback, so the installed link does not depend on the
    // loop's variable.
    links.visible_rect = [visible = c.visible] { return visible; };
    install_battle_links(std::move(links));
    logic::hp_change_t record;
    act::orders_t orders;
    logic::upkeep_hp(*unit, orders, nullptr, record, logic::kHpUpkeepFloorObjects, false);
    ASSERT_FALSE(orders.empty());
    // The sound goes ahead of the damage line. When the unit is out of sight another order leads
    // the list, so the hit itself still happens.
    EXPECT_EQ(orders.front()->kind() == "se_speak", c.sound);
    if (c.sound) {
      EXPECT_EQ(*dynamic_cast<const act::se_speak_t&>(*orders.front()).sound, "sb024");
    }
  }
}

}  // namespace
