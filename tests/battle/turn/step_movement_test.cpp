// One step of a unit: the passives that turn, lose or sidestep it on their streams, the enemy
// that keeps off threatened cells, and the move order's stop flag, pace and follow serial.
#include "battle/turn/step_movement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle_records/battle_links.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/main/main.h"
#include "battle/unit/controllers.h"
#include "scene/node/pre_shared.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle_records/range_writer.h"
#include "vlib/random/random_draws.h"
#include "vlib/random/xorshift.h"

namespace step_movement_test {

using namespace velkor::battle;
using velkor::data::rule_stream_t;
using velkor::info::passiveinf_t;
using velkor::info::skillinf_t;

// Takes single steps on small text floors and checks the move order, the unit's cell and facing,
// and how far the random streams advanced. Floor comes first in a test, since it starts the
// battle, loads the rows and seeds the streams; units, passives, chosen stream words and a dash
// follow. Where chance decides, the test draws from a copy of the generator in the order the step
// does, so the expected direction is computed for each seed instead of being listed.
constexpr std::int32_t kAttack = 0x10000700;
constexpr std::int32_t kRange = 0x22000700;

struct stream_replica_t {
  xorshift32_t generator;
  // A chance of 1 or more, or of 0 or less, is settled without a draw, so the replica's state must
  // not move in those cases either.
  bool chance(double p) { return p >= 1.0 ? true : p <= 0.0 ? false : p > generator.canonical_real(); }
  struct source31_t {
    // Held by reference, so that draws made through this adapter advance the replica's own
    // generator.
    xorshift32_t& g;
    std::uint32_t next() { return g.next31(); }
  };
  std::int32_t below8() {
    source31_t source{generator};
    return velkor::draw_uniform_int_from(source, 0, 7, 0x7fffffffu);
  }
};

class StepMovementTest : public rules_test::RulesTest {
 protected:
  // The system is still used here, so the dash, the controller and the node are released before
  // the base class tears down. The links and the range table are global and would otherwise reach
  // later tests.
  void TearDown() override {
    if (node_) node_->dash.reset();
    if (system_ != nullptr) system_->controller.reset();
    node_.reset();
    install_battle_links(saved_links_);
    logic::drop_range_table();
    rules_test::RulesTest::TearDown();
  }
  system_t& Floor(const std::vector<std::string>& rows, const std::vector<skillinf_t>& skills = {}) {
    Write<skillinf_t>("btSkill", skills);
    // After the first call a battle is already running, so it is ended before the next starts;
    // this is what lets tests call Floor once per row or seed.
    if (system_ != nullptr) EndBattle();
    system_ = &StartBattle();
    LoadFloor(rows);
    // Every stream gets a fixed seed here, so a test that wants its own stream words has to set
    // them after this call.
    SeedStreams(0x5eed0000u);
    return *system_;
  }
  // The type bits give the role in these tests: 0x0001 is the lead unit, 0x0002 a follower on its
  // side and 0x0100 an enemy.
  std::shared_ptr<battle_test::TestUnit> Unit(grid_point_t cell, std::int32_t type, std::int32_t dir = 0) {
    auto unit = Place(cell, type);
    unit->dir = dir;
    return unit;
  }
  void Give(battle_test::TestUnit& unit, std::int32_t kind, std::int32_t value_id = 0) {
    passiveinf_t& record = passives_.emplace_back(game_tables::Passive(0x21000777, kind, value_id));
    unit.table->append(velkor::data::passive_kind(kind),
                       {velkor::data::passive_t{0x21000777, 0, &record}, 1u});
  }
  // The battle controller with a running dash.
  void Dash() {
    node_ = velkor::pre_shared::make<main_t>(system_, system_->turn.words);
    system_->controller = node_;
    node_->dash = std::make_unique<dash_t>();
  }
  static void SetWord(rule_stream_t stream, std::uint32_t word) {
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), stream) = word;
  }
  // Both movement streams set to the words; the replicas follow what the step draws from them.
  static std::pair<stream_replica_t, stream_replica_t> SeedMoveStreams(std::uint32_t first,
                                                                       std::uint32_t second) {
    SetWord(rule_stream_t::first_move, first);
    SetWord(rule_stream_t::second_move, second);
    return {stream_replica_t{xorshift32_t(first)}, stream_replica_t{xorshift32_t(second)}};
  }
  static act::move_t* Only(const act::orders_t& orders) {
    if (orders.size() != 1) return nullptr;
    return dynamic_cast<act::move_t*>(orders[0].get());
  }

  system_t* system_ = nullptr;
  std::shared_ptr<main_t> node_;
  battle_links_t saved_links_ = battle_links();
  // A deque keeps its elements in place as it grows, which the pointers stored in the passive
  // tables depend on.
  std::deque<passiveinf_t> passives_;
};

// The offsets one and two cells away in each of the eight directions, sorted by z, then x.
std::vector<std::int32_t> TwoCellsEveryWay() {
  std::vector<std::pair<std::int32_t, std::int32_t>> cells;  // z, x
  // The last loop's condition leaves out the centre, so eight directions times two distances give
  // 16 cells. They are held as (z, x) so that a plain sort orders them by z first, and written out
  // as x, z: the list starts -2, -2, 0, -2, 2, -2.
  for (std::int32_t dx = -1; dx <= 1; ++dx)
    for (std::int32_t dz = -1; dz <= 1; ++dz)
      for (std::int32_t k = 1; k <= 2 && (dx != 0 || dz != 0); ++k) cells.push_back({dz * k, dx * k});
  std::sort(cells.begin(), cells.end());
  std::vector<std::int32_t> offsets;
  for (const auto& [z, x] : cells) {
    offsets.push_back(x);
    offsets.push_back(z);
  }
  return offsets;
}

// Around (2, 2) the cell of direction 7 is no floor.
const std::vector<std::string> kRoom = {"11111", "1#111", "11111", "11111", "11111"};

TEST_F(StepMovementTest, Passive26TurnsOrLosesTheStepOnTheMovementStreams) {
  std::set<std::string> outcomes;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    // Value 32 is the chance that the passive acts at all, and value 33 the chance that it then
    // loses the step instead of turning it.
    WriteConfig({{32, 0.5}, {33, 0.5}});
    Floor(kRoom);
    auto unit = Unit({2, 2}, 0x0100, 3);
    Give(*unit, 26);
    // An odd multiplier cannot turn these small seeds into 0, a state an xorshift generator never
    // leaves.
    auto [a, b] = SeedMoveStreams(seed * 0x9e3779b9u, seed * 0x85ebca6bu + 7);
    std::int32_t expected = 0;
    bool lost = false;
    // The first stream decides whether the passive acts. The second is drawn from only after that:
    // once for losing the step and, if it is kept, once for the direction where the search starts.
    if (a.chance(0.5)) {
      if (b.chance(0.5)) {
        lost = true;
      } else {
        const std::int32_t start = b.below8();
        for (std::int32_t i = 0; i < 8; ++i) {
          const std::int32_t c = (start + i) % 8;
          // The search skips the unit's facing, 3, and the blocked cell in direction 7. A start of
          // 3 therefore gives 4, and a start of 7 wraps round to 0.
          if (c != 3 && c != 7) {
            expected = c;
            break;
          }
        }
      }
    }
    act::orders_t orders;
    // The call returns true even when the step is lost and no order was added.
    EXPECT_TRUE(logic::move_unit_step(orders, *unit, 0, 0, 0, false));
    if (lost) {
      outcomes.insert("lost");
      EXPECT_TRUE(orders.empty()) << seed;
      EXPECT_EQ(unit->area, (grid_rect_t{2, 2, 3, 3})) << seed;
      EXPECT_EQ(unit->dir, 3) << seed;
    } else {
      // A search that ends at 0 also counts as kept, because 0 is the requested direction.
      outcomes.insert(expected == 0 ? "kept" : "turned");
      act::move_t* move = Only(orders);
      ASSERT_NE(move, nullptr) << seed;
      EXPECT_EQ(move->dir, expected) << seed;
      EXPECT_EQ(unit->dir, expected) << seed;
    }
    // Comparing the end states catches an extra or missing draw even when the direction happens to
    // match.
    EXPECT_EQ(StreamWord(rule_stream_t::first_move), a.generator.state()) << seed;
    EXPECT_EQ(StreamWord(rule_stream_t::second_move), b.generator.state()) << seed;
  }
  EXPECT_EQ(outcomes.size(), 3u) << "the seeds reach every outcome";
}

TEST_F(StepMovementTest, Passive26WithoutAPassableOtherDirectionKeepsTheRequestedOne) {
  // The passive is certain to act and cannot lose the step, so the search for another direction
  // surely runs; it finds none and the request stands.
  WriteConfig({{32, 1.0}, {33, 0.0}});
  Floor({"#.#", "#1#", "###"});
  auto unit = Unit({1, 1}, 0x0100, 0);
  Give(*unit, 26);
  act::orders_t orders;
  logic::move_unit_step(orders, *unit, 0, 0, 0, false);
  ASSERT_NE(Only(orders), nullptr);
  EXPECT_EQ(Only(orders)->dir, 0) << "only the facing direction is passable";
  EXPECT_EQ(unit->area, (grid_rect_t{1, 0, 2, 1}));
}

TEST_F(StepMovementTest, Passive26IsSkippedWhenForcedAndForTheLeadUnitDuringADash) {
  // With both chances at 1 the passive would lose each step it touched, so the presence of an
  // order shows that it was skipped.
  WriteConfig({{32, 1.0}, {33, 1.0}});
  for (const bool dash : {false, true}) {
    Floor(kRoom);
    auto unit = Unit({2, 2}, dash ? 0x0001 : 0x0100, 0);
    Give(*unit, 26);
    if (dash) Dash();
    const std::uint32_t before = StreamWord(rule_stream_t::second_move);
    act::orders_t orders;
    // The last argument forces the step. The first pass forces an enemy's step; the second leaves
    // it unforced and relies on the lead unit's running dash.
    logic::move_unit_step(orders, *unit, 0, 0, 2, !dash);
    ASSERT_NE(Only(orders), nullptr) << dash;
    EXPECT_EQ(Only(orders)->dir, 2) << dash;
    EXPECT_EQ(StreamWord(rule_stream_t::second_move), before) << dash;
  }
}

TEST_F(StepMovementTest, Passive43SidestepsBesideTheRequestedDirection) {
  struct case_t {
    std::int32_t mode;
    bool first_roll_drawn;
  } cases[] = {{0, true}, {1, false}};
  for (const case_t& c : cases) {
    std::set<std::int32_t> seen;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
      Floor(kRoom);
      auto unit = Unit({2, 2}, 0x0100, 0);
      Give(*unit, 43);
      const std::uint32_t first = seed * 0x27d4eb2du;
      auto [a, b] = SeedMoveStreams(first, seed * 0x165667b1u + 3);
      std::int32_t expected = 1;  // requested: 1; beside it 2 and 0
      // In mode 0 a roll on the first stream decides whether to sidestep; mode 1 always does and
      // leaves that stream alone. A roll on the second stream then picks 0 or 2, the neighbours of
      // the requested 1.
      if (c.mode == 1 || a.chance(0.5)) expected = b.chance(0.5) ? 0 : 2;
      act::orders_t orders;
      logic::move_unit_step(orders, *unit, c.mode, 0, 1, false);
      ASSERT_NE(Only(orders), nullptr);
      EXPECT_EQ(Only(orders)->dir, expected) << c.mode << " " << seed;
      EXPECT_EQ(StreamWord(rule_stream_t::first_move) != first, c.first_roll_drawn) << c.mode;
      seen.insert(expected);
    }
    // Mode 1 never keeps direction 1, so it can show two directions where mode 0 shows three.
    EXPECT_EQ(seen.size(), c.mode == 1 ? 2u : 3u) << c.mode;
  }

  // Mode 2: no sidestep and no draw.
  Floor(kRoom);
  auto unit = Unit({2, 2}, 0x0100, 0);
  Give(*unit, 43);
  const std::uint32_t first = StreamWord(rule_stream_t::first_move);
  act::orders_t orders;
  logic::move_unit_step(orders, *unit, 2, 0, 1, false);
  EXPECT_EQ(Only(orders)->dir, 1);
  EXPECT_EQ(StreamWord(rule_stream_t::first_move), first);
}

// The follower at (2, 5) asks for direction 0, so the sidesteps lead to (1, 4) by 7 and (3, 4) by
// 1. With the player at (3, 3), (3, 4) is adjacent and (1, 4) is two columns away, which leaves
// direction 1 for every seed.
TEST_F(StepMovementTest, Passive43OfAFollowerOnlySidestepsNextToThePlayer) {
  struct case_t {
    grid_point_t player;
    std::set<std::int32_t> allowed;
  } cases[] = {
      {{3, 3}, {1}},  // only (3, 4) touches the player
      {{1, 3}, {7}},  // only (1, 4)
      {{2, 1}, {0}},  // neither: the requested step
  };
  for (const case_t& c : cases) {
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
      Floor({"11111", "11111", "11111", "11111", "11111", "11111"});
      AddPlayer(0x21000100, c.player, 30.0)->area = {c.player.x, c.player.z, c.player.x + 1, c.player.z + 1};
      auto follower = Unit({2, 5}, 0x0002, 0);
      Give(*follower, 43);
      SetWord(rule_stream_t::second_move, seed * 0x9e3779b9u);
      act::orders_t orders;
      // Mode 1 skips the first roll, so setting the second stream is enough to vary the choice.
      logic::move_unit_step(orders, *follower, 1, 0, 0, false);
      ASSERT_NE(Only(orders), nullptr);
      EXPECT_EQ(c.allowed.count(Only(orders)->dir), 1u) << c.player.x << "," << c.player.z << " " << seed;
    }
  }
}

// The guard at (3, 1) reaches two cells in straight and diagonal lines, which covers (3, 3), the
// cell the enemy at (3, 4) asks for. The cells beside it, (4, 3) and (2, 3), lie off those lines,
// so directions 1 and 7 are both free and the enemy's own generator chooses between them.
TEST_F(StepMovementTest, Passive166KeepsAnEnemyOffThreatenedCellsOfItsRoom) {
  skillinf_t attack = rules_test::Effect(kAttack, 2, 0, 0x20);
  attack.attack_id = kRange;
  struct case_t {
    std::vector<std::string> rows;
    std::int32_t avoid_stoppers;
    bool avoids;
  } cases[] = {
      {{"1111111", "1111111", "1111111", "1111111", "1111111"}, 0, true},
      {{"1111111", "1111111", "1111111", "1111111", "1111111"}, 1, false},
      // The enemy in a corridor.
      {{"1111111", "1111111", "1111111", "111.111", "1111111"}, 0, false},
      // The threatening unit in another room.
      {{"2222222", "2222222", "1111111", "1111111", "1111111"}, 0, false},
  };
  for (const case_t& c : cases) {
    for (std::uint64_t seed : {1ull, 2ull, 3ull, 0x123456789ull}) {
      Floor(c.rows, {attack});
      // Two cells in every direction.
      battle_test::RangeWriter().entry(kRange, 1, 0, {TwoCellsEveryWay()}).install();
      // A companion (the walk's units) whose standard attack reaches two cells in every direction.
      auto guard = Companion({3, 1}, 1);
      // The threat is found through a chain: passive 94 names the attack, the attack's attack_id
      // names the range entry, and that entry holds the offsets.
      Give(*guard, 94, kAttack);
      auto enemy = Unit({3, 4}, 0x0100, 0);
      Give(*enemy, 166);
      logic::ai_t& ai = *enemy->get_ai();
      ai.move_rng = logic::generator_t(seed);
      // Copied before the step, so that shuffling the candidates here repeats the draws the step
      // makes. The starting order 1, 7 matters, since the shuffle works on positions.
      logic::generator_t replica = ai.move_rng;
      std::vector<std::int32_t> candidates = {1, 7};
      velkor::shuffle_forward(candidates.begin(), candidates.end(), replica);

      // If the attack did not resolve, no cell would be threatened and the rows that expect
      // direction 0 would pass for the wrong reason.
      ASSERT_NE(guard->get_normal_attack().skillinf, nullptr);
      act::orders_t orders;
      logic::move_unit_step(orders, *enemy, 0, c.avoid_stoppers, 0, false);
      ASSERT_NE(Only(orders), nullptr);
      const std::int32_t expected = c.avoids ? candidates.front() : 0;
      EXPECT_EQ(Only(orders)->dir, expected) << c.rows[3] << " " << c.avoid_stoppers << " " << seed;
      EXPECT_EQ(enemy->area.z1 - enemy->area.z0, 1);
    }
  }
}

// The lead unit's stop flag: what stands next to its new cell, the skip setting and the dash.
TEST_F(StepMovementTest, TheLeadUnitStopsNextToAShownObjectOrAnAwakeFoe) {
  enum class near_t {
    nothing,
    object,
    hidden_trap,
    quiet_object,
    foe,
    weak_foe,
    inactive_foe,
    far_foe,
    friend_
  };
  struct case_t {
    near_t near;
    bool skip;
    bool dash;
    std::uint8_t stop;
    std::int32_t pace;
  } cases[] = {
      {near_t::nothing, false, false, 0, 0},      {near_t::object, false, false, 1, 0},
      {near_t::hidden_trap, false, false, 0, 0},  {near_t::quiet_object, false, false, 0, 0},
      {near_t::foe, false, false, 1, 0},          {near_t::weak_foe, false, false, 0, 0},
      {near_t::inactive_foe, false, false, 0, 0}, {near_t::far_foe, false, false, 0, 0},
      {near_t::friend_, false, false, 0, 0},      {near_t::foe, true, false, 0, 0},
      {near_t::object, true, false, 0, 0},        {near_t::foe, false, true, 0, 2},
      {near_t::object, true, true, 0, 2},
  };
  for (const case_t& c : cases) {
    Floor(kRoom);
    auto lead = Unit({2, 3}, 0x0001, 0);
    const grid_point_t beside{3, 1};  // diagonally next to the new cell (2, 2)
    auto lay = [&](std::int32_t id, bool hidden, grid_point_t cell) {
      auto& info = infos_.emplace_back(battle_test::UnitInfo(id));
      unit::trap_args_t args;
      args.owner = system_;
      args.serial = unit::take_serial(*system_->next_serial);
      args.info = &info;
      args.cell = cell;
      args.ext = hidden;
      system_->lowers.add(std::make_shared<unit::ltrap_t>(args));
    };
    switch (c.near) {
      case near_t::nothing:
        break;
      case near_t::object:
        lay(0x21000901, false, beside);
        break;
      case near_t::hidden_trap:
        lay(0x21000901, true, {2, 2});
        break;
      case near_t::quiet_object:
        lay(0x3f6, false, beside);
        break;
      case near_t::foe:
        Unit(beside, 0x0100);
        break;
      case near_t::weak_foe:
        Unit(beside, 0x0100)->raw_hp = 0.5;
        break;
      case near_t::inactive_foe:
        Unit(beside, 0x0100)->inactive = true;
        break;
      case near_t::far_foe:
        Unit({4, 0}, 0x0100);
        break;
      case near_t::friend_:
        Unit(beside, 0x0002);
        break;
    }
    // Starting from the saved links changes just the one callback and drops whatever the previous
    // row installed.
    battle_links_t links = saved_links_;
    // The value is captured by copy because the links stay installed until TearDown, after the
    // table of rows is gone.
    links.skip_always = [skip = c.skip] { return skip; };
    install_battle_links(links);
    if (c.dash) Dash();
    act::orders_t orders;
    logic::move_unit_step(orders, *lead, 0, 0, 0, false);
    act::move_t* move = Only(orders);
    ASSERT_NE(move, nullptr);
    const int row = static_cast<int>(&c - cases);
    EXPECT_EQ(move->hold, c.stop) << "row " << row;
    EXPECT_EQ(move->speed, c.pace) << "row " << row;
    EXPECT_EQ(move->regard, lead->serial) << "row " << row;
    EXPECT_EQ(move->sets_pace, 1) << "row " << row;
    // The node was built for this row's system, so it is let go before the next Floor call ends
    // that battle.
    if (node_) node_->dash.reset();
    system_->controller.reset();
    node_.reset();
  }
}

// Pace is 1 for a unit other than the lead in a mode other than 0, and otherwise 0. The order
// carries the serial to follow for the lead unit and 0 for the others.
TEST_F(StepMovementTest, PaceFollowSerialAndStepTimeByRoleAndMode) {
  struct case_t {
    std::int32_t type;
    std::int32_t mode;
    std::int32_t duration;
    std::int32_t pace;
    std::uint8_t role_bit1;
  } cases[] = {
      {0x0100, 0, 0, 0, 0},  {0x0100, 1, 6, 1, 0}, {0x0002, 2, 0, 1, 1},
      {0x0002, 0, 15, 0, 1}, {0x0001, 1, 0, 0, 0}, {0x0001, 2, 9, 0, 0},
  };
  for (const case_t& c : cases) {
    Floor(kRoom);
    auto unit = Unit({2, 2}, c.type, 0);
    // The step time sits at offset 0x18 of the record that Place added last. It counts thirtieths
    // of a second, so 15 becomes 0.5, and 0 means no time of its own, which the order shows as
    // NaN.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&infos_.back()) + 0x18, &c.duration, sizeof c.duration);
    act::orders_t orders;
    logic::move_unit_step(orders, *unit, c.mode, 0, 4, false);
    act::move_t* move = Only(orders);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->speed, c.pace) << c.type << " " << c.mode;
    EXPECT_EQ(move->follows, c.role_bit1);
    EXPECT_EQ(move->regard, (c.type & 1) != 0 ? unit->serial : 0);
    if (c.duration == 0) {
      EXPECT_TRUE(std::isnan(move->duration));
    } else {
      EXPECT_DOUBLE_EQ(move->duration, c.duration / 30.0);
    }
    EXPECT_EQ(move->dest, (grid_point_t{2, 3}));
    EXPECT_EQ(unit->area, (grid_rect_t{2, 3, 3, 4}));
  }
}

TEST_F(StepMovementTest, AStepInPlaceTurnsToTheRequestedValueWithoutMoving) {
  Floor(kRoom);
  auto unit = Unit({1, 1}, 0x0100, 2);
  unit->size = 2;
  unit->area = {1, 1, 3, 3};
  // Values from 8 up name no neighbouring cell. The value is stored as it is, not wrapped to 0 to
  // 7, and the area stays put even though it covers the blocked cell (1, 1).
  for (std::int32_t dir : {8, 11}) {
    act::orders_t orders;
    EXPECT_TRUE(logic::move_unit_step(orders, *unit, 0, 0, dir, false));
    ASSERT_NE(Only(orders), nullptr);
    EXPECT_EQ(Only(orders)->dir, dir);
    EXPECT_EQ(unit->dir, dir);
    EXPECT_EQ(unit->area, (grid_rect_t{1, 1, 3, 3}));
  }
}

}  // namespace step_movement_test
