// The floor cleared when the last key unit falls, and a hit target split, multiplied or changed
// into other units.
#include "battle/logic/damage/removal_sequences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/orders.h"
#include "battle/act/orders/deaths/removal_orders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/unit/enemy.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using ::testing::HasSubstr;

// SetUp gives these five kinds sizes 1, 1, 1, 2 and 3 and maximum HP of 50, 10, 2, 30 and 60. The
// expected hit points, shakes and free cells below are worked out from those numbers, so a change
// there moves many expectations.
constexpr std::int32_t kFoe = 0x21000060;
constexpr std::int32_t kSmall = 0x21000061;
constexpr std::int32_t kTiny = 0x21000062;
constexpr std::int32_t kLarge = 0x21000063;
constexpr std::int32_t kHuge = 0x21000064;
constexpr std::int32_t kHerb = 0x23000070;
constexpr std::int32_t kMark = 0x24000070;
constexpr std::int32_t kTakenOff = act::subject_t::kTakenOff;

velkor::info::unitinf_t Kind(std::int32_t id, std::int32_t size, float max_hp) {
  auto record = battle_test::UnitInfo(id, size, max_hp);
  record.kind = 1;
  return record;
}

// A passive record whose second value (offset 20) numbers the change's sound.
velkor::info::passiveinf_t SoundPassive(std::int32_t number) {
  auto passive = game_tables::Passive(kFoe, 49);
  // The number is copied in as four raw bytes at a fixed offset, so the test depends on the
  // record's memory layout and not on a field name.
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 20, &number, sizeof number);
  return passive;
}

// Picks out the suborders of one type by dynamic_cast and keeps them in log order. The pointers
// are borrowed from the action, so they are valid only while it still holds those suborders.
template <class Suborder>
std::vector<const Suborder*> All(const act::action_t& action) {
  std::vector<const Suborder*> found;
  for (const auto& suborder : action.log_suborders)
    if (const auto* typed = dynamic_cast<const Suborder*>(suborder.get())) found.push_back(typed);
  return found;
}

// Keeps the kinds of all suborders in sequence, which lets a test check how different kinds are
// interleaved; All can only show the order within one type.
std::vector<std::string> Kinds(const act::action_t& action) {
  std::vector<std::string> kinds;
  for (const auto& suborder : action.log_suborders) kinds.push_back(suborder->kind());
  return kinds;
}

// Joins the text of the show_log_t<4> suborders alone. Lines logged under another number are left
// out, so a substring search here also checks that number.
std::string Lines(const act::action_t& action) {
  std::string lines;
  for (const auto* line : All<act::show_log_t<4>>(action)) lines += *line->text + "\n";
  return lines;
}

// Builds the tables and texts the tests share, and in TearDown undoes what outlives a test: the
// units, the battle texts and the list of aware units.
class RemovalSequencesTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::unitinf_t>(
        "btUnit", {Kind(kFoe, 1, 50.0f), Kind(kSmall, 1, 10.0f), Kind(kTiny, 1, 2.0f), Kind(kLarge, 2, 30.0f),
                   Kind(kHuge, 3, 60.0f), game_tables::Item(kHerb, 6, 0, 9)});
    Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(kMark)});
    Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kMark, 99)});
    load_bt_text();
    // Group 1 holds the name that fills the <unit> tag of the group 2 lines. Expected lines
    // therefore read "Slime[]", the name followed by a pair of brackets.
    get_bt_text_group(1)[kFoe] = velkor::make_basic_string("Slime");
    get_bt_text_group(2)[108] = velkor::make_basic_string("<unit> changed shape!");
    get_bt_text_group(2)[158] = velkor::make_basic_string("<unit> multiplied!");
    get_bt_text_group(2)[165] = velkor::make_basic_string("<unit> split apart!");
    // The aware list is reached through a static function and outlives the test. Its length is
    // kept here so that TearDown can cut off whatever the test's units added at the end.
    aware_before_ = unit::npc_unit_t::aware_npcs().size();
  }
  void TearDown() override {
    unit::npc_unit_t::aware_npcs().resize(aware_before_);
    // The corner distance test never calls Start, so the system is checked for null before its
    // units are cleared.
    if (current_system() != nullptr) current_system()->units.clear();
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // Adds a unit through the system's own add_npc_unit, then overwrites type and HP. Start must
  // have run and the race must have a btUnit row, since both lookups are dereferenced unchecked.
  std::shared_ptr<unit::enemy_unit_t> Enemy(grid_point_t cell, std::int32_t type, double hp,
                                            std::int32_t race = kFoe) {
    system_t& system = *current_system();
    const velkor::info::unitinf_t& record = *velkor::info::find_unitinf(race);
    // The cast is unchecked: it relies on add_npc_unit creating an enemy_unit_t for these
    // arguments.
    auto made = std::static_pointer_cast<unit::enemy_unit_t>(
        system.add_npc_unit(record, cell, 2, 0, 1, false, false, true, nullptr, 0, 0).unit);
    // The type bits decide the unit's role in these tests: 0x200 marks a key unit, while 0x100 and
    // 0x400 give enemy-side units without that mark.
    made->type = type;
    made->set_hp(hp, false, made->get_max_hp());
    return made;
  }
  act::action_t action_;
  std::size_t aware_before_ = 0;
};

// Two key units stand on the floor and one falls. The other still has 20 HP, so both removal
// functions must return without a record, a suborder, an order or a callback.
TEST_F(RemovalSequencesTest, WhileAKeyUnitLivesAFallenKeyUnitRemovesNothingElse) {
  Start();
  auto living = Enemy({0, 0}, 0x200, 20.0);
  auto fallen = Enemy({2, 0}, 0x200, 0.0);
  auto other = Enemy({4, 0}, 0x100, 20.0);
  // The fallen unit has left the unit map before the removal is asked for. The local shared
  // pointer keeps the object alive for the call.
  current_system()->units.erase(fallen->serial);
  bool presented = false;
  ASSERT_TRUE(logic::any_key_unit_alive(*current_system()));
  logic::remove_fallen_units(action_, *fallen, {fallen},
                             [&](act::subject_t&, unit::unit_t&, bool) { presented = true; });
  EXPECT_TRUE(action_.subjects.empty());
  EXPECT_TRUE(action_.log_suborders.empty());
  EXPECT_FALSE(presented);

  act::orders_t orders;
  // The order-building variant keeps the same rule: while a key unit lives it adds no order and
  // leaves the bystanders in the unit map.
  logic::remove_fallen_units_orders(orders, *fallen, 0.5, {});
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(current_system()->units.count(other->serial), 1u);
}

// With no key unit left, the two remaining enemy-side units are taken off, whether or not the
// action had hit them. The 0x0002 companion must stay out of it.
TEST_F(RemovalSequencesTest, TheLastKeyUnitsFallTakesEveryEnemySideUnitOffAndDropsTheirItems) {
  Start();
  auto fallen = Enemy({0, 0}, 0x200, 0.0);
  auto target = Enemy({2, 1}, 0x100, 20.0);
  auto bystander = Enemy({4, 2}, 0x400, 20.0);
  auto companion = Place({5, 3}, 0x0002);
  current_system()->units.erase(fallen->serial);
  velkor::data::item_t herb;
  herb.id = kHerb;
  // The item needs its record as well as its id, because the search at the end recognises the herb
  // on the floor through info.
  herb.info = velkor::info::find_unitinf(kHerb);
  herb.stack_count = 1;
  target->get_npc_status().carried.push_front(herb);
  // This gives the target a record in the action before the removal starts. The bystander gets
  // none, and the callback's last argument is expected true for the target and false for the
  // bystander.
  logic::target_record_for(action_, *target).hit_level = 2;

  std::map<std::int32_t, bool> presented;
  logic::remove_fallen_units(action_, *fallen, {fallen},
                             [&](act::subject_t& record, unit::unit_t& unit, bool named) {
                               EXPECT_EQ(record.serial, unit.serial);
                               presented[unit.serial] = named;
                             });

  // Comparing whole maps also proves that nobody else was presented, neither the fallen unit nor
  // the companion.
  EXPECT_EQ(presented, (std::map<std::int32_t, bool>{{target->serial, true}, {bystander->serial, false}}));
  for (const auto& unit : {target, bystander})
    EXPECT_EQ(logic::target_record_for(action_, *unit).result_value, kTakenOff);
  for (const act::subject_t& subject : action_.subjects) EXPECT_NE(subject.serial, companion->serial);
  const auto hides = All<act::dead_to_hide_like_so>(action_);
  ASSERT_EQ(hides.size(), 2u);
  EXPECT_EQ(hides[0]->unit, target->serial);
  EXPECT_EQ(hides[0]->kind_id, kFoe);
  EXPECT_EQ(hides[0]->animate, 1);
  EXPECT_EQ(hides[0]->vanish, 0);
  // The discard stands between the two hides, so a unit's items drop right after its own hide and
  // before the next unit is handled.
  EXPECT_EQ(Kinds(action_),
            (std::vector<std::string>{"dead_to_hide_like_so", "discard_object_7", "dead_to_hide_like_so"}));
  EXPECT_TRUE(target->get_npc_status().carried.empty());
  bool dropped_beside = false;
  // The flag stays false when no herb is found at all. When one is, it must lie within one cell of
  // (2, 1) on both axes, diagonals included.
  for (const auto& entry : current_system()->lowers.entries)
    if (entry.object && entry.object->info != nullptr && entry.object->info->id == kHerb)
      dropped_beside = std::abs(entry.object->point.x - 2) <= 1 && std::abs(entry.object->point.z - 1) <= 1;
  EXPECT_TRUE(dropped_beside) << "the herb lies next to its holder";
}

// This variant returns orders instead of filling an action, and it erases the enemies from the
// unit map during the call. The delay of 0.75 must reach the orders unchanged.
TEST_F(RemovalSequencesTest, TheHpChangePathErasesTheUnitsWithOrdersOfTheGivenTime) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> serials;
    std::int32_t queue;
  };
  Start();
  // An empty serial list puts the hides in queue 1, a filled one in queue 2. The serials 7 and 8
  // are merely handed through to the orders.
  for (const Case& c : {Case{"no list", {}, 1}, Case{"a list", {7, 8}, 2}}) {
    auto fallen = Enemy({0, 0}, 0x200, 0.0);
    auto first = Enemy({2, 1}, 0x100, 20.0);
    auto second = Enemy({4, 2}, 0x100, 20.0);
    auto companion = Place({5, 3}, 0x0002);
    current_system()->units.erase(fallen->serial);
    act::orders_t orders;
    logic::remove_fallen_units_orders(orders, *fallen, 0.75, c.serials);
    ASSERT_EQ(orders.size(), 2u) << c.what;
    for (std::size_t i = 0; i < 2; ++i) {
      // Casting to a reference throws std::bad_cast on another order type, so a wrong kind fails
      // the test here instead of being read as a hide.
      const auto& hide = dynamic_cast<const act::dead_to_hide_like_t&>(*orders[i]);
      EXPECT_EQ(hide.target, (i == 0 ? first : second)->serial) << c.what;
      EXPECT_EQ(hide.queue, c.queue) << c.what;
      EXPECT_EQ(hide.delay, 0.75) << c.what;
      EXPECT_EQ(hide.units, c.serials) << c.what;
    }
    EXPECT_EQ(current_system()->units.count(first->serial), 0u) << c.what;
    EXPECT_EQ(current_system()->units.count(companion->serial), 1u) << c.what;
    // The companion survives the call, so the map is emptied by hand before the next case places
    // its units on the same cells.
    current_system()->units.clear();
  }
}

// The target stands at cell (2, 1) with 12 HP and turns into a kind whose maximum is lower. Place,
// facing, hit level and one type bit must carry over.
TEST_F(RemovalSequencesTest, ASplitTakesTheTargetsPlaceWithItsHpAndSideBits) {
  Start();
  auto target = Enemy({2, 1}, 0x500, 12.0);
  target->dir = 2;
  logic::target_entry_t entry(target);
  entry.transformation_record = velkor::info::find_unitinf(kSmall);
  logic::target_record_for(action_, *target).hit_level = 3;
  ASSERT_TRUE(logic::split_target(action_, entry));

  // Record 0 belongs to the target and record 1 to the unit made from it; the later tests index
  // their actions the same way.
  ASSERT_EQ(action_.subjects.size(), 2u);
  const act::subject_t made_record = action_.subjects[1];
  const auto& made = *current_system()->units.at(made_record.serial);
  EXPECT_EQ(made.info->id, kSmall);
  EXPECT_EQ(made.area.x0, 2) << "the lifted target's own cell comes first";
  EXPECT_EQ(made.dir, 2);
  // 0x500 is 0x400 plus 0x100. The first part comes from the target, the second is what a newly
  // made enemy carries anyway.
  EXPECT_EQ(made.type, 0x500) << "bit 10 handed on, bit 8 as made";
  EXPECT_LT(made.get_max_hp(), 12.0);
  EXPECT_EQ(made.get_raw_hp(), made.get_max_hp()) << "12 HP reach the new kind's maximum and stop there";
  EXPECT_EQ(made_record.hit_level, 3);
  EXPECT_EQ(action_.subjects[0].result_value, kTakenOff);
  EXPECT_EQ(target->area.x0, 2) << "the target is put back";
  // The target's actor is erased by serial, and the list holds nothing else, so the new unit's
  // actor stays on screen.
  EXPECT_EQ(All<act::erase_actors_t>(action_).at(0)->targets, std::vector<std::int32_t>{target->serial});
  EXPECT_EQ(All<act::show_hp_t>(action_).size(), 1u);
  EXPECT_THAT(Lines(action_), HasSubstr("Slime[] split apart!"));
}

TEST_F(RemovalSequencesTest, ASplitWithoutAFreeCellCreatesAndLogsNothing) {
  Start();
  LoadFloor({"111"});
  auto target = Enemy({1, 0}, 0x100, 12.0);
  logic::target_entry_t entry(target);
  // The new kind is two cells wide and deep, and the floor is a single row of three cells, so it
  // fits nowhere even with the target lifted off.
  entry.transformation_record = velkor::info::find_unitinf(kLarge);
  EXPECT_FALSE(logic::split_target(action_, entry));
  EXPECT_TRUE(action_.log_suborders.empty());
  // A failed split must not leave the target marked as taken off. It is still the one unit in the
  // map, as the size check below confirms.
  for (const act::subject_t& subject : action_.subjects) EXPECT_EQ(subject.result_value, 0);
  EXPECT_EQ(current_system()->units.size(), 1u);
}

// The HP is halved and then brought up to a whole number of at least one: 7 gives 3.5 and becomes
// 4, 0.5 gives 0.25 and becomes 1. The new kind's maximum of 10 leaves room for both.
TEST_F(RemovalSequencesTest, MultipliedUnitsShareTheTargetsHalvedHpAndConditions) {
  struct Case {
    double hp;
    double each;
  };
  Start();
  for (const Case& c : {Case{7.0, 4.0}, Case{0.5, 1.0}}) {
    auto target = Enemy({2, 1}, 0x100, c.hp);
    target->add_condition(*velkor::info::find_conditioninf(kMark), 5.0);
    logic::target_entry_t entry(target);
    entry.reinforcement_record = std::make_shared<logic::reinforcement_record_t>();
    // Listing a kind twice asks for two units of it, which together with the target makes the
    // three records expected below.
    entry.reinforcement_record->units = {velkor::info::find_unitinf(kSmall),
                                         velkor::info::find_unitinf(kSmall)};
    // A fresh action per case keeps the record indexes and the suborder counts from running on
    // from the case before.
    act::action_t action;
    ASSERT_TRUE(logic::multiply_target(action, entry)) << c.hp;
    ASSERT_EQ(action.subjects.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
      const auto& made = *current_system()->units.at(action.subjects[i].serial);
      EXPECT_EQ(made.get_raw_hp(), c.each) << c.hp;
      EXPECT_TRUE(made.has_condition(kMark)) << c.hp;
    }
    EXPECT_THAT(Lines(action), HasSubstr("multiplied!"));
    EXPECT_TRUE(All<act::shake_so>(action).empty()) << "one-cell kinds do not shake";
    const auto sounds = All<act::sound_so>(action);
    // Two units appear but one sound is played, so it belongs to the whole event and not to a
    // single unit.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(*sounds[0]->sound, "sc165");
    EXPECT_EQ(sounds[0]->volume, 1.0f);
    current_system()->units.clear();
  }
}

// The kinds have sizes 1 and 2. The larger one decides, giving a single shake of strength 0.5 and
// not one shake per unit.
TEST_F(RemovalSequencesTest, ALargeMultipliedKindShakesByItsSize) {
  Start();
  auto target = Enemy({2, 1}, 0x100, 20.0);
  logic::target_entry_t entry(target);
  entry.reinforcement_record = std::make_shared<logic::reinforcement_record_t>();
  entry.reinforcement_record->units = {velkor::info::find_unitinf(kSmall),
                                       velkor::info::find_unitinf(kLarge)};
  ASSERT_TRUE(logic::multiply_target(action_, entry));
  ASSERT_EQ(All<act::shake_so>(action_).size(), 1u);
  EXPECT_EQ(All<act::shake_so>(action_)[0]->strength, 0.5);
}

// The share is taken from the new kind's maximum, not from the target's 20 HP. A quarter of 10 is
// 2.5 and stays a fraction; a quarter of 2 is 0.5 and is raised to 1.
TEST_F(RemovalSequencesTest, AChangeKeepsTheShareOfTheNewKindsMaximumAtLeastOne) {
  struct Case {
    std::int32_t kind;
    double max;
    double hp;
  };
  Start();
  for (const Case& c : {Case{kSmall, 10.0, 2.5}, Case{kTiny, 2.0, 1.0}}) {
    auto target = Enemy({2, 1}, 0x100, 20.0);
    logic::target_entry_t entry(target);
    entry.split_record = std::make_shared<logic::split_record_t>();
    entry.split_record->units = {velkor::info::find_unitinf(c.kind)};
    entry.split_record->share = 0.25;
    act::action_t action;
    ASSERT_TRUE(logic::change_target(action, entry));
    const auto& made = *current_system()->units.at(action.subjects.at(1).serial);
    // The maximum is asserted first, because the expected HP means nothing if the table gave the
    // kind another maximum.
    ASSERT_EQ(made.get_max_hp(), c.max);
    EXPECT_EQ(made.get_raw_hp(), c.hp) << c.max;
    EXPECT_EQ(action.subjects[0].result_value, kTakenOff);
    EXPECT_EQ(All<act::shows_so<3>>(action).size(), 1u) << "the target's actor is shown for its change";
    EXPECT_THAT(Lines(action), HasSubstr("Slime[] changed shape!"));
    current_system()->units.clear();
  }
}

TEST_F(RemovalSequencesTest, TheChangeSoundGrowsWithTheTargetsSize) {
  // The split record stores a plain pointer to this passive, so it is declared outside the loop
  // and outlives the entries that use it.
  const velkor::info::passiveinf_t passive = SoundPassive(12);
  struct Case {
    std::int32_t race;
    float volume;
    std::size_t shakes;
    double strength;
  };
  Start();
  // A one-cell target sounds at 0.75 and does not shake; a three-cell one sounds at full volume
  // and shakes with strength 1.0. The new kind is the same in both cases, so the target's size
  // decides.
  for (const Case& c : {Case{kFoe, 0.75f, 0, 0.0}, Case{kHuge, 1.0f, 1, 1.0}}) {
    LoadFloor({"11111111", "11111111", "11111111", "11111111", "11111111", "11111111"});
    auto target = Enemy({2, 1}, 0x100, 20.0, c.race);
    const std::int32_t size = c.race == kHuge ? 3 : 1;
    target->size = size;
    // The far edges of an area are exclusive: size 3 at (2, 1) covers x 2 to 4 and z 1 to 3. Size
    // and area are set together so that they agree.
    target->area = {2, 1, 2 + size, 1 + size};
    logic::target_entry_t entry(target);
    entry.split_record = std::make_shared<logic::split_record_t>();
    entry.split_record->units = {velkor::info::find_unitinf(kSmall)};
    entry.split_record->share = 1.0;
    entry.split_record->passive = &passive;
    act::action_t action;
    ASSERT_TRUE(logic::change_target(action, entry));
    const auto sounds = All<act::sound_so>(action);
    ASSERT_EQ(sounds.size(), 1u);
    // The sound name is the passive's number padded to three digits, so 12 becomes "sc012".
    EXPECT_EQ(*sounds[0]->sound, "sc012");
    EXPECT_EQ(sounds[0]->volume, c.volume) << size;
    ASSERT_EQ(All<act::shake_so>(action).size(), c.shakes) << size;
    if (c.shakes != 0) { EXPECT_EQ(All<act::shake_so>(action)[0]->strength, c.strength); }
    current_system()->units.clear();
  }
}

TEST_F(RemovalSequencesTest, ALargeTargetChangesAtTheCornerNearestTheFocus) {
  struct Case {
    grid_rect_t focus;
    grid_point_t corner;
  };
  Start();
  // The target covers cells 2 to 4 on both axes. A focus at (6, 6) is nearest to corner (4, 4),
  // one at (0, 0) to (2, 2), and one at (6, 0) to (4, 2).
  for (const Case& c : {Case{{6, 6, 7, 7}, {4, 4}}, Case{{0, 0, 1, 1}, {2, 2}}, Case{{6, 0, 7, 1}, {4, 2}}}) {
    LoadFloor(
        {"11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111"});
    auto target = Enemy({2, 2}, 0x100, 20.0, kHuge);
    target->size = 3;
    target->area = {2, 2, 5, 5};
    logic::target_entry_t entry(target);
    entry.split_record = std::make_shared<logic::split_record_t>();
    entry.split_record->units = {velkor::info::find_unitinf(kSmall), velkor::info::find_unitinf(kSmall)};
    entry.split_record->share = 1.0;
    act::action_t action;
    // The aim area is the focus the corner is measured from, so it has to be set before the change
    // is made.
    action.aim_area = c.focus;
    ASSERT_TRUE(logic::change_target(action, entry));
    // Two units are requested, and it is the first one made that must stand on the chosen corner.
    const auto& first = *current_system()->units.at(action.subjects.at(1).serial);
    EXPECT_EQ(first.area.x0, c.corner.x) << c.focus.x0 << "," << c.focus.z0;
    EXPECT_EQ(first.area.z0, c.corner.z) << c.focus.x0 << "," << c.focus.z0;
    EXPECT_EQ(target->area.x1, 5) << "the target is put back on its old cells";
    current_system()->units.clear();
  }
}

TEST_F(RemovalSequencesTest, CornerDistancesTakeTheNearestCornerPair) {
  // Both areas are single cells, (0, 0) and (3, 1). The Chebyshev distance is the larger of 3 and
  // 1, the Manhattan distance their sum, 4.
  EXPECT_EQ(logic::chebyshev_corner_distance({0, 0, 1, 1}, {3, 1, 4, 2}), 3);
  EXPECT_EQ(logic::manhattan_corner_distance({0, 0, 1, 1}, {3, 1, 4, 2}), 4);
  // Cell (4, 4) is itself a corner of the 3 by 3 area, because its edge at 5 is exclusive. The
  // distance is therefore 0.
  EXPECT_EQ(logic::chebyshev_corner_distance({2, 2, 5, 5}, {4, 4, 5, 5}), 0);
  EXPECT_EQ(logic::chebyshev_corner_distance({2, 2, 5, 5}, {3, 3, 4, 4}), 1)
      << "the middle cell is no corner";
}

}  // namespace
