// The companion turn on drawn floors: the phase-3 warp rule, stepping off the player's cell
// with its preferences, and trail following, which a blind companion never does.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/system.h"
#include "battle_records/game_mode_state.h"
#include "battle/npc/valet_context.h"
#include "battle/npc/skill_pick_loop.h"
#include "battle/npc/valet_turn.h"
#include "battle_records/range_table.h"
#include "battle/turn/turn_services.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/party/player_status_record.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle_records/range_writer.h"

namespace valet_turn_test {

using namespace velkor::battle;

// SetUp writes one unit record for each of these six ids. kSecond doubles as the race of the
// enemies the tests place, so an enemy and a companion can share one record.
constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kFirst = 0x21000031;
constexpr std::int32_t kSecond = 0x21000032;
constexpr std::int32_t kBlind = 0x21000033;
constexpr std::int32_t kFighter = 0x21000034;
constexpr std::int32_t kAnchored = 0x21000035;
constexpr std::int32_t kAttack = 0x10000701;
// The attack refers to this range entry by id. Only the test of the previous turn's action
// installs cells for it, and TearDown drops the table again.
constexpr std::int32_t kFront = 0x22000300;

// Gives each test a running battle with freshly written tables on an empty floor. A test places
// units with Player and Valet, then runs a whole turn through Turn or calls one npc function
// directly, and reads the outcome from the result, the orders and the unit's cell. The reserves
// memory, the companion records and the range table outlive a single test, so TearDown must undo
// whatever was changed in them.
class ValetTurnTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace),
                                              battle_test::UnitInfo(kFirst), battle_test::UnitInfo(kSecond),
                                              battle_test::UnitInfo(kBlind),
                                              battle_test::UnitInfo(kFighter),
                                              battle_test::UnitInfo(kAnchored)});
    // These two passives are the only table data that set kBlind and kAnchored apart from kFirst,
    // so a different outcome under equal placement comes from them.
    Write<velkor::info::passiveinf_t>(
        "btPassive", {game_tables::Passive(kBlind, 29), game_tables::Passive(kAnchored, 52)});
    // Only the fighter has a skill: its standard attack, one cell ahead, never rolled for.
    auto attack = game_tables::Zeroed<velkor::info::skillinf_t>();
    attack.id = kAttack;
    attack.flags_84 = 0x20 | 0x80;
    attack.effect_kind = 2;
    attack.attack_id = kFront;
    attack.area_id = static_cast<std::int32_t>(0x220000f1);
    // Every ordered comparison with NaN is false, so a roll measured against one of these factors
    // could not succeed by chance.
    for (float& factor : attack.factors) factor = std::numeric_limits<float>::quiet_NaN();
    Write<velkor::info::skillinf_t>("btSkill", {attack});
    auto mastery = game_tables::Zeroed<velkor::info::masterinf_t>();
    mastery.id = kFighter;
    mastery.entries[0] = {kAttack, 0, 100, 0.0f};
    Write<velkor::info::masterinf_t>("btMaster", {mastery});
    // Swapping with a fresh object does two jobs at once: the test starts from default values, and
    // the previous ones wait here for TearDown. Only these four members are preserved; a test that
    // changes another one has to restore it itself.
    saved_reserves_ = std::make_unique<velkor::data::reserves_t>();
    std::swap(saved_reserves_->flag, velkor::data::reserves().flag);
    std::swap(saved_reserves_->fourth_value, velkor::data::reserves().fourth_value);
    std::swap(saved_reserves_->fifth_value, velkor::data::reserves().fifth_value);
    std::swap(saved_reserves_->pair_map, velkor::data::reserves().pair_map);
    StartBattle();
    // All cells carry the same mark, so differences between cases come from the units and their
    // settings and not from the terrain.
    LoadFloor({"111111111", "111111111", "111111111", "111111111", "111111111", "111111111", "111111111"});
  }
  void TearDown() override {
    velkor::data::reserves_t& memory = velkor::data::reserves();
    memory.flag = saved_reserves_->flag;
    memory.fourth_value = saved_reserves_->fourth_value;
    memory.fifth_value = saved_reserves_->fifth_value;
    memory.pair_map = std::move(saved_reserves_->pair_map);
    auto& valets = velkor::data::player_status().get_for_write().valets;
    // Erases the records of all five companion ids, whichever the test used, so that no stored HP
    // reaches the next test.
    for (std::int32_t race : {kFirst, kSecond, kBlind, kFighter, kAnchored}) valets.erase(race);
    // The units go first, while the range table and the base fixture's state still exist.
    if (current_system() != nullptr) current_system()->units.clear();
    logic::drop_range_table();
    rules_test::RulesTest::TearDown();
  }
  std::shared_ptr<unit::player_unit_t> Player(grid_point_t cell, std::int32_t facing) {
    auto player = AddPlayer(kPlayerRace, cell, 50.0);
    // The area is one cell with its far corner one past the near one: cell {5, 3} gives {5, 3, 6,
    // 4}.
    player->area = {cell.x, cell.z, cell.x + 1, cell.z + 1};
    player->dir = facing;
    return player;
  }
  // The companion of a race in party order `order`, alive, its movement stream at a seed.
  std::shared_ptr<unit::valet_unit_t> Valet(std::int32_t race, std::uint32_t order, grid_point_t cell,
                                            std::int32_t facing = 4, std::uint64_t seed = 1) {
    system_t& system = *current_system();
    auto valet = rules_test::AddValet(system, race, cell);
    valet->valet_id = race;
    valet->dir = facing;
    // The key has to be entered both ways, from order to unit and from serial to order. The tests
    // give the leading companion order 0 and a follower order 1.
    valet->order_key = {order, false};
    system.valet_order[valet->order_key] = valet;
    system.valet_key_by_serial[valet->serial] = valet->order_key;
    valet->store_valet_hp(40.0);
    valet->get_ai()->move_rng = logic::generator_t(seed);
    return valet;
  }
  // Runs one companion turn and returns its result. In these tests -1 goes with a companion that
  // moved or acted, 0 with one that did nothing, and 1 is what the replaced skill executor
  // returned. The action starts empty and is dropped afterwards; only the orders reach the caller.
  std::int32_t Turn(unit::valet_unit_t& valet, std::int32_t phase, bool first_pass, bool valet_flag,
                    act::orders_t& orders) {
    std::shared_ptr<act::action_t> action;
    const turn::npc_call_t call{orders, action, valet, 0, current_system()->get_player().get(), phase,
                                first_pass, true, valet_flag};
    return npc::run_valet_turn(call);
  }
  static grid_point_t At(const unit::unit_t& unit) { return {unit.area.x0, unit.area.z0}; }

  std::unique_ptr<velkor::data::reserves_t> saved_reserves_;
};

// The first case is the one that acts. Each later case changes exactly one input of it, so a 0
// there is owed to that input alone.
TEST_F(ValetTurnTest, InPhaseThreeOnlyANewMemoryOfACompanionLeaderIsAnswered) {
  struct Case {
    const char* what;
    bool first_pass;
    bool valet_flag;
    bool stamp_current;
    bool leader_remembered;
    bool leader_alive;
    std::int32_t expected;
  };
  const std::vector<Case> cases = {
      {"a new memory of the leader: the companion acts", true, false, false, true, true, -1},
      {"the turn step's companion flag", true, true, false, true, true, 0},
      {"an extra pass", false, false, false, true, true, 0},
      {"already answered", true, false, true, true, true, 0},
      {"nothing remembered for the leader", true, false, false, false, true, 0},
      {"a dead leader leaves the player, who is no companion", true, false, false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without emptying both containers, the units of the previous case would still stand on the
    // floor and hold their places in the party order.
    current_system()->units.clear();
    current_system()->valet_order.clear();
    auto player = Player({5, 3}, 1);
    auto leader = Valet(kFirst, 0, {2, 3});
    auto follower = Valet(kSecond, 1, {5, 3});
    if (!c.leader_alive) leader->store_valet_hp(0.0);
    velkor::data::reserves_t& memory = velkor::data::reserves();
    memory.fifth_value = 7;
    memory.pair_map.clear();
    // The memory is kept under the leader's race id. Without the entry, a newer counter alone does
    // not make the follower act.
    if (c.leader_remembered) memory.pair_map[kFirst] = {20, 2};
    // A stamp equal to fifth_value, 7 here, means the memory was already answered; 0 differs from
    // it and leaves the memory new.
    follower->get_ai()->reaction_stamp_alt = c.stamp_current ? 7 : 0;
    act::orders_t orders;
    EXPECT_EQ(Turn(*follower, 3, c.first_pass, c.valet_flag, orders), c.expected);
    if (c.expected == 0) {
      EXPECT_TRUE(orders.empty());
      EXPECT_EQ(At(*follower), (grid_point_t{5, 3}));
    }
  }
}

// With the player on {5, 3} and the leader on {3, 3}, the cells touching both are {4, 2}, {4, 3}
// and {4, 4}. Odd facings are diagonal and must lead to z 2 or 4; even facings are straight and
// must lead to {4, 3}.
TEST_F(ValetTurnTest, OffThePlayersCellNextToTheLeaderDiagonalsFirstUnlessThePlayerFacesStraight) {
  struct Case {
    std::int32_t player_facing;
    bool diagonal;
  };
  for (const Case& c : {Case{1, true}, Case{3, true}, Case{2, false}, Case{0, false}}) {
    // Several seeds show that the preference holds whatever the movement stream draws.
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(::testing::Message() << "facing " << c.player_facing << " seed " << seed);
      current_system()->units.clear();
      current_system()->valet_order.clear();
      Player({5, 3}, c.player_facing);
      Valet(kFirst, 0, {3, 3});
      auto stacked = Valet(kSecond, 1, {5, 3}, 4, seed);
      act::orders_t orders;
      EXPECT_EQ(Turn(*stacked, 2, true, true, orders), -1);
      const grid_point_t to = At(*stacked);
      EXPECT_EQ(to.x, 4) << "next to both the player and the leader";
      EXPECT_EQ(to.z != 3, c.diagonal) << to.z;
    }
  }
}

TEST_F(ValetTurnTest, ASightedCompanionFollowsTheTrailAndABlindOneNeverDoes) {
  for (const bool blind : {false, true}) {
    SCOPED_TRACE(blind ? "blind" : "sighted");
    current_system()->units.clear();
    current_system()->valet_order.clear();
    auto player = Player({1, 3}, 2);
    logic::pc_t& trail = *player->get_pc();
    trail.history.clear();
    // The trail cell lies east of the companion while the player stands to the west, so a step to
    // {6, 3} can only come from following the trail.
    logic::push_history(trail.history, static_cast<logic::cell_t>(to_grid_no({6, 3})), 8);
    auto valet = Valet(blind ? kBlind : kFirst, 0, {5, 3}, 6);
    // see_all is true for the blind companion, despite its name. Checking it first proves that the
    // passive took effect before the walk is judged.
    ASSERT_EQ(valet->get_vision().see_all, blind);
    act::orders_t orders;
    EXPECT_EQ(Turn(*valet, 2, true, true, orders), -1);
    EXPECT_EQ(At(*valet), blind ? (grid_point_t{4, 3}) : (grid_point_t{6, 3}))
        << "the trail lies east; the blind companion walks the way it faces";
  }
}

// Squared distances to the living enemy on {7, 3} are 16 from the west cell, 9 from staying and 4
// from the east cell. Were the dead enemy on {2, 3} counted, the west cell would drop to 1 and
// lose.
TEST_F(ValetTurnTest, TheEntryFarthestFromEveryEnemyWinsAndStayingMovesNothing) {
  Player({1, 1}, 2);
  auto valet = Valet(kFirst, 0, {4, 3});
  rules_test::AddEnemy(*current_system(), kSecond, {7, 3})->set_hp(40.0, false, 50.0);
  rules_test::AddEnemy(*current_system(), kSecond, {2, 3})->set_hp(0.0, false, 50.0);
  act::orders_t orders;
  std::shared_ptr<act::action_t> action;
  npc::valet_context_t context(orders, action, *valet, *valet->get_ai(), current_system()->get_player().get(),
                               *current_system());
  std::vector<npc::valet_entry_t> none;
  EXPECT_FALSE(npc::pick_farthest_from_enemies(context, none));
  struct Case {
    const char* what;
    std::vector<std::int32_t> directions;
    bool stepped;
    grid_point_t at;
  };
  const std::vector<Case> cases = {
      {"west is farthest from the living enemy; the dead one counts for nothing", {-1, 6, 2}, true, {3, 3}},
      {"staying is farthest", {-1, 2}, false, {4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One context serves all cases, so the step and the order left by the previous case must be
    // undone here.
    valet->area = {4, 3, 5, 3 + 1};
    orders.clear();
    std::vector<npc::valet_entry_t> entries;
    for (std::int32_t d : c.directions) {
      // Direction -1 stands for staying. It is handled apart because the cast to unsigned would
      // turn it into a huge direction number.
      const grid_point_t step = d == -1 ? grid_point_t{0, 0} : dir_step(static_cast<std::uint32_t>(d));
      const grid_point_t cell{4 + step.x, 3 + step.z};
      entries.push_back({d, npc::valet_entry_t{}.min_distance_sq, float(cell.x), float(cell.z)});
    }
    EXPECT_EQ(npc::pick_farthest_from_enemies(context, entries), c.stepped);
    EXPECT_EQ(At(*valet), c.at);
    EXPECT_EQ(orders.size(), c.stepped ? 1u : 0u);
  }
}

TEST_F(ValetTurnTest, MakingWayStepsTowardsWhereTheOtherUnitCameFromOnlyAfterItMoved) {
  auto player = Player({4, 3}, 2);
  auto valet = Valet(kFirst, 0, {4, 3});
  logic::pc_t& moved = *player->get_pc();
  moved.history.clear();
  // Pushed oldest first: the player came from {3, 2} and now stands on the shared cell {4, 3}.
  logic::push_history(moved.history, static_cast<logic::cell_t>(to_grid_no({3, 2})), 8);
  logic::push_history(moved.history, static_cast<logic::cell_t>(to_grid_no({4, 3})), 8);
  act::orders_t orders;
  std::shared_ptr<act::action_t> action;
  npc::valet_context_t context(orders, action, *valet, *valet->get_ai(), player.get(), *current_system());
  context.steplevel = 2;
  // The refused call has to come first, since the granted one takes the companion off the shared
  // cell.
  moved.moved = false;
  EXPECT_EQ(npc::make_way(context, *player, true), 0) << "no step logged this turn";
  moved.moved = true;
  EXPECT_EQ(npc::make_way(context, *player, true), -1);
  EXPECT_EQ(At(*valet), (grid_point_t{3, 2})) << "the cell before the shared one";
}

TEST_F(ValetTurnTest, TheStandardAttackReachCountsOnlyInGameModeKindThree) {
  Player({1, 1}, 2);
  auto valet = Valet(kFirst, 0, {4, 3});
  // The mode is global state, so it is copied before the change and put back at the end. A failed
  // EXPECT does not leave the test, so the restore is still reached.
  const game_mode_state_t saved = game_mode_state();
  game_mode_state().mode = normal;
  EXPECT_FALSE(npc::enemy_in_attack_reach(*valet, valet->get_vision()));
  game_mode_state() = saved;
}

TEST_F(ValetTurnTest, AnActionOfThePreviousTurnIsAnsweredInPhaseTwoTowardsItsDirection) {
  battle_test::RangeWriter().entry(kFront, 1, 0, {{0, -1}, {1, -1}}).install();
  const npc::skill_executor_t saved = npc::npc_skill_executor();
  std::vector<std::int32_t> directions;
  // The replacement captures a local vector by reference, so the saved executor must be back in
  // place before the test returns.
  npc::npc_skill_executor() = [&directions](npc::skill_execution_t& call) {
    // Records the facing at the moment of the call. The companion starts facing 0, so a recorded 3
    // shows that it was turned to targeted_dir before the skill ran.
    directions.push_back(call.unit.dir);
    return 1;
  };
  struct Case {
    const char* what;
    std::uint32_t reached_turn_back;
    std::int32_t phase;
    std::int32_t expected;
  };
  const std::vector<Case> cases = {
      {"reached in the previous turn: answered towards the recorded direction", 1, 2, 1},
      {"reached in this turn: nothing to answer yet", 0, 2, 0},
      {"reached two turns ago", 2, 2, 0},
      {"outside phase 2", 1, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    current_system()->units.clear();
    current_system()->valet_order.clear();
    directions.clear();
    Player({1, 3}, 2);
    auto valet = Valet(kFighter, 0, {2, 3}, 0);
    // Within the attack's reach, yet out of every direction's hit.
    rules_test::AddEnemy(*current_system(), kSecond, {4, 3})->set_hp(40.0, false, 50.0);
    velkor::data::reserves().fourth_value = 5;
    velkor::data::reserves().fifth_value = 6;
    logic::ai_t& ai = *valet->get_ai();
    // Both stamps start at 0, so the 5 and 6 expected after a use can only be copies of
    // fourth_value and fifth_value.
    ai.reaction_stamp = ai.reaction_stamp_alt = 0;
    ai.targeted_dir = 3;
    ai.targeted_turn = current_system()->turn.turn_count - c.reached_turn_back;
    act::orders_t orders;
    EXPECT_EQ(Turn(*valet, c.phase, true, true, orders), c.expected);
    EXPECT_EQ(directions, c.expected != 0 ? std::vector<std::int32_t>{3} : std::vector<std::int32_t>{});
    EXPECT_EQ(ai.reaction_stamp, c.expected != 0 ? 5 : 0) << "a use takes the memory's counters";
    EXPECT_EQ(ai.reaction_stamp_alt, c.expected != 0 ? 6 : 0);
  }
  npc::npc_skill_executor() = saved;
}

TEST_F(ValetTurnTest, AFarCompanionClosesOnTheLeaderInPhaseTwoAndABlindOneWalksTheWayItFaces) {
  struct Case {
    const char* what;
    std::int32_t race;
    std::int32_t facing;
    std::int32_t phase;
    std::int32_t result;
    grid_point_t at;
  };
  const std::vector<Case> cases = {
      {"sighted: one step towards the player", kFirst, 2, 2, -1, {5, 3}},
      {"sighted, before phase 2: no final movement", kFirst, 2, 1, 0, {6, 3}},
      {"blind: straight ahead, away from the player", kBlind, 2, 2, -1, {7, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    current_system()->units.clear();
    current_system()->valet_order.clear();
    auto player = Player({1, 3}, 2);
    // With no trail left, the sighted companion can only head for the player itself. It faces east
    // like the blind one, so its step west is not owed to its facing.
    player->get_pc()->history.clear();
    auto valet = Valet(c.race, 0, {6, 3}, c.facing);
    act::orders_t orders;
    EXPECT_EQ(Turn(*valet, c.phase, true, true, orders), c.result);
    EXPECT_EQ(At(*valet), c.at);
  }
}

// From {5, 3}, the squared distance to the enemy on {7, 3} is 4 when staying, 5 on {5, 2} or {5,
// 4}, and 10 on {4, 2} or {4, 4}. The last two tie, so either z is accepted.
TEST_F(ValetTurnTest, AnAnchoredCompanionNextToTheLeaderMovesAlongItAwayFromTheEnemy) {
  struct Case {
    const char* what;
    std::int32_t race;
    bool moves;
  };
  for (const Case& c :
       {Case{"anchored (passive 52)", kAnchored, true}, Case{"free, nothing stacked", kFirst, false}}) {
    SCOPED_TRACE(c.what);
    current_system()->units.clear();
    current_system()->valet_order.clear();
    Player({4, 3}, 2);
    auto valet = Valet(c.race, 0, {5, 3}, 6);
    rules_test::AddEnemy(*current_system(), kSecond, {7, 3})->set_hp(40.0, false, 50.0);
    act::orders_t orders;
    EXPECT_EQ(Turn(*valet, 2, true, true, orders), c.moves ? -1 : 0);
    const grid_point_t to = At(*valet);
    if (c.moves) {
      // Of the cells beside the player, the two on its far side lie farthest from the enemy.
      EXPECT_EQ(to.x, 4);
      EXPECT_NE(to.z, 3);
    } else {
      EXPECT_EQ(to, (grid_point_t{5, 3}));
    }
  }
}

}  // namespace valet_turn_test
