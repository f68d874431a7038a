// The floor view order builders: the visibility refresh, the flush of pending view changes, the
// revealed-kinds line with its marker refresh, floor-object removals and condition marks.
#include "battle/logic/floor/floor_views.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "battle_records/bt_text.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/order_kinds.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kEnemyRace = 0x21000200;
// Its row in btPassive, passive 85, keeps such an enemy out of the floor-wide reveal.
constexpr std::int32_t kUnseenRace = 0x21000201;

using rules_test::Kinds;

// Texts set by a test, dropped after it.
struct TextsGuard {
  // Runs on every way out of a test, including the early return of a failed ASSERT, so no text is
  // left for the next one.
  ~TextsGuard() { reset_bt_text(); }
  void Set(std::int32_t group, std::int32_t id, const char* text) {
    // Setting an id again overwrites it; the join test relies on that to change text 289 for each
    // case.
    get_bt_text_group(group)[id] = velkor::make_basic_string(text);
  }
};

class FloorViewsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit",
                                   {battle_test::UnitInfo(kEnemyRace), battle_test::UnitInfo(kUnseenRace)});
    Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kUnseenRace, 85)});
    system_ = &Start();
    saved_flags_ = velkor::data::floor_flag_word(velkor::data::dungeon_state());
  }
  void TearDown() override {
    // The flag word belongs to the dungeon state and two tests here change it. Left as it was,
    // reveal type 2 would go on showing enemies in later tests.
    velkor::data::floor_flag_word(velkor::data::dungeon_state_for_write()) = saved_flags_;
    // The applier is a global hook, and the one set by Refresh captures a local map by reference.
    // Once Refresh has returned it must not be called again, so the saved one goes back here.
    logic::visibility_applier() = saved_applier_;
    RulesTest::TearDown();
  }
  std::shared_ptr<unit::enemy_unit_t> Enemy(grid_point_t cell, std::int32_t race = kEnemyRace) {
    return rules_test::AddEnemy(*system_, race, cell);
  }
  // Every apply call of a refresh: serial -> {visible, shown}.
  std::map<std::int32_t, std::pair<bool, bool>> Refresh(const unit::unit_t& viewer, std::int32_t margin) {
    // An object the refresh skips gets no entry, and this is how a test tells "left alone" from
    // "set to invisible".
    std::map<std::int32_t, std::pair<bool, bool>> applied;
    logic::visibility_applier() = [&applied](logic::pending_view_changes_t&, unit::object_t& object,
                                             bool visible, bool shown) {
      applied[object.serial] = {visible, shown};
    };
    logic::marker_memory_t memory;
    logic::pending_view_changes_t pending(memory);
    logic::refresh_floor_visibility(pending, *system_, viewer, margin);
    return applied;
  }

  system_t* system_ = nullptr;
  std::uint32_t saved_flags_ = 0;
  // Read while the fixture is being built, before Refresh can replace the hook.
  logic::visibility_apply_t saved_applier_ = logic::visibility_applier();
};

// A diagonal step counts as one cell: the enemy at {1, 1} is seen with margin 1, and the trap at
// {2, 2} with margin 2 but not with 1.
TEST_F(FloorViewsTest, TheRefreshSeesByAreaAndMarginAndByTheRevealTypeForEnemies) {
  auto viewer = Place({0, 0}, 0x0001);
  auto near = Enemy({1, 1});
  auto far = Enemy({4, 3});
  auto unseen = Enemy({5, 3}, kUnseenRace);
  auto hidden = Enemy({2, 1});
  // With this flag and an engaged AI the enemy can be in view without being shown, so the two
  // results of the refresh differ for it.
  hidden->aware_enabled = true;
  hidden->get_ai()->engaged = true;
  auto companion = Place({5, 0}, 0x0002);
  LayTrap({2, 2}, 5);
  // The trap just laid is the last entry; its serial is the key to look up in the results.
  const std::int32_t trap = system_->lowers.entries.back().object->serial;

  auto applied = Refresh(*viewer, -3);
  EXPECT_EQ(applied.count(viewer->serial), 0u) << "the player keeps its visibility";
  EXPECT_EQ(applied[near->serial], std::make_pair(false, false)) << "a negative margin counts as 0";
  applied = Refresh(*viewer, 1);
  EXPECT_EQ(applied[near->serial], std::make_pair(true, true));
  EXPECT_EQ(applied[hidden->serial], std::make_pair(false, false));
  EXPECT_EQ(applied[trap], std::make_pair(false, false));
  applied = Refresh(*viewer, 2);
  EXPECT_EQ(applied[hidden->serial], std::make_pair(true, false)) << "visible but not active";
  EXPECT_EQ(applied[trap], std::make_pair(true, true));
  EXPECT_EQ(applied[far->serial], std::make_pair(false, false));

  // The margin goes back to 0 for this part, so what is visible now comes from the reveal alone.
  // It reaches the enemy at {4, 3}, but not the companion or the trap.
  velkor::data::floor_flag_word(velkor::data::dungeon_state_for_write()) |= 0x02;
  applied = Refresh(*viewer, 0);
  EXPECT_EQ(applied[far->serial], std::make_pair(true, true)) << "reveal type 2 shows enemies anywhere";
  EXPECT_EQ(applied[unseen->serial], std::make_pair(false, false)) << "not with passive 85";
  EXPECT_EQ(applied[companion->serial], std::make_pair(false, false));
  EXPECT_EQ(applied[trap], std::make_pair(false, false)) << "floor objects need the view";
}

TEST_F(FloorViewsTest, TheFlushAppendsHidesDiscardsBlindAndMarkersInThatOrder) {
  struct {
    const char* name;
    bool hides, discards;
    // The first number is what the memory holds from the last flush, the second is the new state;
    // the same goes for markers and shown in the next line.
    std::int32_t blind_before, blind;
    std::pmr::set<std::int32_t> markers, shown;
    bool dirty, force;
    std::vector<std::string> kinds;
    std::pmr::set<std::int32_t> shown_after;
  } cases[] = {
      {"nothing", false, false, 2, 2, {}, {7}, false, false, {}, {}},
      {"blind to 0", false, false, 2, 0, {}, {}, false, false, {}, {}},
      {"blind to 2", false, false, 1, 2, {}, {}, false, false, {"marker_blind_so"}, {}},
      {"unchanged markers", false, false, 0, 0, {3, 4}, {3, 4}, false, false, {}, {3, 4}},
      {"forced", false, false, 0, 0, {3, 4}, {3, 4}, false, true, {"marker_so"}, {3, 4}},
      {"dirty", false, false, 0, 0, {3, 4}, {3, 4}, true, false, {"marker_so"}, {3, 4}},
      {"changed", false, false, 0, 0, {3, 5}, {3, 4}, false, false, {"marker_so"}, {3, 4}},
      {"all",
       true,
       true,
       0,
       1,
       {9},
       {},
       false,
       false,
       {"hides_5", "discard_objects_4", "marker_blind_so", "marker_so"},
       {}},
  };
  for (const auto& c : cases) {
    // The pending changes work on this memory by reference, so it is declared first and read again
    // after the flush.
    logic::marker_memory_t memory{c.blind_before, c.shown};
    logic::pending_view_changes_t pending(memory);
    pending.markers = c.markers;
    pending.markers_dirty = c.dirty;
    pending.marker_flag = 1;
    // A shared int takes the place of a real object, since the checks only count what was handed
    // over.
    auto held = std::make_shared<int>(0);
    if (c.hides) pending.hides.emplace_back(0x20000009, 0.5, held);
    if (c.discards) pending.discards.push_back(held);
    act::action_t action;
    logic::flush_pending_view_changes(action, pending, 1, c.blind, c.force);
    EXPECT_EQ(Kinds(action), c.kinds) << c.name;
    EXPECT_EQ(memory.blind, c.blind) << c.name;
    // Queuing the markers does not update the remembered set: {3, 5} against {3, 4} sends the
    // order and the memory still says {3, 4}. An empty pending set sends nothing and clears the
    // memory, as {7} shows in the first case.
    EXPECT_EQ(memory.markers, c.shown_after) << c.name;
    // The flush empties what it has handed over, so a second one would not send the same hides and
    // discards again.
    EXPECT_TRUE(pending.hides.empty() && pending.discards.empty() && pending.markers.empty()) << c.name;
    EXPECT_FALSE(pending.markers_dirty) << c.name;
    for (const auto& suborder : action.log_suborders) {
      if (auto* blind = dynamic_cast<act::marker_blind_so*>(suborder.get())) {
        // State 2 is sent as 0 and only state 1 as 1. A change from 2 to 0 therefore updates the
        // memory without a suborder.
        EXPECT_EQ(blind->blind, c.blind == 1 ? 1 : 0) << c.name;
      }
      if (auto* markers = dynamic_cast<act::marker_so*>(suborder.get())) {
        // The suborder carries the complete new set, not the difference from the remembered one.
        EXPECT_EQ(markers->markers, c.markers) << c.name;
        EXPECT_EQ(markers->early, 1) << c.name;
      }
      if (auto* hides = dynamic_cast<act::hides_so<5>*>(suborder.get())) {
        EXPECT_EQ(std::vector<int>({hides->option_a, hides->option_b, hides->level}),
                  std::vector<int>({1, 0, -1}));
        EXPECT_EQ(hides->items.size(), 1u);
      }
    }
  }
}

TEST_F(FloorViewsTest, KindTextsJoinInTheirOrderThroughText289) {
  TextsGuard texts;
  // Each text is its own number, so the result shows directly which ids were picked.
  for (std::int32_t id = 290; id <= 295; ++id) texts.Set(0, id, std::to_string(id).c_str());
  struct {
    // The pattern is applied to two parts at a time, so three kinds use it twice. It needs exactly
    // two string places, %s or %ls; with one place or a %d among them the parts are simply put
    // together, "290291".
    const char* join;
    // Bits 0x02, 0x04, 0x08, 0x10, 0x20 and 0x40 stand for texts 290 to 295 in that order. Bit
    // 0x10 gives way when 0x08 is set, so both together yield only 292. Bits 0x01 and 0x80 have no
    // text.
    std::uint32_t bits;
    const char* text;
  } cases[] = {
      {"%s+%s", 0x02 | 0x04, "290+291"},
      {"%s+%s", 0x10 | 0x08, "292"},
      {"%s+%s", 0x10 | 0x20 | 0x40, "293+294+295"},
      {"%s+%s", 0x08 | 0x04 | 0x01, "291+292"},
      {"<%ls, %ls> 100%%", 0x02 | 0x40, "<290, 295> 100%"},
      {"%s+%d+%s", 0x02 | 0x04, "290291"},
      {"%s only", 0x02 | 0x04, "290291"},
      {"%s+%s", 0x01 | 0x80, ""},
  };
  for (const auto& c : cases) {
    texts.Set(0, 289, c.join);
    EXPECT_EQ(logic::detected_kinds_text(c.bits), c.text) << c.join << " " << c.bits;
  }
}

TEST_F(FloorViewsTest, TheMarkerUpdateWritesTheNewKindsLineThenTheRefresh) {
  TextsGuard texts;
  texts.Set(0, 289, "%s, %s");
  texts.Set(0, 290, "traps");
  texts.Set(0, 291, "items");
  texts.Set(2, 285, "Now seen: <str>.");
  auto unit = Place({0, 0}, 0x0001);
  auto linked = Place({1, 0}, 0x0002);
  velkor::data::floor_flag_word(velkor::data::dungeon_state_for_write()) = 0x01;
  const std::int32_t mode = 6;
  struct {
    // Only kinds not known before are worth a line. Added 0x06 with 0x04 known leaves 0x02, so
    // there is a line; with 0x06 known nothing is left. 0x81 is new but has no text, so it gives
    // none either. The marker refresh follows in all four cases.
    std::uint32_t added, known;
    bool with_link;
    std::vector<std::string> kinds;
  } cases[] = {{0x06, 0x00, false, {"log", "upd_marker"}},
               {0x06, 0x06, false, {"upd_marker"}},
               {0x81, 0x00, true, {"upd_marker"}},
               {0x06, 0x04, true, {"log", "upd_marker"}}};
  for (const auto& c : cases) {
    act::orders_t orders;
    logic::append_marker_update(orders, *unit, c.added, c.known, mode, c.with_link ? linked.get() : nullptr);
    ASSERT_EQ(Kinds(orders), c.kinds) << c.added << " " << c.known;
    // The kinds were checked just above and end with upd_marker in each case, which is what makes
    // this static_cast valid.
    const auto& update = static_cast<const act::upd_marker_t&>(*orders.back());
    EXPECT_EQ(std::vector<int>({update.set_state, update.state, update.force}), std::vector<int>({1, 6, 1}));
    for (const auto& order : orders) {
      const auto* toppable = dynamic_cast<const act::toppable_t*>(order.get());
      ASSERT_NE(toppable, nullptr);
      // A linked unit changes the addressing of the line and the refresh alike: both units are
      // listed and the barrier is 0. Alone, the unit is the subject and the barrier is 1.
      if (c.with_link) {
        EXPECT_EQ(toppable->units, (std::vector<std::int32_t>{unit->serial, linked->serial}));
        EXPECT_EQ(toppable->barrier, 0);
      } else {
        EXPECT_EQ(toppable->subject, unit->serial);
        EXPECT_EQ(toppable->barrier, 1);
      }
    }
  }
  std::vector<std::string> lines;
  // The line goes to a callback instead of a queue, so the text can be built without orders. Bits
  // 0x02 and 0x04 give "traps, items", which replaces <str>.
  logic::compose_revealed_kinds_line(0x06, 0x00, [&lines](std::string&& line) { lines.push_back(line); });
  EXPECT_EQ(lines, std::vector<std::string>{"Now seen: traps, items."});
}

TEST_F(FloorViewsTest, RemovedFloorObjectsLoseTheirActorsWithALineEach) {
  TextsGuard texts;
  texts.Set(2, 21, "<trap> is gone.");
  auto unit = Place({0, 0}, 0x0001);
  LayTrap({1, 1}, 5);
  LayTrap({2, 1}, 6);
  // The null in the middle has to be skipped without an order. The list holds its own shared
  // pointers, so the serials can still be read after the removal.
  std::vector<std::shared_ptr<unit::lower_t>> objects{system_->lowers.entries[0].object, nullptr,
                                                      system_->lowers.entries[1].object};
  act::orders_t orders;
  logic::append_lower_removal(orders, *unit, objects, nullptr);
  // The orders come in pairs, the actor's removal and then its line, so a line never precedes the
  // removal it reports.
  ASSERT_EQ(Kinds(orders), (std::vector<std::string>{"del_unit_actor", "log", "del_unit_actor", "log"}));
  EXPECT_EQ(orders[0]->serials(), std::vector<std::int32_t>{objects[0]->serial});
  EXPECT_EQ(orders[2]->serials(), std::vector<std::int32_t>{objects[2]->serial});
  const auto& line = static_cast<const act::log_t&>(*orders[1]);
  ASSERT_EQ(line.lines.size(), 1u);
  // Only the ending is compared, which leaves the trap's name open.
  EXPECT_NE(line.lines[0].find(" is gone."), std::string::npos);
  // The line is addressed to the unit passed in, not to the object that was removed.
  EXPECT_EQ(line.subject, unit->serial);
}

TEST_F(FloorViewsTest, ConditionMarksGoAsAnOrderOrASuborder) {
  auto unit = Place({0, 0}, 0x0100);
  auto linked = Place({1, 0}, 0x0001);
  act::orders_t orders;
  // With a linked unit the order lists both serials, while its own serial field still names the
  // first unit, whose marks are meant. Without one, that unit becomes the subject.
  logic::append_condition_marks(orders, *unit, linked.get());
  logic::append_condition_marks(orders, *unit, nullptr);
  ASSERT_EQ(Kinds(orders), (std::vector<std::string>{"actor_condition", "actor_condition"}));
  const auto& paired = static_cast<const act::actor_condition_t&>(*orders[0]);
  EXPECT_EQ(paired.serial, unit->serial);
  EXPECT_EQ(paired.units, (std::vector<std::int32_t>{unit->serial, linked->serial}));
  EXPECT_EQ(static_cast<const act::actor_condition_t&>(*orders[1]).subject, unit->serial);
  act::action_t action;
  logic::append_condition_marks_so(action, *unit);
  ASSERT_EQ(Kinds(action), std::vector<std::string>{"actor_condition_so"});
  EXPECT_FALSE(static_cast<const act::actor_condition_so&>(*action.log_suborders[0]).first);
}

}  // namespace
