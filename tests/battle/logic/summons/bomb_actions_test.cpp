// Bombs: one unit at least, placed on the user's nearest bucket of cells with the other special
// units' surroundings avoided, repeatable from the placement stream, and the evaluation's limit.
#include "battle/logic/summons/bomb_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/actors/called_units.h"
#include "battle/act/orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/actions/action_factory.h"
#include "battle/logic/execution/effect_evaluations.h"
#include "battle/logic/summons/new_units.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kFoe = 0x21000011;
constexpr std::int32_t kBomb = 0x21000960;   // special
constexpr std::int32_t kChief = 0x21000961;  // special

// The fixture works on one battle with a plain 10 by 10 floor. A test adds units, builds an effect
// record with Bombs, runs it through Use, and then looks at the returned cells, the placement word
// and the orders gathered in act_.
class BombActionsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit",
                                   {battle_test::UnitInfo(kFoe), battle_test::UnitInfo(kBomb, 1, 5.0f, 0x02),
                                    battle_test::UnitInfo(kChief, 1, 50.0f, 0x02)});
    system_ = &StartBattle();
    LoadFloor(std::vector<std::string>(10, "1111111111"));
    load_bt_text();
    // The template starts with its own number, so a test can tell this line by its prefix "157 ".
    // The unit's name is stored in group 1 under the unit's id, which is where the text "Bomb" in
    // the finished line comes from.
    get_bt_text_group(2)[157] = velkor::make_basic_string("157 <unit> <str>");
    get_bt_text_group(1)[kBomb] = velkor::make_basic_string("Bomb");
    // A fixed start makes the picks repeatable. It must not be zero, because a xorshift generator
    // stays at zero.
    Word() = 0x1234567u;
  }
  void TearDown() override {
    // The list of new units is reached through a free function and is not owned by the fixture, so
    // units left here would upset the exact size a later test expects.
    logic::new_units().clear();
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // Returns a reference, so the same helper serves both to seed the placement stream and to read
  // how far a use has moved it.
  static std::uint32_t& Word() {
    return velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(),
                                          velkor::data::rule_stream_t::placement);
  }
  // Fills the parameters by index: 0 is the unit to place, 1 and 2 the lowest and highest count, 4
  // the distance used for the buckets. Index 3, the evaluation's limit, is left to the test that
  // needs it.
  static velkor::info::skillinf_t Bombs(std::int32_t low, std::int32_t high, std::int32_t nearest = 0) {
    auto record = rules_test::Effect(0x10800140, 45);
    record.params[0] = kBomb;
    record.params[1] = low;
    record.params[2] = high;
    record.params[4] = nearest;
    return record;
  }
  // Makes the action through the factory, so the record's kind must lead to take_bomb_t, and runs
  // before_compute with no targets. The result holds the first cell of each placed unit in the
  // order of placement. The checks are EXPECT with an early return, since ASSERT cannot be used in
  // a function that returns a value.
  std::vector<grid_point_t> Use(const velkor::info::skillinf_t& record,
                                const std::shared_ptr<unit::unit_t>& user) {
    logic::target_entry_t entry(user);
    logic::use_t use;
    use.act = &act_;
    use.user = &entry;
    use.context = &context_;
    std::unique_ptr<logic::action_t> action = logic::make_action(record, use, touched_, nullptr);
    auto* bombs = dynamic_cast<logic::take_bomb_t*>(action.get());
    EXPECT_NE(bombs, nullptr);
    if (bombs == nullptr) return {};
    EXPECT_TRUE(bombs->before_compute(use.targets));
    std::vector<grid_point_t> cells;
    for (const auto& unit : bombs->placed) cells.push_back({unit->area.x0, unit->area.z0});
    return cells;
  }

  system_t* system_ = nullptr;
  velkor::info::skillinf_t skill_ = rules_test::Effect(0x10000140, 1);
  logic::use_context_t context_{&skill_, 0, {}, 0};
  act::action_t act_;
  logic::touched_items_t touched_;
};

TEST_F(BombActionsTest, ACountOfZeroStillPlacesOneNextToTheUserAndTheLogNamesBoth) {
  auto user = rules_test::AddEnemy(*system_, kFoe, {5, 5});
  // Read before the use, because the expected word is worked out from it with a separate
  // generator.
  const std::uint32_t before = Word();
  const std::vector<grid_point_t> cells = Use(Bombs(0, 0), user);
  ASSERT_EQ(cells.size(), 1u);
  // A cell of the nearest bucket, then the free search from ring index 4 around it.
  EXPECT_LE(std::max(std::abs(cells[0].x - 5), std::abs(cells[0].z - 5)), 2);
  xorshift32_t once(before);
  once.next();
  EXPECT_EQ(Word(), once.state()) << "one step of the stored stream per use";
  // The shared presentation shows the bomb's arrival, then the line.
  ASSERT_EQ(act_.log_suborders.size(), 2u);
  EXPECT_EQ(act_.log_suborders[0]->kind(), "add_actor");
  const auto* line = dynamic_cast<const act::show_log_t<4>*>(act_.log_suborders[1].get());
  ASSERT_NE(line, nullptr);
  EXPECT_NE(line->text->find("Bomb"), std::string::npos);
  EXPECT_EQ(line->text->substr(0, 4), "157 ");
}

// Both runs start from the same word and the same two units, so equal cell lists show that the
// placement depends on nothing else that changed in between.
TEST_F(BombActionsTest, BombsKeepApartFromSpecialUnitsAndEachOtherAndRepeatFromTheSameWord) {
  auto user = rules_test::AddEnemy(*system_, kFoe, {0, 0});
  auto chief = rules_test::AddEnemy(*system_, kChief, {5, 5});
  std::vector<std::vector<grid_point_t>> runs;
  for (int run = 0; run < 2; ++run) {
    Word() = 0x7654321u;
    // Takes the first run's bombs off the floor, which would otherwise be avoided in the second
    // run and change its picks. Going on from the iterator that erase returns keeps the loop
    // valid.
    for (auto at = system_->units.begin(); at != system_->units.end();)
      at = at->second == user || at->second == chief ? std::next(at) : system_->units.erase(at);
    // Distance 20 puts every cell in one bucket, so the picks spread over the floor.
    runs.push_back(Use(Bombs(4, 4, 20), user));
  }
  ASSERT_EQ(runs[0].size(), 4u);
  EXPECT_EQ(runs[0], runs[1]);
  // The chief's cell joins the list so that its surroundings are checked too. The larger of the
  // two axis distances must be 2 or more: (5,5) and (6,6) give 1 and would fail, as touching
  // corners count as near. The user at (0,0) is not special and is left out.
  std::vector<grid_point_t> standing = runs[0];
  standing.push_back({5, 5});
  for (std::size_t a = 0; a < standing.size(); ++a)
    for (std::size_t b = a + 1; b < standing.size(); ++b)
      EXPECT_GE(std::max(std::abs(standing[a].x - standing[b].x), std::abs(standing[a].z - standing[b].z)), 2)
          << a << " and " << b;
}

TEST_F(BombActionsTest, AMissingUnitRecordPlacesNothingAndTheEvaluationCountsLivingSpecialFoes) {
  auto user = rules_test::AddEnemy(*system_, kFoe, {0, 0});
  auto record = Bombs(1, 3);
  // An id that SetUp did not write to btUnit. The lookup has to fail before the draw, as the word
  // must stay where it was.
  record.params[0] = 0x21000999;
  const std::uint32_t before = Word();
  EXPECT_TRUE(Use(record, user).empty());
  EXPECT_EQ(Word(), before);

  const auto evaluate = logic::evaluation_for_kind(45);
  ASSERT_NE(evaluate, nullptr);
  record.params[3] = 2;
  for (int x = 1; x <= 2; ++x) rules_test::AddEnemy(*system_, kChief, {x, 3});
  auto fallen = rules_test::AddEnemy(*system_, kChief, {3, 3});
  // Half a hit point counts as fallen, so two chiefs remain against the limit of 2 and the answer
  // is 0. Back at 50 there are three, 3 is above 2, and the answer becomes 2. The user, not being
  // special, does not add to the count.
  fallen->set_hp(0.5, false, 50.0);
  EXPECT_EQ(evaluate(*user, *user, record, 0), 0) << "two living: at the limit";
  fallen->set_hp(50.0, false, 50.0);
  EXPECT_EQ(evaluate(*user, *user, record, 0), 2) << "three living: above it";
}

TEST_F(BombActionsTest, PlacedBombsAreListedAsCalledUnitsAndPresentedAsTheCallsPresentThem) {
  auto user = rules_test::AddEnemy(*system_, kFoe, {5, 5});
  // A full floor: nothing placed, nothing presented and no line.
  for (std::int32_t z = 0; z < 10; ++z)
    for (std::int32_t x = 0; x < 10; ++x)
      if (x != 5 || z != 5) rules_test::AddEnemy(*system_, kFoe, {x, z});
  EXPECT_TRUE(Use(Bombs(1, 1), user).empty());
  EXPECT_EQ(act_.called_units, nullptr);
  EXPECT_TRUE(act_.log_suborders.empty());
  EXPECT_TRUE(act_.called_races.empty());
  // Clears the 99 fillers but keeps the user, so the second use has room. act_ is shared by both
  // uses, and the checks above show that the first left nothing in it.
  for (auto at = system_->units.begin(); at != system_->units.end();)
    at = at->second == user ? std::next(at) : system_->units.erase(at);

  const std::vector<grid_point_t> cells = Use(Bombs(2, 2), user);
  ASSERT_EQ(cells.size(), 2u);
  ASSERT_NE(act_.called_units, nullptr);
  EXPECT_FLOAT_EQ(act_.called_units->centre.x, 5.0f) << "the middle of the user's first and last cells";
  EXPECT_FLOAT_EQ(act_.called_units->centre.z, 5.0f);
  ASSERT_EQ(act_.called_units->units.size(), 2u);
  std::vector<std::int32_t> arrivals;
  for (const auto& suborder : act_.log_suborders)
    if (const auto* arrival = dynamic_cast<const act::add_actor_t*>(suborder.get())) {
      arrivals.push_back(arrival->serial);
      EXPECT_EQ(arrival->timing, 1);
      EXPECT_EQ(arrival->actor_flag, 1);
    }
  ASSERT_EQ(arrivals.size(), 2u);
  ASSERT_EQ(logic::new_units().size(), 2u);
  // The called list, the returned cells, the arrival orders and the list of new units must run in
  // the same order, so one index fits them all.
  for (std::size_t n = 0; n < 2; ++n) {
    const act::called_list_t::entry_t& entry = act_.called_units->units[n];
    ASSERT_NE(entry.unit, nullptr);
    EXPECT_EQ(entry.serial, entry.unit->serial);
    ASSERT_NE(entry.record, nullptr);
    EXPECT_EQ(entry.record->id, kBomb);
    EXPECT_EQ(entry.cell, cells[n]);
    EXPECT_EQ(arrivals[n], entry.serial);
    EXPECT_EQ(logic::new_units()[n], entry.unit);
  }
  // The race is listed once per placed unit, with repeats kept.
  EXPECT_EQ(act_.called_races, (std::vector<std::int32_t>{kBomb, kBomb}));
  EXPECT_EQ(act_.log_suborders.back()->kind(), "show_log_4");
}

}  // namespace
