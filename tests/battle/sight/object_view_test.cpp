// The object views: the room reveal in rooms and corridors, the reveal type, one object's view,
// the hide holders and the enemy notices with the exclamation.
#include "battle/sight/object_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "battle/act/action.h"
#include "battle_records/battle_links.h"
#include "battle/logic/floor/floor_views.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace velkor::battle;

// The races differ by the records SetUp writes: kUnrevealedRace has passive 85, kHidingRace has
// passive 91 with the value 0.25, kFixtureRace is a fixed object through its 0x02 argument, and
// kKindOneRace has kind 1. kEnemyRace has none of these and serves as the plain case.
constexpr std::int32_t kEnemyRace = 0x21000200;
constexpr std::int32_t kUnrevealedRace = 0x21000201;
constexpr std::int32_t kHidingRace = 0x21000202;
constexpr std::int32_t kFixtureRace = 0x21000203;
constexpr std::int32_t kKindOneRace = 0x21000204;
constexpr std::int32_t kOrdinaryEnemy = 0x0100;

// Two rooms joined by a corridor: room 0 at x 0..2, the corridor at x 3..4, room 1 at x 5..7.
const std::vector<std::string> kTwoRooms = {"111..222", "111..222", "111..222"};

// Each test runs on the two-room floor with the player at {1, 1} in room 0. The floor flag word,
// the battle links and the visibility applier live outside the fixture, so they are saved and put
// back in TearDown; otherwise a test that changes one would affect the next.
class ObjectViewTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    auto kind_one = battle_test::UnitInfo(kKindOneRace);
    kind_one.kind = 1;
    // The records have to be written before a test places a unit of these races, as the passives
    // and kinds the checks rely on come from here.
    Write<velkor::info::unitinf_t>(
        "btUnit", {battle_test::UnitInfo(kEnemyRace), battle_test::UnitInfo(kUnrevealedRace),
                   battle_test::UnitInfo(kHidingRace), battle_test::UnitInfo(kFixtureRace, 1, 50.0f, 0x02),
                   kind_one});
    Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kUnrevealedRace, 85),
                                                    game_tables::Passive(kHidingRace, 91, 0, 0.25f)});
    system_ = &StartBattle();
    LoadFloor(kTwoRooms);
    // Saved after the floor is loaded and before a test can call SetRevealFlag, so TearDown
    // restores the word as the loaded floor had it.
    saved_flags_ = velkor::data::floor_flag_word(velkor::data::dungeon_state());
    player_ = Place({1, 1}, 0x0001);
  }
  void TearDown() override {
    velkor::data::floor_flag_word(velkor::data::dungeon_state_for_write()) = saved_flags_;
    install_battle_links(saved_links_);
    logic::visibility_applier() = saved_applier_;
    RulesTest::TearDown();
  }
  // The type is overwritten after the unit has been added, so a test can ask for another one, such
  // as 0x0300 for the boss, without a record of its own.
  std::shared_ptr<unit::enemy_unit_t> Enemy(grid_point_t cell, std::int32_t race = kEnemyRace,
                                            std::int32_t type = kOrdinaryEnemy) {
    auto enemy = rules_test::AddEnemy(*system_, race, cell);
    enemy->type = type;
    return enemy;
  }
  // The trap just laid is the last entry of the floor objects, which is where its serial is read.
  // Tests that need the object itself also take the last entry, so they must do so before laying
  // another trap.
  std::int32_t Trap(grid_point_t cell) {
    LayTrap(cell, 5);
    return system_->lowers.entries.back().object->serial;
  }
  // Starts from a copy of the saved links, so that only the exclamation setting changes and the
  // other links keep working.
  void Exclamation(bool on) {
    battle_links_t links = saved_links_;
    links.exclamation = [on] { return on; };
    install_battle_links(links);
  }
  // Keeps the order in which the hides were queued, so the tests check the order as well as the
  // serials.
  static std::vector<std::int32_t> Hidden(const logic::pending_view_changes_t& state) {
    std::vector<std::int32_t> serials;
    for (const auto& [serial, time, holder] : state.hides) serials.push_back(serial);
    return serials;
  }
  // Changes bit 0x02 alone and leaves the others: a word of 0x05 becomes 0x07 when set and 0x05
  // again when cleared.
  void SetRevealFlag(bool on) {
    std::uint32_t& flags = velkor::data::floor_flag_word(velkor::data::dungeon_state_for_write());
    flags = on ? (flags | 0x02) : (flags & ~0x02u);
  }

  system_t* system_ = nullptr;
  std::shared_ptr<battle_test::TestUnit> player_;
  // The successive pending changes of a test are built on this one memory, which as a member
  // outlives them.
  logic::marker_memory_t memory_;
  std::uint32_t saved_flags_ = 0;
  battle_links_t saved_links_ = battle_links();
  logic::visibility_apply_t saved_applier_ = logic::visibility_applier();
};

TEST_F(ObjectViewTest, InACorridorTheRevealHidesEverythingOnceAndListsNothing) {
  auto enemy = Enemy({7, 0});
  auto companion = rules_test::AddValet(*system_, kHidingRace, {3, 1});
  const std::int32_t trap = Trap({2, 2});
  // Both objects are in the seen set, yet the corridor reveal below hides them: what was seen
  // before does not count there.
  auto seen = std::make_unique<std::set<std::int32_t>>(std::set<std::int32_t>{enemy->serial, trap});

  logic::pending_view_changes_t state(memory_);
  // The last argument is the player's room, with -1 for a corridor. The companion at {3, 1} is
  // hidden too, although it is only two cells from the player and the sight distance is 8.
  sight::reveal_room(state, *system_, *player_, 8, seen, -1);
  EXPECT_EQ(Hidden(state), (std::vector<std::int32_t>{enemy->serial, companion->serial, trap}))
      << "units by serial, then floor objects; never the player";
  EXPECT_TRUE(state.markers.empty());
  EXPECT_TRUE(state.markers_dirty);
  EXPECT_TRUE(state.discards.empty());
  EXPECT_EQ(seen, nullptr) << "the seen set is consumed";

  logic::pending_view_changes_t again(memory_);
  // The first call left the seen set null, so this also covers a reveal without one.
  sight::reveal_room(again, *system_, *player_, 8, seen, -1);
  EXPECT_TRUE(again.hides.empty()) << "an object already hidden keeps its one hide";

  logic::pending_view_changes_t room(memory_);
  sight::reveal_room(room, *system_, *player_, 0, seen, 0);
  EXPECT_TRUE(room.hides.empty());
  ASSERT_EQ(room.discards.size(), 3u) << "each hide holder goes when its object is shown";
  // A queued hide refers to its holder only weakly. The lock still succeeds because the discards
  // took over the holders the objects gave up, and the list of hides must stay alive up to here
  // for the comparison.
  for (std::size_t at = 0; at < 3; ++at)
    EXPECT_EQ(room.discards[at], std::get<2>(state.hides[at]).lock()) << at;
  EXPECT_EQ(enemy->attachment, nullptr);
}

TEST_F(ObjectViewTest, InARoomEverythingIsShownAndOnlyWhatIsSeenIsListed) {
  auto in_room = Enemy({2, 0});
  auto by_sight = Enemy({3, 1});
  auto far = Enemy({7, 2});
  auto remembered = Enemy({6, 0});
  auto hiding = Enemy({0, 2});
  // An enemy counts as hiding when both aware_enabled and the AI's engaged are set; aware_enabled
  // alone is not enough.
  hiding->aware_enabled = true;
  hiding->get_ai()->engaged = true;
  auto companion = rules_test::AddValet(*system_, kHidingRace, {0, 0});
  const std::int32_t trap_in_room = Trap({1, 2});
  const std::int32_t trap_far = Trap({6, 2});
  const std::int32_t trap_known = Trap({5, 1});
  auto seen =
      std::make_unique<std::set<std::int32_t>>(std::set<std::int32_t>{remembered->serial, trap_known});

  logic::pending_view_changes_t state(memory_);
  // With sight 2 from {1, 1}, the enemy at {3, 1} is listed although it stands in the corridor.
  // The enemy at {6, 0} and the trap at {5, 1} are beyond sight and listed through the seen set,
  // while those at {7, 2} and {6, 2} have neither and stay off the markers.
  sight::reveal_room(state, *system_, *player_, 2, seen, 0);
  EXPECT_TRUE(state.hides.empty()) << "in a room nothing is hidden, " << far->serial << " and "
                                   << trap_far << " included";
  EXPECT_EQ(state.markers, (std::pmr::set<std::int32_t>{in_room->serial, by_sight->serial, remembered->serial,
                                                        companion->serial, trap_in_room, trap_known}))
      << "the hiding enemy is shown but not listed";
  EXPECT_EQ(seen, nullptr);
}

TEST_F(ObjectViewTest, RevealTypeTwoListsEnemiesWithoutPassive85AnywhereInTheRoomReveal) {
  auto far = Enemy({7, 2});
  auto unrevealed = Enemy({7, 1}, kUnrevealedRace);
  auto companion = rules_test::AddValet(*system_, kHidingRace, {6, 0});
  std::unique_ptr<std::set<std::int32_t>> none;
  SetRevealFlag(true);
  logic::pending_view_changes_t state(memory_);
  // Sight 0 and a null seen set leave the floor flag as the one reason to list the enemy at {7,
  // 2}, which is in the other room. Passive 85 keeps its neighbour off the markers, and the
  // companion is no enemy.
  sight::reveal_room(state, *system_, *player_, 0, none, 0);
  EXPECT_EQ(state.markers, std::pmr::set<std::int32_t>{far->serial});
  EXPECT_NE(unrevealed, nullptr);
  EXPECT_NE(companion, nullptr);
}

TEST_F(ObjectViewTest, TheRevealTypeListsEnemiesOnlyByTypeOrByTheKindWordAndTheViewFlag) {
  auto enemy = Enemy({7, 2});
  auto unrevealed = Enemy({7, 1}, kUnrevealedRace);
  auto kind_one = Enemy({6, 1}, kKindOneRace);
  auto companion = rules_test::AddValet(*system_, kKindOneRace, {6, 0});
  // Type 2 reveals an enemy even with the flag off, unless it has passive 85. Type 0 needs kind 1
  // and the flag together, so the same enemy appears with the flag off and on. Type 1 reveals
  // neither enemy tried with it, and a companion stays unrevealed even with kind 1 and the flag.
  struct {
    const unit::object_t* object;
    std::int32_t type;
    bool flag, revealed;
  } cases[] = {
      {enemy.get(), 1, true, false},      {enemy.get(), 2, false, true},   {unrevealed.get(), 2, true, false},
      {companion.get(), 2, true, false},  {enemy.get(), 0, true, false},   {kind_one.get(), 0, false, false},
      {kind_one.get(), 0, true, true},    {kind_one.get(), 1, true, false}, {companion.get(), 0, true, false},
  };
  for (const auto& c : cases) {
    SetRevealFlag(c.flag);
    EXPECT_EQ(sight::revealed_by_type(*c.object, c.type), c.revealed)
        << c.object->serial << " type " << c.type << " flag " << c.flag;
  }
}

TEST_F(ObjectViewTest, OneObjectIsShownWhenSeenOrRevealedAndListedWhileActive) {
  auto near = Enemy({2, 1});
  auto far = Enemy({7, 1});
  auto hiding = Enemy({2, 2});
  hiding->aware_enabled = true;
  hiding->get_ai()->engaged = true;
  const std::int32_t trap = Trap({6, 1});
  logic::pending_view_changes_t state(memory_);
  // At sight 1 from {1, 1}, the enemies at {2, 1} and {2, 2} are seen, but the second is hiding
  // and so is neither listed nor hidden. The enemy at {7, 1} and the trap at {6, 1} are out of
  // sight, and their hides are queued in the order of these calls.
  for (unit::object_t* object : std::initializer_list<unit::object_t*>{
           near.get(), far.get(), hiding.get(), system_->lowers.entries.back().object.get()})
    sight::update_object_view(state, *player_, 1, *object, 1);
  EXPECT_EQ(state.markers, std::pmr::set<std::int32_t>{near->serial});
  EXPECT_EQ(Hidden(state), (std::vector<std::int32_t>{far->serial, trap}));

  logic::pending_view_changes_t revealed(memory_);
  // Type 2 instead of 1 is the only change for this enemy: it is still out of sight, but now it is
  // revealed, so it is shown and listed.
  sight::update_object_view(revealed, *player_, 1, *far, 2);
  EXPECT_EQ(revealed.markers, std::pmr::set<std::int32_t>{far->serial});
  EXPECT_EQ(revealed.discards.size(), 1u) << "its holder goes";
}

TEST_F(ObjectViewTest, ShowingAnObjectThatIsNotHiddenOnlyDirtiesTheMarkers) {
  auto enemy = Enemy({2, 1});
  logic::pending_view_changes_t state(memory_);
  // The enemy was never hidden, so it has no holder to discard.
  sight::set_object_view(state, *enemy, true, false);
  EXPECT_TRUE(state.markers_dirty);
  EXPECT_TRUE(state.markers.empty() && state.hides.empty() && state.discards.empty());
  EXPECT_TRUE(system_->hidden_enemies.empty() && system_->noticed_enemies.empty())
      << "the notices are kept only while the setting is on";
}

TEST_F(ObjectViewTest, AHiddenUnitWaitsItsHideTimeAndAFloorObjectNone) {
  auto companion = rules_test::AddValet(*system_, kHidingRace, {3, 1});
  companion->aware_enabled = true;
  const std::int32_t trap = Trap({2, 2});
  logic::pending_view_changes_t state(memory_);
  sight::set_object_view(state, *companion, false, false);
  sight::set_object_view(state, *system_->lowers.entries.back().object, false, false);
  // The tuples are read by index below, so a wrong size has to end the test here.
  ASSERT_EQ(state.hides.size(), 2u);
  EXPECT_EQ(std::get<0>(state.hides[1]), trap);
  // 0.25 is exact in binary, so the float in the passive's record compares equal as a double.
  EXPECT_DOUBLE_EQ(std::get<1>(state.hides[0]), 0.25) << "passive 91's value";
  EXPECT_DOUBLE_EQ(std::get<1>(state.hides[1]), 0.0);
  EXPECT_EQ(std::get<2>(state.hides[0]).lock(), companion->attachment);
}

// Follows one enemy through first notice, hiding and second showing, then checks how long the
// guard lives. The system refers to the guard weakly, so it exists only as long as some discards,
// or this test's own pointer, hold it.
TEST_F(ObjectViewTest, AnEnemyShownForTheFirstTimeGetsTheExclamation) {
  Exclamation(true);
  auto enemy = Enemy({2, 1});
  auto boss = Enemy({2, 2}, kEnemyRace, 0x0300);
  auto fixture = Enemy({0, 2}, kFixtureRace);

  logic::pending_view_changes_t first(memory_);
  sight::set_object_view(first, *enemy, true, true);
  sight::set_object_view(first, *boss, true, true);
  sight::set_object_view(first, *fixture, true, true);
  std::shared_ptr<void> guard = system_->exclamation.lock();
  ASSERT_NE(guard, nullptr) << "the discards hold the guard";
  // The enemy and the boss share one guard, which is queued once for each of them; the fixed
  // object adds nothing.
  EXPECT_EQ(first.discards, (std::vector<std::shared_ptr<void>>{guard, guard}));
  EXPECT_EQ(system_->noticed_enemies, (std::pmr::set<std::int32_t>{enemy->serial, boss->serial}))
      << "a fixed object is no enemy to notice";

  // Hiding moves the enemy from the noticed set to the hidden set. The boss is not touched and
  // stays noticed, and the fixed object enters neither set.
  logic::pending_view_changes_t hidden(memory_);
  sight::set_object_view(hidden, *enemy, false, false);
  sight::set_object_view(hidden, *fixture, false, false);
  EXPECT_EQ(system_->hidden_enemies, std::pmr::set<std::int32_t>{enemy->serial});
  EXPECT_EQ(system_->noticed_enemies, std::pmr::set<std::int32_t>{boss->serial});

  logic::pending_view_changes_t again(memory_);
  // Being in the hidden set marks the enemy as seen before: showing it takes it out of that set
  // without putting it back among the noticed.
  sight::set_object_view(again, *enemy, true, true);
  ASSERT_EQ(again.discards.size(), 1u) << "only its hide holder: seen before, so no exclamation";
  EXPECT_NE(again.discards.front(), guard);
  EXPECT_TRUE(system_->hidden_enemies.empty());
  EXPECT_EQ(system_->noticed_enemies, std::pmr::set<std::int32_t>{boss->serial});

  first.discards.clear();
  hidden.discards.clear();
  again.discards.clear();
  // The local pointer is an owner too, so the guard could not expire while it is held, even with
  // the discards cleared.
  guard.reset();
  EXPECT_TRUE(system_->exclamation.expired()) << "played orders let the guard go";
  logic::pending_view_changes_t later(memory_);
  sight::set_object_view(later, *Enemy({3, 3}), true, true);
  ASSERT_EQ(later.discards.size(), 1u);
  EXPECT_EQ(later.discards.front(), system_->exclamation.lock()) << "a new guard for the next notice";
}

TEST_F(ObjectViewTest, AnEnemyThatHidesItselfIsShownWithoutANotice) {
  Exclamation(true);
  auto hiding = Enemy({2, 1});
  hiding->aware_enabled = true;
  hiding->get_ai()->engaged = true;
  auto unhidden = Enemy({2, 2});
  // Without engaged this enemy could hide but is not doing so, which sets it apart from the one
  // above.
  unhidden->aware_enabled = true;
  auto companion = rules_test::AddValet(*system_, kHidingRace, {3, 1});
  // Each hide gets its own pending changes, dropped at the end of the pass; the hidden set checked
  // below belongs to the system and remains.
  for (auto* unit : std::initializer_list<unit::unit_t*>{hiding.get(), companion.get()}) {
    logic::pending_view_changes_t state(memory_);
    sight::set_object_view(state, *unit, false, false);
  }
  EXPECT_EQ(system_->hidden_enemies, std::pmr::set<std::int32_t>{hiding->serial}) << "a companion is no enemy";
  logic::pending_view_changes_t state(memory_);
  sight::set_object_view(state, *hiding, true, true);
  sight::set_object_view(state, *unhidden, true, true);
  EXPECT_TRUE(system_->hidden_enemies.empty());
  EXPECT_EQ(system_->noticed_enemies, std::pmr::set<std::int32_t>{unhidden->serial})
      << "passive 91 without hiding now is noticed";
}

TEST_F(ObjectViewTest, TheInstalledViewMakesTheCorridorRefreshHideAndShow) {
  // This replaces the shared visibility applier, which TearDown puts back.
  sight::install_object_view();
  auto near = Enemy({2, 1});
  auto far = Enemy({7, 1});
  logic::pending_view_changes_t state(memory_);
  // The refresh judges objects one by one at sight 1, so the enemy at {7, 1} is hidden even though
  // the player stands in a room, where reveal_room would hide nothing.
  logic::refresh_floor_visibility(state, *system_, *player_, 1);
  EXPECT_EQ(Hidden(state), std::vector<std::int32_t>{far->serial});
  EXPECT_EQ(state.markers, std::pmr::set<std::int32_t>{near->serial});
}

// Every turn an enemy in the player's room is noticed again once its exclamation has played,
// listed among the markers, and the guard of its notice let go by the view. Once warm, a turn's
// reveal takes the room the last turn's orders gave back.
TEST_F(ObjectViewTest, AWarmRevealOfAnEnemyNoticedAgainAllocatesNothing) {
  Exclamation(true);
  auto enemy = Enemy({2, 1});
  // One turn from reveal to flushed orders. The action and the pending changes are locals, so
  // their hold on the guard ends when the lambda returns. Kinds are collected only on request,
  // because growing a vector of strings would allocate during the counted turn.
  const auto turn = [&](std::vector<std::string>* kinds) {
    logic::pending_view_changes_t state(memory_);
    std::unique_ptr<std::set<std::int32_t>> seen;
    sight::reveal_room(state, *system_, *player_, 2, seen, 0);
    // Checks size and membership instead of comparing with a set built here, since building one
    // would allocate.
    EXPECT_TRUE(system_->noticed_enemies.size() == 1 && system_->noticed_enemies.contains(enemy->serial));
    act::action_t action;
    logic::flush_pending_view_changes(action, state, 1, 0, false);
    if (kinds != nullptr)
      for (const auto& suborder : action.log_suborders) kinds->push_back(suborder->kind());
    // As the controller does once the played orders let the exclamation's guard go.
    system_->noticed_enemies.clear();
  };
  // Two uncounted turns come first, so that the storage a turn needs has been acquired before
  // counting starts.
  turn(nullptr);
  turn(nullptr);
  {
    // The count is read inside this block, before the last turn collects its kinds, which does
    // allocate.
    const test_support::AllocationCount count;
    turn(nullptr);
    EXPECT_EQ(count.count(), 0);
  }
  std::vector<std::string> kinds;
  turn(&kinds);
  EXPECT_EQ(kinds, (std::vector<std::string>{"discard_objects_4", "marker_so"}))
      << "the notice's guard and the markers still go to the view";
  // The last turn's action is gone by now, and with it the last owner of the guard.
  EXPECT_TRUE(system_->exclamation.expired());
}

}  // namespace
