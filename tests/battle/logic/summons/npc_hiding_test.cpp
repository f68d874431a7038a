// Hiding computer-controlled units: the checks of enemies and companions, their hide values and
// activity, and the hide and show sequences as orders and as suborders.
#include "battle/logic/summons/npc_hiding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/views/view_orders.h"
#include "battle/core/controller_hooks.h"
#include "battle/core/recording_view.h"
#include "battle/core/rule_calls.h"
#include "battle/logic/floor/presentation_helpers.h"
#include "data/party/player_status_record.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/order_kinds.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/tree/packed_writer.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kEnemyRace = 0x21000200;
constexpr std::int32_t kValetRace = 0x21000300;
constexpr std::int32_t kHiderRace = 0x21000400;
constexpr std::int32_t kBlessing = 0x24000030;  // a condition entry that gives passive 29

using rules_test::Kinds;

// A unit whose check result and hide value the test sets.
class HidingUnit : public battle_test::TestUnit {
 public:
  using TestUnit::TestUnit;
  // The answer ignores the force argument, so what a test sees depends only on the value it set.
  std::int32_t check_awareness(bool) override { return result; }
  double get_hide_value() const override { return value; }
  std::int32_t result = 0;
  // Equal to the awareness value that Hider sets, so a first hide cannot be explained by a changed
  // value, only by the missing token.
  double value = 1.0;
};

// Enemies and companions run the real checks, which answer 1 to hide, 2 to show and 0 to leave
// things as they are; HidingUnit replaces the check so that the order sequences can be tested
// alone. The reservations, rule calls and controller hooks are global, so they are saved here and
// put back in TearDown.
class NpcHidingTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit",
                                   {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kEnemyRace),
                                    battle_test::UnitInfo(kValetRace), battle_test::UnitInfo(kHiderRace)});
    // The companion race gets passive 91 twice, with 0.25 and 0.75, so a test can tell the largest
    // value from the first one or the sum.
    Write<velkor::info::passiveinf_t>(
        "btPassive", {game_tables::Passive(kValetRace, 91, 0, 0.25f),
                      game_tables::Passive(kValetRace, 91, 0, 0.75f), game_tables::Passive(kBlessing, 29)});
    system_ = &Start();
    // Turn 1 has a rule of its own that postpones the check, so the tests start at turn 5 and the
    // one about the first turn sets the count back.
    system_->turn.turn_count = 5;
    saved_reserves_ = velkor::data::make_reserves();
    // The swap leaves the global store with the empty records and keeps the real ones in the
    // member; the same swap in TearDown reverses it.
    std::swap(saved_reserves_->records, velkor::data::reserves().records);
  }
  void TearDown() override {
    std::swap(saved_reserves_->records, velkor::data::reserves().records);
    install_rule_calls(saved_calls_);
    install_controller_hooks(saved_hooks_);
    RulesTest::TearDown();
  }

  std::shared_ptr<unit::enemy_unit_t> Enemy(grid_point_t cell) {
    auto enemy = rules_test::AddEnemy(*system_, kEnemyRace, cell);
    // The enemy race has no passive that would make it a hiding unit, so the flag is set by hand.
    // Valet does not need this, because passive 91 does it.
    enemy->aware_enabled = true;
    return enemy;
  }
  std::shared_ptr<unit::valet_unit_t> Valet(grid_point_t cell) {
    return rules_test::AddValet(*system_, kValetRace, cell);
  }
  std::shared_ptr<HidingUnit> Hider(grid_point_t cell) {
    auto unit = rules_test::AddNpc<HidingUnit, unit::object_args_t>(*system_, kHiderRace, cell, 0x100);
    unit->aware_enabled = true;
    unit->awareness_value = 1.0;
    return unit;
  }
  void Reserve(std::int32_t kind, std::int32_t owner, std::int32_t value = 0) {
    velkor::tree_array_writer_t writer;
    // The five fields are written as a packed array and read back, since a reservation is
    // constructed from tree nodes. The owner comes first and the value fourth.
    for (std::int32_t field : {owner, 1, 3, value, 0}) writer.write_int(field);
    const std::vector<std::uint8_t> bytes = writer.finish();
    const std::uint8_t* position = bytes.data();
    const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
    // The cursor points into the array held by root, and the record's constructor reads through
    // it, so root has to stay alive until the record is made.
    const packed_node_t* cursor = root.array()->data();
    const packed_node_t* end = cursor + root.array()->size();
    std::unique_ptr<velkor::data::reserve_t<0>> record;
    // The kind is a template argument and cannot be chosen at run time, hence one branch for each.
    // Callers may pass only 1 or 2; with another kind the stored record would be null.
    if (kind == 1) record = std::make_unique<velkor::data::reserve_t<1>>(cursor, end);
    if (kind == 2) record = std::make_unique<velkor::data::reserve_t<2>>(cursor, end);
    velkor::data::reserves().records.emplace(kind, std::move(record));
  }
  // The unit's actor on the recording view, made when missing.
  velkor::Interface::recorded_actor_t& Actor(std::int32_t serial) {
    auto* view = dynamic_cast<velkor::Interface::recording_view_t*>(system_->view.get());
    // A reference to the map's slot, not a copy, so that an actor made here is also the one the
    // view finds later.
    std::shared_ptr<velkor::Interface::recorded_actor_t>& actor = view->actors[serial];
    if (!actor) actor = std::make_shared<velkor::Interface::recorded_actor_t>();
    actor->serial = serial;
    return *actor;
  }

  system_t* system_ = nullptr;
  rule_calls_t saved_calls_ = rule_calls();
  controller_hooks_t saved_hooks_ = controller_hooks();
  std::unique_ptr<velkor::data::reserves_t> saved_reserves_;
};

TEST_F(NpcHidingTest, AnEnemyHidesFromThePlayerWithinFourCells) {
  auto player = AddPlayer(kPlayerRace, {0, 0}, 30.0);
  struct {
    grid_point_t cell;
    double player_hp;
    std::int32_t result;
  } cases[] = {{{4, 0}, 30.0, 1}, {{4, 3}, 30.0, 1}, {{5, 0}, 30.0, 2}, {{1, 1}, 0.5, 2}};
  for (const auto& c : cases) {
    player->store_hp(c.player_hp);
    auto enemy = Enemy(c.cell);
    EXPECT_EQ(enemy->check_awareness(false), c.result) << c.cell.x << "," << c.cell.z;
    // The state remembers the turn at which the player was near, here the 5 from SetUp, and stays
    // 0 for an enemy that has not noticed anyone.
    EXPECT_EQ(enemy->get_ai()->awareness_state, c.result == 1 ? 5u : 0u);
    EXPECT_EQ(enemy->get_hide_value(), 0.0);
    system_->units.erase(enemy->serial);
  }
  auto plain = Enemy({1, 0});
  plain->aware_enabled = false;
  EXPECT_EQ(plain->check_awareness(true), 0) << "a unit that does not hide never answers";
  // Being engaged makes a unit inactive only if it is one that hides.
  plain->get_ai()->engaged = true;
  EXPECT_FALSE(plain->ai_inactive());
}

TEST_F(NpcHidingTest, TheLastNearTurnKeepsAUnitHiddenForOneMoreTurn) {
  auto player = AddPlayer(kPlayerRace, {0, 0}, 30.0);
  auto enemy = Enemy({2, 0});
  ASSERT_EQ(enemy->check_awareness(false), 1);
  // The two are moved to opposite sides, five columns apart, so from here on the answer depends
  // only on the near turn remembered from turn 5.
  player->area = {0, 3, 1, 4};
  enemy->area = {5, 0, 6, 1};
  system_->turn.turn_count = 6;
  EXPECT_EQ(enemy->check_awareness(false), 0) << "turn t + 1";
  // Force skips the turn of grace, which otherwise lasts while the turn count is at most one above
  // the remembered turn: 6 still waits, 7 shows.
  EXPECT_EQ(enemy->check_awareness(true), 2) << "force shows it at once";
  system_->turn.turn_count = 7;
  EXPECT_EQ(enemy->check_awareness(false), 2) << "turn t + 2";
}

TEST_F(NpcHidingTest, OnTheFirstTurnTheCheckWaitsForTheControllerUnlessALookIsRequested) {
  AddPlayer(kPlayerRace, {0, 0}, 30.0);
  system_->turn.turn_count = 1;
  auto enemy = Enemy({1, 0});
  EXPECT_EQ(enemy->check_awareness(false), 0);
  // An unforced check answers 0 and enters the unit in the controller's table instead of looking,
  // even though the player stands right next to it.
  EXPECT_EQ(system_->controller_state.table.count(enemy->serial), 1u) << "postponed";
  EXPECT_EQ(enemy->check_awareness(true), 2) << "with force, without looking";
  // The answer 2 came without a look, so no near turn was recorded.
  EXPECT_EQ(enemy->get_ai()->awareness_state, 0u);

  // The request lets the check look on the first turn. It is used up by that one check, which also
  // takes the unit out of the table.
  enemy->look_requested = true;
  EXPECT_EQ(enemy->check_awareness(false), 1);
  EXPECT_FALSE(enemy->look_requested);
  EXPECT_EQ(system_->controller_state.table.count(enemy->serial), 0u);
}

TEST_F(NpcHidingTest, ACompanionHidesFromUnitsOutsideBothSidesAndRemembersThem) {
  AddPlayer(kPlayerRace, {0, 3}, 30.0);
  auto valet = Valet({0, 0});
  valet->aware_enabled = true;
  auto companion = Place({1, 0}, 0x0002);
  auto special_info = battle_test::UnitInfo(0x21000500, 1, 50.0f, 0x02);
  auto special = Place({1, 1}, 0x0100);
  // The unit keeps a plain pointer to this local record, so special_info has to outlive the checks
  // below.
  special->info = &special_info;
  auto far_enemy = Place({5, 0}, 0x0100);
  // Each of the three units fails for one reason only: its side, its special flag, or its distance
  // of five columns. No near turn has been recorded yet, so the answer is 2 and not 0.
  EXPECT_EQ(valet->check_awareness(false), 2) << "companions, special units and far units are not noticed";

  auto near_enemy = Place({4, 2}, 0x0100);
  EXPECT_EQ(valet->check_awareness(false), 1);
  // The companion holds the noticed unit weakly, so remembering it does not keep it alive.
  EXPECT_EQ(valet->noticed_enemy.lock(), near_enemy);
  // With this type a unit newly met would be ignored, like the companion at (1, 0); the side is
  // tested only when a unit is first noticed.
  near_enemy->type = 0x0002;
  EXPECT_EQ(valet->check_awareness(false), 1) << "the remembered unit counts whatever its side";
  near_enemy->raw_hp = 0.0;
  // A remembered unit without hit points no longer counts. The answer is still 0 and not 2,
  // because the near turn was recorded in this same turn 5.
  EXPECT_EQ(valet->check_awareness(false), 0) << "nobody near since this turn";
}

TEST_F(NpcHidingTest, ACompanionHidesWithItsLargestPassive91ValueUnlessThePlayerHasPassive29) {
  auto player = AddPlayer(kPlayerRace, {0, 3}, 30.0);
  auto valet = Valet({0, 0});
  EXPECT_TRUE(valet->aware_enabled) << "passive 91 makes it a hiding unit";
  EXPECT_EQ(valet->get_hide_value(), 0.75);
  velkor::data::condition_entry_t entry;
  entry.condition_id = kBlessing;
  // The passive is filed under its kind with the entry pointing at the table record, so that the
  // player has passive 29 as if the condition had been given.
  for (const auto& record : velkor::info::equal_range_passiveinf(kBlessing)) {
    entry.source = &record;
    velkor::data::player_status().get_for_write().passives.append(velkor::data::passive_kind(record.kind),
                                                                  entry);
  }
  EXPECT_EQ(valet->get_hide_value(), 0.0);
  valet->aware_enabled = false;
  // The passives are taken away again, so the 0.0 that follows comes from the cleared flag alone.
  velkor::data::player_status().get_for_write().passives = {};
  EXPECT_EQ(valet->get_hide_value(), 0.0) << "not a hiding unit";
}

TEST_F(NpcHidingTest, AnEnemyOffTheFloorOrHiddenIsInactive) {
  auto enemy = Enemy({1, 0});
  EXPECT_TRUE(enemy->is_active());
  enemy->get_ai()->engaged = true;
  EXPECT_FALSE(enemy->is_active());
  // Reset so that the next two checks depend only on the position and the type.
  enemy->get_ai()->engaged = false;
  enemy->area = {-100, -100, -99, -99};
  // 0x100 is bit 8; the type 0x200 below lacks it, and then the position off the floor decides.
  EXPECT_TRUE(enemy->is_active()) << "type bit 8 counts it placed";
  enemy->type = 0x200;
  EXPECT_FALSE(enemy->is_active()) << "not placed";
}

TEST_F(NpcHidingTest, TheFirstHideMakesTheTokenAndBindsTheOrderToItsTrigger) {
  auto unit = Hider({0, 0});
  auto trigger = Place({1, 0}, 0x0001);
  // The action has to be in the list before the call, because hiding writes its marks into the
  // action it finds there.
  act::orders_t orders{std::make_shared<act::action_t>()};
  auto& decided = static_cast<act::action_t&>(*orders[0]);
  decided.subjects.resize(2);
  // Not hidden but already decided: a mark with the second field set must survive, while the
  // untouched mark of subject 0 is filled in.
  decided.subjects[1].hide_mark = {false, true};
  logic::append_hide_orders(*unit, orders, nullptr);
  ASSERT_TRUE(unit->hide_token) << "even at the value 1.0";
  EXPECT_TRUE(unit->ai_inactive());
  EXPECT_TRUE(decided.subject_hide_mark.hidden && decided.subject_hide_mark.decided);
  EXPECT_TRUE(decided.subjects[0].hide_mark.hidden);
  EXPECT_FALSE(decided.subjects[1].hide_mark.hidden) << "a decided mark stays";
  ASSERT_EQ(Kinds(orders), (std::vector<std::string>{"action", "hide"}));
  const auto& hide = static_cast<const act::hide_t&>(*orders[1]);
  // The order refers to the token weakly and the unit owns it, so the hide lasts no longer than
  // the unit keeps the token.
  EXPECT_EQ(hide.owner.lock(), unit->hide_token);
  EXPECT_EQ(hide.duration, 1.0);
  EXPECT_EQ(hide.mode, 2);
  // Without a trigger the order is addressed to the hiding unit itself.
  EXPECT_EQ(std::vector<int>({hide.subject, hide.barrier, hide.option_a}),
            std::vector<int>({unit->serial, 1, 0}));

  const std::shared_ptr<int> token = unit->hide_token;
  act::orders_t again;
  // Orders are made when there is no token or when the value differs from the remembered one;
  // neither holds here.
  logic::append_hide_orders(*unit, again, trigger.get());
  EXPECT_TRUE(again.empty()) << "the same value with a token changes nothing";

  struct {
    bool actor_hidden;
    int stopper;
    int flag;
  } cases[] = {{false, 0, 0}, {true, 1, 1}};
  for (const auto& c : cases) {
    // The value goes to 1.5 and then to 2.0, so each round differs from the remembered value and
    // produces an order.
    unit->value += 0.5;
    Actor(unit->serial).hidden = c.actor_hidden;
    act::orders_t triggered;
    logic::append_hide_orders(*unit, triggered, trigger.get());
    ASSERT_EQ(triggered.size(), 1u);
    const auto& bound = static_cast<const act::hide_t&>(*triggered[0]);
    // With a trigger the order is addressed to that unit, and the other two numbers depend on
    // whether the actor is already hidden on the view: 0 and 0 if it is shown, 1 and 1 if not.
    EXPECT_EQ(std::vector<int>({bound.subject, bound.barrier, bound.option_a}),
              std::vector<int>({trigger->serial, c.stopper, c.flag}));
    EXPECT_EQ(unit->hide_token, token) << "a changed value keeps the token";
    EXPECT_EQ(unit->awareness_value, unit->value);
  }
}

TEST_F(NpcHidingTest, ShowingAgainReleasesTheOldTokenAndOnlyAShownActorGetsARequest) {
  auto unit = Hider({0, 0});
  auto trigger = Place({1, 0}, 0x0001);
  act::orders_t orders;
  logic::append_show_orders(*unit, orders, true, nullptr);
  EXPECT_TRUE(orders.empty()) << "nothing to show without a token";

  logic::append_hide_orders(*unit, orders, nullptr);
  // Held weakly, so the test itself does not keep the token alive. It can still be locked later
  // only because the discard order has taken it over from the unit.
  std::weak_ptr<int> old_token = unit->hide_token;
  orders = {std::make_shared<act::action_t>()};
  // The third argument asks for a request: with it the list gets a show order and a wait, without
  // it just the discard of the token.
  logic::append_show_orders(*unit, orders, true, trigger.get());
  ASSERT_EQ(Kinds(orders), (std::vector<std::string>{"action", "show", "waited_discard", "discard"}));
  const auto& show = static_cast<const act::show_t&>(*orders[1]);
  const auto& wait = static_cast<const act::waited_discard_t&>(*orders[2]);
  const auto& discard = static_cast<const act::discard_t&>(*orders[3]);
  EXPECT_EQ(show.owner.lock(), wait.objects.front()) << "the request lives until the wait ends";
  // The show order goes to the unit although a trigger was given.
  EXPECT_EQ(std::vector<int>({show.subject, show.barrier, show.mode, show.option_a}),
            std::vector<int>({unit->serial, 1, 1, 1}));
  EXPECT_EQ(wait.delay, 0.1);
  EXPECT_EQ(discard.objects.front(), old_token.lock());
  EXPECT_EQ(discard.subject, unit->serial) << "a shown actor's discard is the unit's";
  EXPECT_FALSE(unit->hide_token);
  EXPECT_EQ(unit->awareness_value, 1.0);
  EXPECT_FALSE(unit->ai_inactive());
  const auto& action = static_cast<const act::action_t&>(*orders[0]);
  // The mark is decided with hidden left false, which tells an action of a shown unit from one
  // that nobody has marked.
  EXPECT_TRUE(action.subject_hide_mark.decided);
  EXPECT_FALSE(action.subject_hide_mark.hidden);

  // Hiding once more gives the unit a new token, so that the quiet variant has something to
  // release.
  logic::append_hide_orders(*unit, orders, nullptr);
  act::orders_t quiet;
  logic::append_show_orders(*unit, quiet, false, trigger.get());
  ASSERT_EQ(Kinds(quiet), std::vector<std::string>{"discard"});
  // Without a request no actor is shown by its own order, so the discard is bound to the trigger.
  EXPECT_EQ(static_cast<const act::discard_t&>(*quiet[0]).subject, trigger->serial);
}

TEST_F(NpcHidingTest, TheSuborderSequencesHideWithOneEntryAndShowWithTimedReleases) {
  auto unit = Hider({0, 0});
  unit->value = 0.5;
  act::action_t action;
  // The action is built by hand, so the system it belongs to has to be entered before suborders
  // are appended.
  action.world = system_;
  logic::append_hide_suborders(*unit, action);
  ASSERT_EQ(Kinds(action), std::vector<std::string>{"hides_7"});
  const auto& hides = static_cast<const act::hides_so<7>&>(*action.log_suborders[0]);
  ASSERT_EQ(hides.items.size(), 1u);
  // One entry holds the serial, the hide value and a weak reference to the token, the same data
  // that a hide order carries.
  EXPECT_EQ(std::get<0>(hides.items[0]), unit->serial);
  EXPECT_EQ(std::get<1>(hides.items[0]), 0.5);
  EXPECT_EQ(std::get<2>(hides.items[0]).lock(), unit->hide_token);
  EXPECT_EQ(std::vector<int>({hides.option_a, hides.option_b, hides.level}), std::vector<int>({0, 0, 2}));
  EXPECT_FALSE(action.subject_hide_mark.decided) << "suborders write no marks";
  logic::append_hide_suborders(*unit, action);
  // The second call finds a token and an unchanged value, so it adds nothing.
  EXPECT_EQ(action.log_suborders.size(), 1u);

  logic::append_show_suborders(*unit, action, true);
  // Showing gives three further suborders, a show and two discards. The earlier hide stays in the
  // list, which makes four.
  EXPECT_EQ(Kinds(action),
            (std::vector<std::string>{"hides_7", "shows_3", "discard_object_6", "discard_object_3"}));
  EXPECT_FALSE(unit->hide_token);
  EXPECT_FALSE(unit->ai_inactive());
  logic::append_show_suborders(*unit, action, true);
  EXPECT_EQ(action.log_suborders.size(), 4u) << "shown already";
}

TEST_F(NpcHidingTest, HidingAndDyingEndTheUnitsReservationsOnly) {
  auto unit = Hider({0, 0});
  LayTrap({3, 3}, 6);
  // The reservation of kind 2 carries the id of the trap just laid as its value; cancelling it
  // adds the del_unit_actor order, which comes before the hide.
  Reserve(2, unit->serial, infos_.back().id);
  // This owner is not on the floor. Its record has to survive all three cancellations below, so
  // the count returns to 1 each time.
  Reserve(1, 0x20000777);
  act::orders_t orders;
  logic::append_hide_orders(*unit, orders, nullptr);
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"del_unit_actor", "hide"}));
  ASSERT_EQ(velkor::data::reserves().records.size(), 1u);
  EXPECT_EQ(velkor::data::reserves().records.begin()->second->unit, 0x20000777);

  auto other = Hider({1, 0});
  Reserve(1, other->serial);
  act::action_t action;
  action.world = system_;
  logic::append_hide_suborders(*other, action);
  EXPECT_EQ(velkor::data::reserves().records.size(), 1u) << "cancelled in the action";

  auto dying = Place({2, 0}, 0x0100);
  Reserve(1, dying->serial);
  act::orders_t death;
  logic::hide_dead_unit(death, *dying, 0);
  EXPECT_EQ(velkor::data::reserves().records.size(), 1u);
  // A reservation of kind 1 is cancelled without an order of its own, so only the removal appears.
  EXPECT_EQ(Kinds(death), std::vector<std::string>{"dead_to_hide"});
}

TEST_F(NpcHidingTest, TheAwarenessUpdateAppendsTheOrdersOfItsResult) {
  controller_hooks_t hooks = controller_hooks();
  // Only this hook is replaced; the others are kept from the copy. TearDown reinstalls the saved
  // set.
  hooks.is_ready = [](main_t&) { return true; };
  install_controller_hooks(hooks);
  logic::install_npc_hiding();
  AddPlayer(kPlayerRace, {0, 0}, 30.0);
  auto enemy = Enemy({2, 0});
  act::orders_t orders;
  EXPECT_EQ(enemy->update_awareness(orders, false, nullptr), 1);
  EXPECT_EQ(Kinds(orders), std::vector<std::string>{"hide"});
  enemy->area = {5, 3, 6, 4};
  // The enemy was near on turn 5, so turn 7 is the first on which it is shown again without force.
  // The new hide order is not repeated; the discard is added behind it.
  system_->turn.turn_count = 7;
  EXPECT_EQ(enemy->update_awareness(orders, false, nullptr), 2);
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"hide", "discard"})) << "shown again without a request";

  auto moved = Enemy({1, 0});
  act::action_t action;
  action.world = system_;
  // The same update for an action under way: the answer has the same meaning, but the result goes
  // into the suborders.
  EXPECT_EQ(logic::update_awareness_suborders(*moved, action), 1);
  EXPECT_EQ(Kinds(action), std::vector<std::string>{"hides_7"});
}

TEST_F(NpcHidingTest, ReleasingAHugShowsAHiddenUnitWithItsRequest) {
  auto unit = Hider({0, 0});
  auto partner = Place({1, 0}, 0x0001);
  unit::begin_hug(*unit, *partner);
  act::orders_t orders;
  logic::append_hide_orders(*unit, orders, nullptr);
  // Drops the hide order, so the list compared below holds only what the release adds.
  orders.clear();
  logic::release_hug(orders, *unit);
  // The release asks for a request: it gives the full sequence with show and wait, where the
  // awareness update gives a bare discard.
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"show", "waited_discard", "discard"}));
  EXPECT_FALSE(unit->hide_token);
}

}  // namespace
