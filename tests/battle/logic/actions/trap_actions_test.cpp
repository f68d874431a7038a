// Trap sowing and its evaluation: the share counts of the room sowing, the rings around an NPC,
// the effect-area and deliverable forms, the same placements from the same generators, and the
// judgement of concealed traps.
#include "battle/logic/actions/trap_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle_records/bt_param.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/actions/action_factory.h"
#include "battle/logic/execution/effect_evaluations.h"
#include "battle/unit/controllers.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/tree/packed_writer.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kFoe = 0x21000011;
constexpr std::int32_t kHidden = 0x21000901;  // kind 4, concealed by its record, marked for the evaluation
constexpr std::int32_t kPlain = 0x21000902;   // kind 4, shows at once
constexpr std::int32_t kPad = 0x21000903;     // kind 12

// The base record comes from the shared helper, and two things are then set on it: the kind and
// one raw byte. kHidden is made with 0x05 and kPlain with 0x04, so the bytes of the two traps
// differ in bit 0 alone.
velkor::info::unitinf_t TrapInfo(std::int32_t id, std::int32_t kind, std::uint8_t byte_71) {
  velkor::info::unitinf_t record = battle_test::UnitInfo(id);
  record.kind = kind;
  // The byte is reached by its offset, not by a member name, so a layout change in unitinf_t moves
  // the target without a compile error.
  reinterpret_cast<std::uint8_t*>(&record)[71] = byte_71;
  return record;
}

// {"<id>": {"deliverable": [{"<weight>": id, ...}]}} or an entry without members.
std::vector<std::uint8_t> DeliverableTree(std::int32_t id,
                                          const std::map<std::string, std::int32_t>& weights) {
  velkor::tree_object_writer_t root;
  root.put_string(std::to_string(id).c_str());
  {
    auto entry = velkor::tree_object_writer_t::open_nested(root);
    entry.put_string("text");
    entry.put_string("none");
    if (!weights.empty()) {
      entry.put_string("deliverable");
      auto list = velkor::tree_array_writer_t::open_nested(entry);
      auto object = velkor::tree_object_writer_t::open_nested(list);
      // The map iterates in text order and holds a weight once, so "10" would be written before
      // "2", and two ids cannot share a weight.
      for (const auto& [weight, trap] : weights) {
        object.put_string(weight.c_str());
        object.write_int(trap);
      }
    }
  }
  // The block above has ended, which destroys the nested writers from the inside out before the
  // root is finished. Finishing the root inside the block would happen while they are still open.
  return root.finish();
}

// SetUp writes the tables and starts the battle, Sow runs one effect, and Traps reads the result
// back from the floor. The action act_ lives for the whole test, so the log suborders of several
// Sow calls pile up in it, and laid objects stay until a test clears the entries.
class TrapActionsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // Ids alternate with numbers: kHidden goes with 1.0, kPlain with 3.0 and 0x21000999 with 5.0.
    // The last id has no record in the btUnit table written next, yet the ring test still gets its
    // full counts from the two known traps.
    WriteConfig({{204, kHidden}, {205, 1.0}, {206, kPlain}, {207, 3.0}, {208, 0x21000999}, {209, 5.0}});
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kFoe), TrapInfo(kHidden, 4, 0x05),
                                              TrapInfo(kPlain, 4, 0x04), TrapInfo(kPad, 12, 0)});
    system_ = &StartBattle();
    load_bt_text();
    // This must follow load_bt_text, so that the loaded text cannot replace it. The ring test asks
    // for the number through params[0]: 0x00a00000 shifted right by 16 is 0xa0, which is 160.
    get_bt_text_group(2)[160] = velkor::make_basic_string("160 <unit>");
    saved_difficulty_ = system_->difficulty;
  }
  void TearDown() override {
    // The room test points difficulty at a local record that is gone by now, so the saved pointer
    // goes back before the base class tears down. system_ is still null if SetUp ended before the
    // battle was started.
    if (system_ != nullptr) system_->difficulty = saved_difficulty_;
    reset_bt_param(nullptr);
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // A use of one effect record by a unit, its before-compute run through the factory's action.
  bool Sow(const velkor::info::skillinf_t& record, const std::shared_ptr<unit::unit_t>& unit) {
    // use_ holds a raw pointer to this entry, so the entry is a member that outlives the call and
    // is replaced on the next use.
    entry_ = std::make_unique<logic::target_entry_t>(unit);
    use_.act = &act_;
    use_.user = entry_.get();
    use_.context = &context_;
    std::unique_ptr<logic::action_t> action = logic::make_action(record, use_, touched_, nullptr);
    auto* before = dynamic_cast<logic::has_global_before_compute_t*>(action.get());
    EXPECT_NE(before, nullptr) << "kind " << record.effect_kind;
    return before != nullptr && before->before_compute(use_.targets);
  }
  struct Laid {
    grid_point_t cell;
    std::int32_t id;
    bool concealed;
    // The defaulted comparison takes in cell, id and concealment, so comparing two vectors of Laid
    // also compares the order of the traps.
    friend bool operator==(const Laid&, const Laid&) = default;
  };
  // Walks the lower objects in their stored order and keeps those that are ltrap_t. An object of
  // kind 12 can be among them, which is why the ring test filters by id afterwards.
  std::vector<Laid> Traps() const {
    std::vector<Laid> traps;
    for (const auto& entry : system_->lowers.entries)
      if (const auto* trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get()))
        traps.push_back({trap->point, trap->info->id, trap->ext});
    return traps;
  }
  static std::size_t Concealed(const std::vector<Laid>& traps) {
    return static_cast<std::size_t>(
        std::count_if(traps.begin(), traps.end(), [](const Laid& t) { return t.concealed; }));
  }
  // The record's id is that of skill_ with bit 0x800000 added. The deliverable trees are keyed by
  // the id without that bit, 0x10000120.
  static velkor::info::skillinf_t Record(std::int32_t kind) { return rules_test::Effect(0x10800120, kind); }
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const auto& suborder : act_.log_suborders) kinds.push_back(suborder->kind());
    return kinds;
  }

  system_t* system_ = nullptr;
  const velkor::info::difficultyinf_t* saved_difficulty_ = nullptr;
  velkor::info::skillinf_t skill_ = rules_test::Effect(0x10000120, 1);
  logic::use_context_t context_{&skill_, 0, {}, 0};
  act::action_t act_;
  logic::touched_items_t touched_;
  logic::use_t use_;
  std::unique_ptr<logic::target_entry_t> entry_;
};

TEST_F(TrapActionsTest, RoomSowingPlacesItsShareConcealedThenRevealedAndTheEasyFlagDropsTheFirst) {
  LoadFloor({"11111111", "11111111", "11111111", "11111111", "11111111"});  // 40 room cells
  auto npc = rules_test::AddEnemy(*system_, kFoe, {0, 0});
  auto record = Record(63);
  record.params[0] = kHidden;
  // Of 40 cells, 0.05 gives 2 revealed traps and 0.1 gives 4 that follow the record of kHidden, so
  // 6 lie there and 4 are concealed. With difficulty bit 0 the four drop out and the 2 revealed
  // ones remain.
  record.factors[0] = 0.05f;  // revealed
  record.factors[1] = 0.1f;   // as the record says
  velkor::info::difficultyinf_t easy{};
  easy.flags = 0x01;
  for (const bool with_flag : {false, true}) {
    SCOPED_TRACE(with_flag ? "difficulty bit 0" : "normal");
    system_->lowers.entries.clear();
    system_->difficulty = with_flag ? &easy : saved_difficulty_;
    const std::uint64_t before = system_->rng_trap.state();
    ASSERT_TRUE(Sow(record, npc));
    const std::vector<Laid> traps = Traps();
    EXPECT_EQ(traps.size(), with_flag ? 2u : 6u);
    EXPECT_EQ(Concealed(traps), with_flag ? 0u : 4u);
    // A second generator starts from the saved state and is advanced once to give the expected
    // state. Six traps and two traps cost the same single step, so the amount laid does not change
    // how far rng_trap moves.
    velkor::Xorshift::xorshift_t<64> once(before);
    once.next();
    EXPECT_EQ(system_->rng_trap.state(), once.state()) << "one step per use";
  }
  // act_ was not emptied between the passes, so two entries mean one suborder per use, however
  // many traps that use laid.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"discard_object_4", "discard_object_4"}));

  system_->lowers.entries.clear();
  const std::uint64_t before = system_->rng_trap.state();
  // The player carries the same id as the NPC, so it is the sort of unit that decides here. The
  // step still answers true, lays nothing and draws nothing.
  auto player = AddPlayer(kFoe, {3, 3}, 10.0);
  EXPECT_TRUE(Sow(record, player)) << "not an NPC: nothing";
  EXPECT_TRUE(Traps().empty());
  EXPECT_EQ(system_->rng_trap.state(), before);
}

TEST_F(TrapActionsTest, ShareCountsRoundHalfToEvenAndStayWithinTheFloor) {
  struct Case {
    std::int32_t total;
    float share;
    std::int32_t expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Ties go to the even number: 10 x 0.25 is 2.5 and gives 2, and 30 x 0.05 is 1.5 and also gives
  // 2. For 50 x 0.05f the product has to be a float, which is exactly 2.5; in double it would be
  // slightly above 2.5 and round to 3. Negative and NaN shares give 0, and 1e30 must be cut to the
  // limit of 48 before it becomes an int32.
  for (const Case& c : std::vector<Case>{{40, 0.1f, 4},
                                         {40, 0.05f, 2},
                                         {10, 0.25f, 2},
                                         {30, 0.05f, 2},
                                         {50, 0.05f, 2},
                                         {40, -0.5f, 0},
                                         {40, nan, 0},
                                         {40, 1e30f, 48}}) {
    SCOPED_TRACE(std::to_string(c.total) + " x " + std::to_string(c.share));
    EXPECT_EQ(logic::trap_share_count(c.total, c.share, 48), c.expected);
  }
}

TEST_F(TrapActionsTest, RingsCountFromTheUsersAreaAndKeepOnlyFreeFloorCells) {
  LoadFloor({"111111111", "111111111", "111111111", "111111111", "111111111", "111111111", "111111111"});
  struct Case {
    const char* name;
    std::array<std::int8_t, 4> counts;
    float keep;
    std::size_t traps;
    std::int32_t farthest;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A count is an upper limit, so 50 yields whatever the ring can hold. Ring 1 spans the five by
  // five square around {4, 3} without the user's own cell, which makes 24, and the object at {4,
  // 5} takes one of them. A farthest value of 4 is the distance to the left and right edges of
  // this floor.
  const std::vector<Case> cases = {
      {"ring 1 takes the adjacent cells", {0, 50, 0, 0}, 1.0f, 23, 2},  // 24 cells, one under an object
      {"keep NaN keeps all", {0, 50, 0, 0}, nan, 23, 2},
      {"keep 0 keeps none", {0, 50, 0, 0}, 0.0f, 0, 0},
      {"count cuts", {0, 3, 0, 0}, 1.0f, 3, 2},
      {"ring 0 first", {2, 0, 0, 50}, 1.0f, 2 + 50, 4},  // 53 free cells left for ring 3
      {"no ring", {0, 0, 0, 0}, 1.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system_->lowers.entries.clear();
    system_->units.clear();
    // Units and lower objects were both cleared, so the user is new in each case, and its
    // generator state has to be read after this point.
    auto npc = rules_test::AddEnemy(*system_, kFoe, {4, 3});
    LayTrap({4, 5}, 12);  // an object two cells below the user
    auto record = Record(59);
    record.params[0] = static_cast<std::int32_t>(0x00a00000);  // mode 0, text 160
    for (int ring = 0; ring < 4; ++ring) {
      // The four ring counts are signed bytes at offsets 36 to 39 of the record, one per ring,
      // while the share to keep sits in the factor of the same index.
      reinterpret_cast<std::int8_t*>(&record)[36 + ring] = c.counts[static_cast<std::size_t>(ring)];
      record.factors[ring] = c.keep;
    }
    const std::uint64_t stored = npc->get_ai()->skill_rng.state();
    ASSERT_TRUE(Sow(record, npc));
    std::vector<Laid> traps = Traps();
    // Removes the object laid by the test itself, so the count covers the traps from the
    // configured list.
    std::erase_if(traps, [](const Laid& t) { return t.id != kHidden && t.id != kPlain; });
    EXPECT_EQ(traps.size(), c.traps);
    std::int32_t farthest = 0;
    // Distance is the larger of the two axis offsets, so a diagonal step counts as one: {6, 5} is
    // 2 away from {4, 3}.
    for (const Laid& t : traps)
      farthest = std::max({farthest, std::abs(t.cell.x - 4), std::abs(t.cell.z - 3)});
    EXPECT_LE(farthest, c.farthest);
    EXPECT_EQ(npc->get_ai()->skill_rng.state(), stored) << "the sowing draws from a copy";
  }
  ASSERT_GE(act_.log_suborders.size(), 2u);
  EXPECT_EQ(act_.log_suborders[1]->kind(), "show_log_5");
}

TEST_F(TrapActionsTest, TheSameGeneratorsGiveTheSamePlacements) {
  LoadFloor({"1111111111", "1111111111", "1111111111", "1111111111", "1111111111", "1111111111"});
  auto npc = rules_test::AddEnemy(*system_, kFoe, {4, 3});
  auto rings = Record(59);
  // Four equal bytes, so the value reads the same in either byte order.
  rings.params[1] = 0x04040404;
  for (float& keep : rings.factors) keep = 0.5f;
  auto rooms = Record(63);
  rooms.params[0] = kPlain;
  rooms.factors[1] = 0.2f;
  for (const auto* record : {&rings, &rooms}) {
    SCOPED_TRACE(record->effect_kind);
    // Both generators are copied by value and put back before each run. Without that the second
    // room sowing would start from an rng_trap that the first had already advanced.
    const auto ai = npc->get_ai()->skill_rng;
    const auto battle = system_->rng_trap;
    std::vector<std::vector<Laid>> runs;
    for (int run = 0; run < 2; ++run) {
      system_->lowers.entries.clear();
      npc->get_ai()->skill_rng = ai;
      system_->rng_trap = battle;
      ASSERT_TRUE(Sow(*record, npc));
      runs.push_back(Traps());
    }
    // Two empty lists would compare equal, so the comparison below says something only if traps
    // were laid.
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
  }
}

TEST_F(TrapActionsTest, AreaTrapsShowInsideTheUsersRoomAndDeliverableTrapsTakeAQuarterOfTheFreeCells) {
  LoadFloor({"11111..22", "11111..22"});
  auto npc = rules_test::AddEnemy(*system_, kFoe, {1, 0});
  auto area = Record(90);
  area.params[0] = kHidden;
  // The cells lie in the user's room, outside both rooms, and in room 2. The trap in the user's
  // room shows although the record of kHidden conceals it, and the result keeps the order of this
  // list.
  act_.focus_cells = {{3, 1}, {5, 1}, {7, 0}};
  ASSERT_TRUE(Sow(area, npc));
  EXPECT_EQ(Traps(),
            (std::vector<Laid>{{{3, 1}, kHidden, false}, {{5, 1}, kHidden, true}, {{7, 0}, kHidden, true}}));

  system_->lowers.entries.clear();
  auto drawn = Record(66);
  reset_bt_param(std::make_unique<bt_param_t>(DeliverableTree(0x10000120, {{"1", kPlain}, {"2", kHidden}})));
  npc->get_ai()->traps_laid = 4;
  ASSERT_TRUE(Sow(drawn, npc));
  // Room 1 has 10 cells and room 2 has 4. A quarter of 14 is 3.5, which goes to the even 4; on the
  // smaller floor below a quarter of 10 is 2.5, which goes to 2.
  EXPECT_EQ(Traps().size(), 4u) << "14 room cells: round_half_even(3.5)";
  // The counter rises by one per use, not per trap: four traps were laid and 4 became 5. Two more
  // uses, the last without a list, bring it to 7.
  EXPECT_EQ(npc->get_ai()->traps_laid, 5u);
  LoadFloor({"11111", "11111"});
  system_->lowers.entries.clear();
  ASSERT_TRUE(Sow(drawn, npc));
  EXPECT_EQ(Traps().size(), 2u) << "10 free cells: round_half_even(2.5)";

  reset_bt_param(std::make_unique<bt_param_t>(DeliverableTree(0x10000120, {})));
  EXPECT_FALSE(Sow(drawn, npc)) << "no list";
  EXPECT_EQ(npc->get_ai()->traps_laid, 7u) << "the counter rises all the same";
}

// Mode 1 gives 2 when marked traps lie there and none of them shows, and 0 otherwise. Mode 0 gives
// the opposite answer on the same floor, so the two results of a case add up to 2. A kind 12
// object counts as no trap at all.
TEST_F(TrapActionsTest, TheEvaluationWantsTheSowingByTheMarkedTrapsConcealment) {
  LoadFloor({"111111"});
  auto npc = rules_test::AddEnemy(*system_, kFoe, {0, 0});
  const auto evaluate = logic::evaluation_for_kind(59);
  ASSERT_NE(evaluate, nullptr);
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, bool>> traps;  // id, revealed
    std::int32_t mode_on;
    std::int32_t mode_off;
  };
  const std::vector<Case> cases = {
      {"none", {}, 0, 2},
      {"all concealed", {{kHidden, false}, {kHidden, false}}, 2, 0},
      {"one shows", {{kHidden, false}, {kHidden, true}}, 0, 2},
      {"unmarked only", {{kPad, false}}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system_->lowers.entries.clear();
    // The user stands on x 0, so the objects are laid from x 1 onwards, one per cell.
    std::int32_t x = 1;
    for (const auto& [id, revealed] : c.traps)
      system_->add_lower(*velkor::info::find_unitinf(id), {x++, 0}, 0, revealed ? 1 : 0);
    for (const std::int32_t mode : {1, 0}) {
      auto record = Record(59);
      record.params[0] = mode;
      EXPECT_EQ(evaluate(*npc, *npc, record, 0), mode != 0 ? c.mode_on : c.mode_off) << "mode " << mode;
    }
  }
}

}  // namespace
