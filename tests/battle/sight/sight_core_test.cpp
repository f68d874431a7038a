// The sight core and the step follow-ups: the sight hole made in a corridor and given up in a
// room, what is shown, hidden and listed, a vision change, the view of a unit that steps in or
// out of the player's room, the units stepped on, and the sense aura of passive 79.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "battle/sight/player_sight.h"
#include "battle/sight/sense_aura.h"
#include "battle/sight/step_followup.h"
#include "tests/battle/logic/order_kinds.h"
#include "tests/battle/sight/sight_fixture.h"

namespace sight_core_test {

using namespace velkor::battle;
using rules_test::Kinds;
using sight_test::Cell;

// Tests set units on the floor, run a sight function that fills an order list, then check the
// orders, the player's state in Pc() and the units' attachments. In a corridor, or when blind, the
// player owns a sight hole in Pc().sight whose value is the range of sight; in a room a seeing
// player has none. A unit with a non-null attachment is hidden. Find walks the list in order and
// returns the first order of the asked type, or null. The pointer is borrowed and lasts only as
// long as the list keeps that order.
template <class Order>
const Order* Find(const act::orders_t& orders) {
  for (const auto& order : orders)
    if (const auto* found = dynamic_cast<const Order*>(order.get())) return found;
  return nullptr;
}

class SightCoreTest : public sight_test::SightTest {
 protected:
  // Each call returns a new list, but the sight hole and the attachments stay as the call left
  // them. Tests use this by calling it once to set a state up and again to watch it change.
  act::orders_t React(unit::vision_t vision, bool immediate = false, bool force = false) {
    act::orders_t orders;
    sight::run_sight_reactions(orders, *player_, sight::cell_of_unit(*player_), vision, immediate, force);
    return orders;
  }
};

TEST_F(SightCoreTest, ACorridorOpensTheSightHoleAndShowsOnlyWhatLiesWithinIt) {
  Player(5, 1);
  auto near = Enemy(6, 1);
  auto far = Enemy(10, 1);
  // With range 2 from (5, 1), the enemy at x = 6 is one cell away and stays in view, while the one
  // at x = 10 is five away and gets hidden.
  const act::orders_t orders = React({2, false});
  ASSERT_TRUE(Pc().sight);
  EXPECT_EQ(*Pc().sight, 2u);
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"scope", "hides", "marker_blind", "marker"}));
  const auto* scope = Find<act::scope_t>(orders);
  EXPECT_EQ(scope->subject, 0) << "no subject without the immediate flag";
  EXPECT_EQ(scope->barrier, 1);
  // The order refers to the hole weakly, so lock() gives it back only while an owner such as
  // Pc().sight still holds it.
  EXPECT_EQ(scope->holder.lock(), Pc().sight);
  ASSERT_NE(Find<act::hides_t>(orders), nullptr);
  EXPECT_EQ(Find<act::hides_t>(orders)->serials(), (std::vector<std::int32_t>{far->serial}));
  ASSERT_NE(Find<act::marker_t>(orders), nullptr);
  EXPECT_EQ(Find<act::marker_t>(orders)->markers, (std::pmr::set<std::int32_t>{near->serial}));
  EXPECT_EQ(Pc().seen.blind, 2);
}

TEST_F(SightCoreTest, EnteringARoomGivesUpTheSightHoleAndRevealsTheRoom) {
  Player(8, 1);
  auto inside = Enemy(11, 2);
  auto behind = Enemy(5, 1);
  // Run for its effects alone: it opens the hole at (8, 1) and hides both enemies, each three
  // cells off along x and so beyond range 2. Without it the attachment checks below would pass on
  // units that were never hidden.
  React({2, false});
  // This copy keeps the hole alive and comparable after the second reaction has emptied
  // Pc().sight.
  const std::shared_ptr<std::uint32_t> hole = Pc().sight;
  ASSERT_TRUE(hole);
  MoveTo(*player_, 9, 1);
  const act::orders_t orders = React({2, false});
  EXPECT_FALSE(Pc().sight);
  const auto* discards = Find<act::discard_t>(orders);
  ASSERT_NE(discards, nullptr);
  EXPECT_NE(std::find(discards->objects.begin(), discards->objects.end(), hole), discards->objects.end())
      << "the old sight hole goes with the discards";
  EXPECT_FALSE(inside->attachment) << "the enemy of the room is shown again";
  EXPECT_FALSE(behind->attachment) << "in a room every unit is shown";
  ASSERT_NE(Find<act::marker_t>(orders), nullptr);
  // Being shown and being listed are separate: the enemy at (5, 1) loses its attachment but gets
  // no marker, as it stands outside the room.
  EXPECT_EQ(Find<act::marker_t>(orders)->markers, (std::pmr::set<std::int32_t>{inside->serial}))
      << "only the seen";
}

TEST_F(SightCoreTest, WithinARoomTheRoomIsRevealedAgainOnlyWhenAFlagAsks) {
  Player(1, 1);
  auto enemy = Enemy(2, 2);
  // Set by hand so that the enemy starts out hidden. Whether the attachment is gone afterwards
  // tells if the room was walked.
  enemy->attachment = std::make_shared<int>(0);
  // The list is a temporary that dies with this statement, so the pointer may be compared with
  // null here but not kept.
  EXPECT_EQ(Find<act::discard_t>(React({2, false})), nullptr);
  EXPECT_TRUE(enemy->attachment) << "no flag: the room is not walked";
  const act::orders_t forced = React({2, false}, false, true);
  EXPECT_FALSE(enemy->attachment);
  EXPECT_NE(Find<act::marker_t>(forced), nullptr);
}

TEST_F(SightCoreTest, AChangedVisionValueReplacesTheSightHole) {
  Player(6, 1);
  React({2, false});
  const std::shared_ptr<std::uint32_t> old_hole = Pc().sight;
  // Going from range 2 to 3 makes a new shared value instead of writing into the old one, so a
  // holder of the old hole still reads 2. The old hole leaves through the discards.
  const act::orders_t orders = React({3, false});
  ASSERT_TRUE(Pc().sight);
  EXPECT_NE(Pc().sight, old_hole);
  EXPECT_EQ(*Pc().sight, 3u);
  EXPECT_NE(Find<act::scope_t>(orders), nullptr);
  ASSERT_NE(Find<act::discard_t>(orders), nullptr);
  EXPECT_EQ(Find<act::discard_t>(orders)->objects.front(), old_hole);
  EXPECT_EQ(Find<act::scope_t>(React({3, false})), nullptr) << "the same value keeps the hole";
}

TEST_F(SightCoreTest, BlindVisionInARoomSeesOnlyByRange) {
  Player(1, 1);
  auto enemy = Enemy(3, 1);
  // The enemy stands in the same room two cells away, yet range 0 doesn't reach it, so it is
  // hidden as it would be in a corridor.
  const act::orders_t orders = React({0, true});
  ASSERT_TRUE(Pc().sight) << "blind, the room counts as a corridor";
  ASSERT_NE(Find<act::hides_t>(orders), nullptr);
  EXPECT_EQ(Find<act::hides_t>(orders)->serials(), (std::vector<std::int32_t>{enemy->serial}));
  const auto* blind = Find<act::marker_blind_t>(orders);
  ASSERT_NE(blind, nullptr);
  EXPECT_EQ(blind->blind, 1);
}

// A unit steps while the player stands in room 0 without a sight hole.
TEST_F(SightCoreTest, AUnitSteppingIntoOrOutOfThePlayersRoomIsShownAndListedThere) {
  struct case_t {
    const char* name;
    std::int32_t from_x, to_x;
    bool viewed;
    bool listed;
  } cases[] = {
      {"into the room", 4, 3, true, true},
      {"out of the room", 3, 4, true, false},
      {"along the corridor", 6, 7, false, false},
      {"in place in the corridor", 7, 7, true, false},
  };
  Player(1, 1);
  for (const case_t& c : cases) {
    // The enemy is placed on its destination before the follow-up runs, and the cell it came from
    // is passed separately. With the room ending at x = 3, the step from 4 to 3 enters it and the
    // step from 3 to 4 leaves it.
    auto enemy = Enemy(c.to_x, 1);
    act::orders_t orders;
    sight::npc_step_followup_into(orders, *enemy, Cell(c.from_x, 1));
    const auto* markers = Find<act::marker_t>(orders);
    EXPECT_EQ(!orders.empty(), c.viewed) << c.name;
    // The null check comes first, so a row that produces no marker order counts as not listed.
    EXPECT_EQ(markers != nullptr && markers->markers.contains(enemy->serial), c.listed) << c.name;
    // Takes the enemy off the floor so that the next row's follow-up meets one enemy again.
    system_->units.erase(enemy->serial);
  }
}

TEST_F(SightCoreTest, WithASightHoleASteppingUnitIsShownOrHiddenBySight) {
  Player(6, 1);
  React({2, false});
  // Both enemies are placed after the reaction, so the follow-ups alone decide about them. From
  // (6, 1) with range 2, x = 7 is in reach and x = 10 is four cells away.
  auto near = Enemy(7, 1);
  auto far = Enemy(10, 1);
  act::orders_t orders;
  sight::npc_step_followup_into(orders, *near, Cell(8, 1));
  sight::npc_step_followup_into(orders, *far, Cell(9, 1));
  EXPECT_FALSE(near->attachment);
  EXPECT_TRUE(far->attachment);
  ASSERT_NE(Find<act::hides_t>(orders), nullptr);
  EXPECT_EQ(Find<act::hides_t>(orders)->serials(), (std::vector<std::int32_t>{far->serial}));
  EXPECT_EQ(Find<act::marker_blind_t>(orders), nullptr) << "a step follow-up shows no blind state";
}

TEST_F(SightCoreTest, StepsKeepTheWorldTurnsHistoryAndNoteUnitsSteppedOn) {
  // The references are used after infos_ has grown again, so it must be a container whose elements
  // stay in place.
  auto& stepper_info = infos_.emplace_back(battle_test::UnitInfo(0x21000700));
  reinterpret_cast<std::uint8_t*>(&stepper_info)[0x4a] = 0x01;
  auto& trap_info = infos_.emplace_back(battle_test::UnitInfo(0x21000701));
  reinterpret_cast<std::uint8_t*>(&trap_info)[0x45] = 0x40;
  auto stepper = Place({2, 1}, 0x0100);
  stepper->info = &stepper_info;
  auto under = Place({2, 1}, 0x0100);
  under->info = &trap_info;
  // This unit has the same record as the one underfoot but stands one cell further on. Its absence
  // from the queue shows that the cell matters as well as the record.
  auto beside = Place({3, 1}, 0x0100);
  beside->info = &trap_info;
  system_->turn.turn_count = 4;
  sight::npc_step_followup(*stepper, Cell(2, 1), Cell(1, 1), 0, {}, {});
  ASSERT_TRUE(system_->interrupts);
  EXPECT_EQ(std::vector<std::int32_t>(system_->interrupts->begin(), system_->interrupts->end()),
            (std::vector<std::int32_t>{under->serial}));
  EXPECT_EQ(stepper->get_controller().history,
            (std::deque<logic::cell_t>{static_cast<logic::cell_t>(Cell(2, 1)),
                                       static_cast<logic::cell_t>(Cell(1, 1))}));
  // The stepper now has the record of the units that get stepped on, and it shares (2, 1) with one
  // of them. Nothing is queued, so the stepper's own record decides whether a step sets others
  // off.
  stepper->info = &trap_info;
  // Cleared first, since the entry from the step above would otherwise fail the check that nothing
  // was queued.
  system_->interrupts.reset();
  sight::npc_step_followup(*stepper, Cell(2, 1), Cell(2, 1), 0, {}, {});
  EXPECT_FALSE(system_->interrupts) << "only a unit that sets them off queues them, never itself";
  system_->interrupts.reset();
}

TEST_F(SightCoreTest, TheSenseStateFollowsPassive79TheSensedObjectAndTheSenseOffBit) {
  auto sensing = Enemy(2, 1, sight_test::kSensingRace);
  auto plain = Enemy(3, 1);
  infos_.push_back(battle_test::UnitInfo(1014));
  unit::object_args_t args;
  args.owner = system_;
  args.serial = unit::take_serial(*system_->next_serial);
  args.info = &infos_.back();
  // The object shares the sensing enemy's cell (2, 1) but counts as underfoot only once it is
  // added to the lowers, so the checks before that find nothing.
  auto object = std::make_shared<unit::lower_t>(args);
  object->point = {2, 1};
  std::vector<bool> heard;
  const sight::sense_callback_t listen = [&heard](bool on) { heard.push_back(on); };
  logic::log_t& controller = sensing->get_controller();

  EXPECT_FALSE(sight::check_sense(*plain, plain->get_controller(), listen)) << "no passive 79, never sensing";
  // The return value says whether the state changed, not whether sensing is on. A new controller
  // counts as neither on nor off, so even the first check that finds nothing reports a change and
  // stores -1.
  EXPECT_TRUE(sight::check_sense(*sensing, controller, listen)) << "nothing underfoot: off";
  EXPECT_EQ(controller.sense_turns, -1);
  EXPECT_FALSE(sight::check_sense(*sensing, controller, listen)) << "unchanged";
  system_->lowers.add(std::move(object));
  EXPECT_TRUE(sight::check_sense(*sensing, controller, listen)) << "on the sensed object";
  EXPECT_EQ(controller.sense_turns, 1);
  // Off the object the sense turns off again. That change is needed before the bit is set, or the
  // next check would find sensing already on and report nothing.
  MoveTo(*sensing, 1, 1);
  sight::check_sense(*sensing, controller, listen);
  *system_->floor_event |= 0x200;
  EXPECT_TRUE(sight::check_sense(*sensing, controller, listen)) << "the sense-off bit senses everywhere";
  // One entry for each change: off at first, on over the object, off after the move, on through
  // the bit. The unchanged check and the enemy without the passive add none.
  EXPECT_EQ(heard, (std::vector<bool>{false, true, false, true}));

  logic::log_t& other = plain->get_controller();
  // Set to on by hand, as a unit without passive 79 doesn't get there through these checks.
  other.sense_turns = 1;
  EXPECT_TRUE(sight::check_sense(*plain, other, listen)) << "a unit that lost passive 79 turns off once";
  EXPECT_EQ(other.sense_turns, -1);
  EXPECT_EQ(heard.back(), false);
}

TEST_F(SightCoreTest, TheSenseAuraAndTheScopeOrdersStopOnlyWhenAsked) {
  Player(1, 1);
  act::orders_t orders;
  sight::append_sense_aura(orders, *player_, true, false);
  sight::append_sense_aura(orders, *player_, false, true);
  // The four calls append to one list, so the auras sit at 0 and 1 and the scopes at 2 and 3. The
  // cast to a reference throws if another kind of order is there.
  const auto& stopping = dynamic_cast<const act::change_aura_t&>(*orders[0]);
  EXPECT_EQ(stopping.subject, player_->serial);
  EXPECT_EQ(stopping.serial, player_->serial);
  EXPECT_EQ(stopping.aura_kind, 2);
  EXPECT_TRUE(stopping.on);
  EXPECT_EQ(stopping.barrier, 1);
  // The last argument is inverted into the barrier: false gives 1 and true gives 0. The scope
  // orders below follow the same rule, and there the flag also fills in the subject.
  EXPECT_EQ(dynamic_cast<const act::change_aura_t&>(*orders[1]).barrier, 0);

  const auto hole = std::make_shared<unsigned int>(3);
  sight::append_scope(orders, *player_, 3, hole, false);
  sight::append_scope(orders, *player_, 3, hole, true);
  const auto& plain = dynamic_cast<const act::scope_t&>(*orders[2]);
  const auto& subject = dynamic_cast<const act::scope_t&>(*orders[3]);
  EXPECT_EQ(plain.subject, 0);
  EXPECT_EQ(plain.barrier, 1);
  EXPECT_EQ(plain.mode, 0);
  EXPECT_EQ(subject.subject, player_->serial);
  EXPECT_EQ(subject.barrier, 0);
  EXPECT_EQ(subject.holder.lock(), hole);
}

}  // namespace sight_core_test
