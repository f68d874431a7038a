// What a performed use pays and leaves behind: MP, TP and DP with their shown values, the TP
// effect-source thresholds, the position memory, the bag offer order and the carried object.
#include "battle/logic/execution/use_costs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/markers/shot_path.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "data/items/item_record.h"
#include "data/passives/passive_caches.h"
#include "data/sections/game_variables.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/rules_fixture.h"

namespace use_costs_test {

using namespace velkor::battle;
using logic::payer_t;
using velkor::info::skillinf_t;

// The tests call the payment rules directly, with the action in act_ and the gauges set
// beforehand. act_ collects entries over all calls in a test, so a test that repeats a payment
// clears them in between.
class UseCostsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    WriteConfig({{3, 100}, {4, 100}});
    Start();
    SetInts({{14, 200}});
    user_ = Place({1, 1}, 0x0001);
  }
  void TearDown() override {
    unit::set_player_mp(0);
    unit::set_player_tp(0);
    unit::set_player_dp(0.0f);
    // One test puts a pointer to a local record into the player's passives. That record is gone by
    // now, so the cached table must not be used again.
    velkor::data::invalidate_player_passives();
    rules_test::RulesTest::TearDown();
  }
  // The costs are signed bytes, so 127 is the largest that fits, and it stands for all the MP
  // there is.
  static skillinf_t Costing(std::int8_t mp, std::int8_t tp) {
    skillinf_t record = rules_test::Effect(0x10000300, 2);
    record.mp_cost = mp;
    record.tp_cost = tp;
    return record;
  }
  // Reads only the last extra entry and gives null when there is none or when it is of another
  // kind. It therefore describes the latest payment as long as nothing was appended after it.
  const act::show_consumed_t* Shown() const {
    if (act_.extra_suborders.empty()) return nullptr;
    return dynamic_cast<const act::show_consumed_t*>(act_.extra_suborders.back().get());
  }

  act::action_t act_;
  std::shared_ptr<battle_test::TestUnit> user_;
};

// A source is raised when a payment reaches or passes a mark. 21 to 20 counts because it lands on
// the mark, while 30 to 22 stays above it and 11 to 11 does not move. Arriving at 0 gives the
// other kind, 0x22, but starting from 0 raises nothing, even when the new value would be -2.
TEST_F(UseCostsTest, TpThresholdsRaiseOneSourceKind) {
  struct Case {
    std::int32_t from, to, kind;
  };
  for (const Case& c : {Case{25, 15, 0x21}, Case{12, 5, 0x21}, Case{3, 0, 0x22}, Case{30, 22, 0},
                        Case{21, 20, 0x21}, Case{11, 11, 0}, Case{0, -2, 0}}) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(logic::tp_source_kind(c.from, c.to), c.kind);
  }
}

TEST_F(UseCostsTest, ThePlayerPaysTpDownToTheTable) {
  struct Case {
    std::int32_t from;
    std::int8_t cost;
    std::int32_t to;
  };
  for (const Case& c : {Case{25, 10, 15}, Case{12, 7, 5}, Case{3, 3, 0}, Case{30, 8, 22}}) {
    SCOPED_TRACE(c.from);
    act_.extra_suborders.clear();
    unit::set_player_tp(c.from);
    const skillinf_t record = Costing(0, c.cost);
    // Both record arguments are the same, and the final 0 means that no use flag waives the cost.
    ASSERT_TRUE(logic::pay_use_costs(act_, *user_, payer_t::player, record, record, 0));
    EXPECT_EQ(unit::get_player_tp(), c.to);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->tp, c.to);
    EXPECT_EQ(Shown()->max_tp, unit::get_player_max_tp());
    // A gauge that was not paid keeps the unset mark, which is different from showing it as 0.
    EXPECT_EQ(Shown()->mp, act::show_consumed_t::unset) << "no MP was paid";
  }
}

TEST_F(UseCostsTest, AllMpTakesWhatIsLeftAndNothingGoesBelowZero) {
  unit::set_player_mp(5);
  const skillinf_t everything = Costing(127, 0);
  EXPECT_EQ(logic::resolve_mp_cost(127, 5), 5);
  // The all-MP cost never resolves to 0: with nothing left it comes out as 1, so such a skill
  // still has a cost.
  EXPECT_EQ(logic::resolve_mp_cost(127, 0), 1);
  ASSERT_TRUE(logic::pay_use_costs(act_, *user_, payer_t::player, everything, everything, 0));
  EXPECT_EQ(unit::get_player_mp(), 0);
  EXPECT_EQ(Shown()->mp, 0);
  EXPECT_EQ(Shown()->max_mp, unit::get_player_max_mp());

  // An unaffordable cost is stored as 0, never below.
  unit::set_player_mp(2);
  // Both gauges are short of the cost of 9: 2 - 9 would be -7 and 4 - 9 would be -5.
  unit::set_player_tp(4);
  const skillinf_t dear = Costing(9, 9);
  ASSERT_TRUE(logic::pay_use_costs(act_, *user_, payer_t::player, dear, dear, 0));
  // The raw getters read what was stored, so a negative value could not hide behind a limit
  // applied while reading.
  EXPECT_EQ(unit::get_player_raw_mp(), 0);
  EXPECT_EQ(unit::get_player_raw_tp(), 0);
}

TEST_F(UseCostsTest, WaivedUsesPayNothing) {
  unit::set_player_mp(50);
  unit::set_player_tp(50);
  const skillinf_t record = Costing(10, 10);
  // Bits 0 and 2 together: an announced standard attack.
  EXPECT_FALSE(logic::pay_use_costs(act_, *user_, payer_t::player, record, record, 0x05));
  // Byte 86 bit 6: only a use that hit pays.
  skillinf_t on_hit = record;
  on_hit.flags_86 = 0x40;
  // Outcome 1 is not a hit, so the record's own bit waives both costs and no shown values are
  // added.
  act_.outcome = 1;
  EXPECT_FALSE(logic::pay_use_costs(act_, *user_, payer_t::player, on_hit, on_hit, 0));
  EXPECT_EQ(unit::get_player_mp(), 50);
  EXPECT_EQ(unit::get_player_tp(), 50);
  EXPECT_TRUE(act_.extra_suborders.empty());
  act_.outcome = 2;
  // Outcome 2 is a hit, so the same record now pays 10 of the 50 MP. The flags hold bit 0 without
  // bit 2, which shows that one of the two bits does not waive the cost by itself.
  EXPECT_TRUE(logic::pay_use_costs(act_, *user_, payer_t::player, on_hit, on_hit, 0x01));
  EXPECT_EQ(unit::get_player_mp(), 40);
}

TEST_F(UseCostsTest, PassiveSixtyEightKeepsTheTpButNotTheMp) {
  user_->type = 0x0002;
  auto player = AddPlayer(0x21000100, {3, 3}, 30.0);
  const auto passive = game_tables::Passive(0x21000777, 68);
  // The passive goes into the player's table and is not given to the placed user, which is only
  // the unit handed to the payment.
  velkor::data::player_passives()->append(velkor::data::passive_kind(68),
                                          {velkor::data::passive_t{0x21000777, 0, &passive}, 1u});
  ASSERT_TRUE(player->has_passive(68));
  unit::set_player_mp(50);
  unit::set_player_tp(50);
  const skillinf_t record = Costing(10, 10);
  // Still true although the TP were kept, because the MP part was paid.
  ASSERT_TRUE(logic::pay_use_costs(act_, *user_, payer_t::player, record, record, 0));
  EXPECT_EQ(unit::get_player_mp(), 40);
  EXPECT_EQ(unit::get_player_tp(), 50);
  // A companion spends the party TP, which passive 68 keeps as well.
  EXPECT_FALSE(logic::pay_use_costs(act_, *user_, payer_t::companion, record, record, 0));
  EXPECT_EQ(unit::get_player_tp(), 50);
}

TEST_F(UseCostsTest, ACompanionSpendsThePartyTp) {
  unit::set_player_tp(24);
  unit::set_player_mp(30);
  // The MP cost of 10 is set so that ignoring it can be seen: TP go from 24 to 18 while MP stay at
  // 30.
  const skillinf_t record = Costing(10, 6);
  ASSERT_TRUE(logic::pay_use_costs(act_, *user_, payer_t::companion, record, record, 0));
  EXPECT_EQ(unit::get_player_tp(), 18);
  EXPECT_EQ(unit::get_player_mp(), 30) << "companions pay no MP";
  EXPECT_EQ(Shown()->tp, 18);
}

TEST_F(UseCostsTest, TheReserveNotesGoIntoThePositionMemory) {
  velkor::data::reserves_t& memory = velkor::data::reserves();
  // The reserves are not part of the fixture, so the fields this test changes are copied first and
  // written back at its end.
  const velkor::data::reserves_t saved_values = [&] {
    velkor::data::reserves_t copy;
    copy.flag = memory.flag;
    copy.second_value = memory.second_value;
    copy.third_value = memory.third_value;
    copy.fourth_value = memory.fourth_value;
    copy.fifth_value = memory.fifth_value;
    copy.pair_map = memory.pair_map;
    return copy;
  }();
  skillinf_t record = Costing(0, 0);
  // The record has neither bit yet, so the counter must not move.
  logic::note_use_in_reserves(*user_, payer_t::player, record);
  EXPECT_EQ(memory.fourth_value, saved_values.fourth_value) << "without both bits nothing is noted";
  // Noting needs byte 84 bit 5 and byte 81 bit 3 together.
  record.flags_84 = 0x20;
  record.flags_81 = 0x08;
  user_->dir = 3;
  logic::note_use_in_reserves(*user_, payer_t::player, record);
  EXPECT_TRUE(memory.flag);
  EXPECT_EQ(memory.second_value, static_cast<std::int32_t>(to_grid_no({1, 1})));
  EXPECT_EQ(memory.third_value, 3);
  // Counts the player's notes. Each note adds one, so a unit that copied the number can later tell
  // whether another note was made since.
  EXPECT_EQ(memory.fourth_value, saved_values.fourth_value + 1);
  auto companion = Place({2, 3}, 0x0002);
  companion->dir = 6;
  logic::note_use_in_reserves(*companion, payer_t::companion, record);
  // Companions are kept apart from the player, each under the id in its info record, as a cell
  // number and a direction. They share one counter, the fifth value.
  EXPECT_EQ(memory.pair_map[companion->info->id],
            (std::pair<std::int32_t, std::int32_t>{to_grid_no({2, 3}), 6}));
  EXPECT_EQ(memory.fifth_value, saved_values.fifth_value + 1);

  // The NPC that warped after the player copies the first counter, after a companion the second.
  auto mover = Place({4, 1}, 0x0100);
  // Which counter is copied depends on the unit that was followed, and each goes into its own
  // stamp, so the second call does not touch the first one's result.
  logic::copy_warp_memory(*mover, user_.get());
  EXPECT_EQ(mover->get_ai()->reaction_stamp, memory.fourth_value);
  logic::copy_warp_memory(*mover, companion.get());
  EXPECT_EQ(mover->get_ai()->reaction_stamp_alt, memory.fifth_value);

  memory.flag = saved_values.flag;
  memory.second_value = saved_values.second_value;
  memory.third_value = saved_values.third_value;
  memory.fourth_value = saved_values.fourth_value;
  memory.fifth_value = saved_values.fifth_value;
  memory.pair_map = saved_values.pair_map;
}

TEST_F(UseCostsTest, UntouchedTargetsAreMarkedInactiveOnlyWhenAsked) {
  // One record for each hit level, so the expectation below reads by position: levels 0 and 1
  // count as untouched, 2 and 3 as reached.
  for (std::int32_t level : {0, 1, 2, 3}) act_.subjects.emplace_back().hit_level = level;
  skillinf_t record = Costing(0, 0);
  logic::mark_untouched_targets(act_, record);
  for (const act::subject_t& subject : act_.subjects) EXPECT_FALSE(subject.inactive);
  // Without this bit the call above left all four records active.
  record.flags_76 = 0x02;
  logic::mark_untouched_targets(act_, record);
  const std::vector<bool> expected{true, true, false, false};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(act_.subjects[i].inactive, expected[i]) << i;
}

TEST_F(UseCostsTest, TheBagIsOfferedFromTheIndexThenFromTheStart) {
  std::vector<std::size_t> offered;
  const auto refuse_all = [&offered](std::size_t at) {
    offered.push_back(at);
    return false;
  };
  EXPECT_FALSE(logic::consume_bag_item(4, 2, refuse_all));
  // The first pass runs from the index to the end and the second over the whole bag, so slots 2
  // and 3 are offered twice. A callback that refuses must be ready to see the same slot again.
  EXPECT_EQ(offered, (std::vector<std::size_t>{2, 3, 0, 1, 2, 3}));
  offered.clear();
  EXPECT_FALSE(logic::consume_bag_item(3, 9, refuse_all)) << "an index past the bag starts at the front";
  EXPECT_EQ(offered, (std::vector<std::size_t>{0, 1, 2}));
  offered.clear();
  // As a signed number the index is negative, and then no slot is offered at all, unlike an index
  // past the end. An empty bag offers nothing either.
  EXPECT_FALSE(logic::consume_bag_item(3, static_cast<std::int32_t>(0x80000000u), refuse_all));
  EXPECT_FALSE(logic::consume_bag_item(0, 0, refuse_all));
  EXPECT_TRUE(offered.empty());
  // The first accepted slot ends the search: from 1 the slots 2 and 3 follow, and slot 4 is never
  // asked.
  EXPECT_TRUE(logic::consume_bag_item(5, 1, [&offered](std::size_t at) {
    offered.push_back(at);
    return at == 3;
  }));
  EXPECT_EQ(offered, (std::vector<std::size_t>{1, 2, 3}));
}

TEST_F(UseCostsTest, AStraightShotStepsToTheFocusAndAnAngledOneSamplesTheLine) {
  skillinf_t record = Costing(0, 0);
  const grid_rect_t focus{4, 1, 5, 2};
  using cells_t = std::vector<grid_point_t>;
  EXPECT_TRUE(logic::shot_path_cells(*user_, record, focus, cells_t{{4, 1}}).empty()) << "not a traced attack";
  // Bit 6 of byte 34 makes the attack a traced one. The same call without it gave no cells.
  reinterpret_cast<std::uint8_t*>(&record)[34] = 0x40;
  EXPECT_TRUE(logic::shot_path_cells(*user_, record, {2, 2, 3, 3}, cells_t{{2, 2}}).empty()) << "next to the user";
  // The user stands at (1, 1) and the focus is (4, 1) in the same row, so the path holds only the
  // cells between them and neither end.
  EXPECT_EQ(logic::shot_path_cells(*user_, record, focus, cells_t{{4, 1}}),
            (std::vector<grid_point_t>{{2, 1}, {3, 1}}));
  const std::vector<grid_point_t> angled = logic::shot_path_cells(*user_, record, {4, 2, 5, 3}, cells_t{{4, 2}});
  // Off the straight lines the path includes both ends. From (1, 1) to (4, 2) the line rises a
  // third of a cell per step: at x = 2 it is at 1.33, which rounds to 1, and at x = 3 at 1.67,
  // which rounds to 2.
  EXPECT_EQ(angled, (std::vector<grid_point_t>{{1, 1}, {2, 1}, {3, 2}, {4, 2}}));
  act::action_t act;
  // The same path as above, now appended to the action as cell numbers in one entry.
  logic::trace_shot_path(*current_system(), act, *user_, record, focus, cells_t{{4, 1}});
  ASSERT_EQ(act.extra_suborders.size(), 1u);
  const auto* ladar = dynamic_cast<const act::touch_ladar_so*>(act.extra_suborders[0].get());
  ASSERT_NE(ladar, nullptr);
  EXPECT_EQ(ladar->cells, (std::vector<velkor::stratum::grid_no>{to_grid_no({2, 1}), to_grid_no({3, 1})}));
}

TEST_F(UseCostsTest, TheItemSlotJoinsTheSharedSetOnlyWhenTheUseReachedSomething) {
  velkor::data::item_t slot_item;
  velkor::data::item_t other;
  std::int32_t follow_ups = 0;
  const auto accept = [](velkor::data::item_t*) { return true; };
  const auto follow_up = [&follow_ups](act::action_t&, logic::item_set_t&) { ++follow_ups; };
  struct Case {
    bool forced, is_throw, has_targets, joins;
  };
  // The four rows follow one rule: the slot joins when the action has a target record, or when the
  // use is forced and is not a throw. A forced throw that reached nobody leaves the item out.
  for (const Case& c : {Case{true, false, false, true}, Case{true, true, false, false},
                        Case{false, false, false, false}, Case{false, true, true, true}}) {
    // Packs the three conditions into one number for the failure message: the first row shows 4,
    // the second 6, the third 0 and the last 3.
    SCOPED_TRACE(c.forced * 4 + c.is_throw * 2 + c.has_targets);
    act::action_t act;
    if (c.has_targets) act.subjects.emplace_back();
    logic::item_set_t shared;
    follow_ups = 0;
    EXPECT_EQ(logic::pass_item_slot(act, &slot_item, c.forced, c.is_throw, shared, accept, follow_up),
              c.joins);
    EXPECT_EQ(shared.count(&slot_item), c.joins ? 1u : 0u);
    EXPECT_EQ(follow_ups, c.joins ? 1 : 0);
  }
  // A refused slot still lets a set that other actions filled queue the step.
  act::action_t act;
  logic::item_set_t shared{&other};
  // The result and the follow-up depend on the set having something in it, not on this slot having
  // been accepted.
  EXPECT_TRUE(logic::pass_item_slot(
      act, &slot_item, true, false, shared, [](velkor::data::item_t*) { return false; }, follow_up));
  EXPECT_EQ(shared, (logic::item_set_t{&other}));
}

class ThrownObjectTest : public UseCostsTest {
 protected:
  // Makes an object and puts it on the floor of the current world. Kind and category are written
  // into its info record and the count into its item, which are the places the throwing and
  // consuming rules read them from.
  std::shared_ptr<unit::litem_t> Lay(grid_point_t cell, std::int32_t count, std::int32_t kind = 6,
                                      std::int32_t category = 0) {
    system_t& system = *current_system();
    velkor::info::unitinf_t& info = infos_.emplace_back(battle_test::UnitInfo(0x06000040 + kind));
    info.kind = kind;
    info.family_id = category;
    unit::litem_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &info;
    args.cell = cell;
    args.item.stack_count = count;
    auto object = std::make_shared<unit::litem_t>(args);
    system.lowers.add(std::shared_ptr<unit::lower_t>(object));
    return object;
  }
  // Looks in the cell the object itself names and compares serials. After a move this shows that
  // the floor list and the object's own point agree.
  static bool OnFloor(const unit::litem_t& object) {
    for (const auto& lying : current_system()->lowers.objects_at(to_grid_no(object.point)))
      if (lying->serial == object.serial) return true;
    return false;
  }
  skillinf_t throw_ = [] {
    skillinf_t record = rules_test::Effect(0x10000310, 1);
    record.params[1] = 301;
    return record;
  }();
};

// The object's flight is the act order's move record: from the thrower's cell to the found cell
// along the throw's arc, or toward the focus when no cell takes it, where it vanishes, or
// shatters with message 246 when it is a fragile item.
TEST_F(ThrownObjectTest, AThrownObjectFliesToTheFoundCellOrVanishesAtTheFocus) {
  system_t& world = *current_system();
  auto object = Lay({1, 2}, 1);
  const auto found = [](const unit::unit_t&, const unit::litem_t&) {
    return std::optional<grid_point_t>{{4, 2}};
  };
  skillinf_t fast = throw_;
  fast.params[0] = 4;        // speed
  fast.factors[0] = 0.5f;    // the arc; above 0.01 the speed counts
  fast.factors[1] = 0.25f;   // the bounce
  const grid_point_t from{user_->area.x0, user_->area.z0};
  // The finder returns (4, 2), so the result is true and the object is moved there at once. The
  // move record only describes the flight to be shown.
  EXPECT_TRUE(logic::land_thrown_object(world, act_, *user_, fast, object, found, {}));
  ASSERT_NE(act_.move, nullptr);
  const act::move_record_t& flight = *act_.move;
  EXPECT_EQ(flight.unit, object->serial);
  EXPECT_EQ(flight.from_cell, from);
  EXPECT_EQ(flight.to_cell, (grid_point_t{4, 2}));
  EXPECT_EQ(flight.landing_cell, (grid_point_t{4, 2}));
  EXPECT_EQ(flight.outcome, 0) << "it lands";
  EXPECT_EQ(flight.thrown, 1) << "blurred in flight";
  EXPECT_EQ(flight.arc, 0.5f);
  EXPECT_EQ(flight.bounce, 0.25);
  // From (1, 1) to (4, 2) it is the root of 10, about 3.16 cells. At speed 4 the flight takes
  // about 0.79 seconds, which is 0.25 for each cell.
  const double distance = std::hypot(4.0 - from.x, 2.0 - from.z);
  EXPECT_FLOAT_EQ(flight.count, static_cast<float>(distance));
  EXPECT_FLOAT_EQ(flight.step_time * flight.count, static_cast<float>(distance / 4.0))
      << "the distance over the speed, spread over the cells";
  EXPECT_EQ(flight.handle, object) << "the object lives until it flies";
  EXPECT_EQ(object->point, (grid_point_t{4, 2}));
  EXPECT_TRUE(OnFloor(*object));
  EXPECT_EQ(act_.moved_areas.count(object->serial), 1u);
  EXPECT_EQ(act_.log_suborders.size(), 1u) << "the throw's own message";
  EXPECT_TRUE(act_.extra_suborders.empty()) << "the flight is the move record alone";

  const auto nowhere = [](const unit::unit_t&, const unit::litem_t&) {
    return std::optional<grid_point_t>{};
  };
  // Says yes for every object, so the rows below differ only by kind and category. Only the
  // fragile category on an object that counts as an item gives outcome 3 and a second line.
  const auto shattering = [](const unit::litem_t&) { return true; };
  struct case_t {
    const char* why;
    std::int32_t kind;
    std::int32_t category;
    std::int32_t outcome;
    std::size_t lines;
  } cases[] = {
      {"an ordinary object vanishes without message 246", 6, 0, 1, 1},
      {"a fragile item shatters with message 246", 10, 0x21000061, 3, 2},
      {"kind 11 is no item", 11, 0x21000061, 1, 1},
      {"another category", 6, 0x21000060, 1, 1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.why);
    act::action_t act;
    act.aim_area = {6, 3, 7, 4};
    auto thrown = Lay({1, 2}, 1, c.kind, c.category);
    EXPECT_FALSE(logic::land_thrown_object(world, act, *user_, throw_, thrown, nowhere, shattering));
    EXPECT_FALSE(OnFloor(*thrown));
    ASSERT_NE(act.move, nullptr);
    EXPECT_EQ(act.move->outcome, c.outcome);
    EXPECT_EQ(act.move->to_cell, (grid_point_t{6, 3})) << "toward the focus";
    // The step time is the whole time divided by the cell count, where a count below 1 is taken as
    // 1 so that a very short flight does not divide by nearly nothing.
    EXPECT_FLOAT_EQ(act.move->step_time * std::max(1.0f, act.move->count), 1.0f) << "no arc: one second";
    EXPECT_EQ(act.log_suborders.size(), c.lines);
  }
  act::action_t unaimed;
  auto dropped = Lay({1, 2}, 1);
  // The action's aim area was never set, so the thrower's own cell takes the place of the focus.
  EXPECT_FALSE(logic::land_thrown_object(world, unaimed, *user_, throw_, dropped, nowhere, shattering));
  ASSERT_NE(unaimed.move, nullptr);
  EXPECT_EQ(unaimed.move->to_cell, from) << "no aim: it vanishes where it was thrown from";
  // Not a throw: nothing happens to the object.
  act::action_t untouched;
  auto kept = Lay({0, 3}, 1);
  // The record has kind 2. The finder would have offered a cell, so only the kind keeps the object
  // where it lies.
  EXPECT_FALSE(logic::land_thrown_object(world, untouched, *user_, Costing(0, 0), kept, found, shattering));
  EXPECT_TRUE(OnFloor(*kept));
  EXPECT_EQ(untouched.move, nullptr);
}

TEST_F(ThrownObjectTest, TheActOrderNotesTheFirstUsedItemSlotOnly) {
  logic::note_item_use(act_, nullptr, 3);
  EXPECT_EQ(act_.item_use, nullptr) << "no slot, no record";
  velkor::data::item_t first;
  first.id = 0x21100101;
  velkor::data::item_t second;
  second.id = 0x21100102;
  logic::note_item_use(act_, &first, 2);
  // The record is already there, so the second slot changes neither the id nor the index.
  logic::note_item_use(act_, &second, 5);
  ASSERT_NE(act_.item_use, nullptr);
  EXPECT_EQ(act_.item_use->item_id, first.id);
  EXPECT_EQ(act_.item_use->bag_index, 2);
}

TEST_F(ThrownObjectTest, ACarriedObjectLosesOneOfItsCountOrLeavesTheFloor) {
  system_t& world = *current_system();
  auto stack = Lay({2, 2}, 3);
  logic::consume_carried_object(world, act_, stack);
  // One of three is used and the stack stays on the floor, so the action needs no record about it.
  EXPECT_EQ(stack->item.count(), 2);
  EXPECT_TRUE(OnFloor(*stack));
  EXPECT_TRUE(act_.subjects.empty());
  auto single = Lay({2, 3}, 1);
  logic::consume_carried_object(world, act_, single);
  EXPECT_FALSE(OnFloor(*single));
  ASSERT_EQ(act_.subjects.size(), 1u);
  EXPECT_EQ(act_.subjects[0].serial, single->serial);
  // The last one takes the object off the floor, and the action says so in a target record of its
  // own, marked with this value.
  EXPECT_EQ(act_.subjects[0].result_value, act::subject_t::kTakenOff);
}

TEST_F(UseCostsTest, AThrowFliesBySpeedOnlyWithItsParameterSet) {
  skillinf_t record = Costing(0, 0);
  record.params[0] = 4;
  // Without the arc factor the speed of 4 is ignored and the flight takes one second. With 0.5 set
  // it takes 6 / 4 = 1.5.
  EXPECT_DOUBLE_EQ(logic::throw_flight_time(record, 6.0), 1.0);
  record.factors[0] = 0.5f;
  EXPECT_DOUBLE_EQ(logic::throw_flight_time(record, 6.0), 1.5);
  record.params[0] = 0;
  // A speed of 0 falls back to one second even with the arc set, since the distance cannot be
  // divided by it.
  EXPECT_DOUBLE_EQ(logic::throw_flight_time(record, 6.0), 1.0);
}

}  // namespace use_costs_test
