// The flushes of the pending view changes into top-level orders: their order, how each order
// takes its place in the sequence, the marker-blind and marker decisions, and the scope order.
#include "battle/logic/floor/presentation_flush.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "tests/battle/logic/order_kinds.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using rules_test::Kinds;

// Subject, subject count, chained and barrier flags of a top-level order.
using placed_t = std::tuple<std::int32_t, std::size_t, int, int>;

// Reduces an order to the four values that fix its place in the sequence. The cast throws
// std::bad_cast for an order that cannot stand at top level, which fails the calling test.
placed_t PlacedOf(const act::order_t& order) {
  const auto& top = dynamic_cast<const act::toppable_t&>(order);
  return {top.subject, top.units.size(), top.chained, top.barrier};
}

// Each test builds a marker memory, a batch of pending changes that refers to it, and an empty
// order list, then flushes and reads all three. The memory carries the blind state and the shown
// markers from one flush to the next, so it must be declared before the batch and outlive it.
class PresentationFlushTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    Start();
    unit_ = Place({1, 1}, 0x0001);
  }
  // A batch with a hide, a discard and a marker.
  void Fill(logic::pending_view_changes_t& pending) {
    pending.hides.emplace_back(0x20000009, 0.5, held_);
    // The same object sits in the hide entry and in the discard list, so a test can check that the
    // discard order carries this very pointer.
    pending.discards.push_back(held_);
    pending.markers = {4, 7};
  }

  std::shared_ptr<battle_test::TestUnit> unit_;
  std::shared_ptr<int> held_ = std::make_shared<int>(0);
};

TEST_F(PresentationFlushTest, TheFullFlushAppendsHidesDiscardsBlindAndMarkersInThatOrder) {
  const std::int32_t u = unit_->serial;
  struct {
    std::uint8_t immediate;
    std::int32_t blind;
    // Expected places in the order hides, discard, marker_blind, marker. With immediate 1 or 2
    // each order is chained to the one before. With 0 they are barriers, except the discard, which
    // stays chained to the hides.
    std::vector<placed_t> placed;
    // The hide byte is immediate passed on as it is, so 2 stays 2. The blind byte is 1 for blind
    // state 1 and 0 for state 2.
    std::uint8_t hide_byte, blind_byte;
  } cases[] = {
      {1, 1, {{u, 0, 1, 0}, {u, 0, 1, 0}, {u, 0, 1, 0}, {u, 0, 1, 0}}, 1, 1},
      {0, 2, {{u, 0, 0, 1}, {u, 0, 1, 0}, {u, 0, 0, 1}, {u, 0, 0, 1}}, 0, 0},
      {2, 2, {{u, 0, 1, 0}, {u, 0, 1, 0}, {u, 0, 1, 0}, {u, 0, 1, 0}}, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "immediate " << int{c.immediate});
    // A fresh memory for each case: its blind state differs from both 1 and 2, so the marker_blind
    // order goes out every time.
    logic::marker_memory_t memory;
    logic::pending_view_changes_t pending(memory);
    Fill(pending);
    act::orders_t orders;
    logic::flush_presentation_state(orders, pending, unit_->serial, c.immediate, c.blind, 0);
    ASSERT_EQ(Kinds(orders), (std::vector<std::string>{"hides", "discard", "marker_blind", "marker"}));
    for (std::size_t at = 0; at < orders.size(); ++at) EXPECT_EQ(PlacedOf(*orders[at]), c.placed[at]) << at;
    EXPECT_EQ(static_cast<act::hides_t&>(*orders[0]).immediate, c.hide_byte);
    EXPECT_EQ(static_cast<act::hides_t&>(*orders[0]).entries.size(), 1u);
    EXPECT_EQ(static_cast<act::discard_t&>(*orders[1]).objects.front(), held_);
    EXPECT_EQ(static_cast<act::marker_blind_t&>(*orders[2]).blind, c.blind_byte);
    EXPECT_EQ(static_cast<act::marker_t&>(*orders[3]).markers, (std::pmr::set<std::int32_t>{4, 7}));
    EXPECT_EQ(static_cast<act::marker_t&>(*orders[3]).size, 2u);
    // The memory keeps the state as given, 2 included, and not the 0 that the order shows for it.
    EXPECT_EQ(memory.blind, c.blind);
    EXPECT_TRUE(memory.markers.empty()) << "the flush does not note what it showed";
    // The flush uses up the batch; leftovers would be sent again by the next one.
    EXPECT_TRUE(pending.hides.empty() && pending.discards.empty() && pending.markers.empty());
    EXPECT_FALSE(pending.markers_dirty);
  }
}

TEST_F(PresentationFlushTest, TheBlindStateAndTheMarkersGoOutOnlyWhenTheyChangeOrAreForced) {
  // The blind order depends only on a change of state; force has no effect on it. Markers go out
  // when the set differs from the shown one, is dirty or is forced, and {3} against {3, 4} counts
  // as different. An empty set sends nothing but clears the shown set, so {7} becomes {} in the
  // first case. Where an order is sent, shown_after keeps the old set, because the flush does not
  // record what it sent.
  struct {
    const char* name;
    std::int32_t blind_before, blind;
    std::pmr::set<std::int32_t> markers, shown;
    bool dirty;
    std::uint8_t force;
    std::vector<std::string> kinds;
    std::pmr::set<std::int32_t> shown_after;
  } cases[] = {
      {"nothing pending", 2, 2, {}, {7}, false, 0, {}, {}},
      {"unchanged blind, forced", 1, 1, {}, {}, false, 1, {}, {}},
      {"blind", 2, 1, {}, {}, false, 0, {"marker_blind"}, {}},
      {"sighted", 0, 2, {}, {}, false, 0, {"marker_blind"}, {}},
      {"unchanged markers", 2, 2, {3, 4}, {3, 4}, false, 0, {}, {3, 4}},
      {"unchanged markers, forced", 2, 2, {3, 4}, {3, 4}, false, 1, {"marker"}, {3, 4}},
      {"unchanged markers, dirty", 2, 2, {3, 4}, {3, 4}, true, 0, {"marker"}, {3, 4}},
      {"other markers", 2, 2, {3, 5}, {3, 4}, false, 0, {"marker"}, {3, 4}},
      {"fewer markers", 2, 2, {3}, {3, 4}, false, 0, {"marker"}, {3, 4}},
  };
  for (const auto& c : cases) {
    logic::marker_memory_t memory{c.blind_before, c.shown};
    logic::pending_view_changes_t pending(memory);
    pending.markers = c.markers;
    // Dirty is set apart from the markers, so a case can hold the same markers as shown and still
    // demand an order.
    pending.markers_dirty = c.dirty;
    act::orders_t orders;
    logic::flush_presentation_state(orders, pending, unit_->serial, 1, c.blind, c.force);
    EXPECT_EQ(Kinds(orders), c.kinds) << c.name;
    EXPECT_EQ(memory.blind, c.blind) << c.name;
    EXPECT_EQ(memory.markers, c.shown_after) << c.name;
    // A marker order is the last one of a flush, so looking at the back is enough.
    if (!orders.empty() && orders.back()->kind() == "marker") {
      EXPECT_EQ(static_cast<act::marker_t&>(*orders.back()).markers, c.markers) << c.name;
    }
    // The pending markers are emptied even when the comparison held the order back.
    EXPECT_TRUE(pending.markers.empty()) << c.name;
  }
}

TEST_F(PresentationFlushTest, TheTurnEndFormNamesTheCurrentActorOrNothing) {
  // The subject is a plain serial that must reach all four orders unchanged; 0 stands for no
  // current actor and must not drop an order.
  for (const std::int32_t subject : {0, 0x20000044}) {
    logic::marker_memory_t memory;
    logic::pending_view_changes_t pending(memory);
    Fill(pending);
    act::orders_t orders;
    logic::flush_presentation_state(orders, pending, subject, 0, 2, 0);
    ASSERT_EQ(orders.size(), 4u);
    for (const auto& order : orders) EXPECT_EQ(std::get<0>(PlacedOf(*order)), subject);
  }
}

TEST_F(PresentationFlushTest, TheReducedFlushShowsNoBlindStateAndResetsIt) {
  const std::int32_t u = unit_->serial;
  struct {
    std::uint8_t immediate;
    // The places differ from the full flush. With immediate 1 the hides start unchained, and with
    // 0 the discard is a barrier like the others.
    std::vector<placed_t> placed;
    std::uint8_t hide_byte;
  } cases[] = {
      {1, {{u, 0, 0, 0}, {u, 0, 1, 0}, {u, 0, 1, 0}}, 1},
      {0, {{u, 0, 0, 1}, {u, 0, 0, 1}, {u, 0, 0, 1}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "immediate " << int{c.immediate});
    // Starts as blind so that the reset to 0 can be seen.
    logic::marker_memory_t memory{1, {}};
    logic::pending_view_changes_t pending(memory);
    Fill(pending);
    act::orders_t orders;
    logic::flush_awareness_state(orders, pending, *unit_, c.immediate);
    ASSERT_EQ(Kinds(orders), (std::vector<std::string>{"hides", "discard", "marker"}));
    for (std::size_t at = 0; at < orders.size(); ++at) EXPECT_EQ(PlacedOf(*orders[at]), c.placed[at]) << at;
    EXPECT_EQ(static_cast<act::hides_t&>(*orders[0]).immediate, c.hide_byte);
    EXPECT_EQ(memory.blind, 0);

    // The batch is now empty and the remembered state is 0, so asking for state 1 counts as a
    // change and yields the blind order alone. Without the reset, 1 against 1 would send nothing.
    orders.clear();
    logic::flush_presentation_state(orders, pending, unit_->serial, c.immediate, 1, 0);
    EXPECT_EQ(Kinds(orders), std::vector<std::string>{"marker_blind"})
        << "the full flush after it shows the blind state it had before";
  }
}

TEST_F(PresentationFlushTest, TheReducedFlushIsNeverForced) {
  // The pending set equals the shown one, which goes out only when forced or dirty. No order
  // therefore means that this form asks for neither.
  logic::marker_memory_t memory{0, {3, 4}};
  logic::pending_view_changes_t pending(memory);
  pending.markers = {3, 4};
  act::orders_t orders;
  logic::flush_awareness_state(orders, pending, *unit_, 1);
  EXPECT_TRUE(orders.empty());
  // The empty set sends no order either, but it clears the memory, so the same markers would count
  // as new next time.
  pending.markers = {};
  logic::flush_awareness_state(orders, pending, *unit_, 1);
  EXPECT_TRUE(orders.empty());
  EXPECT_TRUE(memory.markers.empty()) << "an empty set forgets the shown markers";
}

TEST_F(PresentationFlushTest, TheScopeOrderWaitsForNothingAndStopsOnlyWithoutTheFlag) {
  auto sight = std::make_shared<unsigned int>(3);
  act::orders_t orders;
  // With the flag the order is neither chained nor a barrier and has mode 1; without it the order
  // is a barrier with mode 0. A null sight still gives an order, with an expired holder.
  logic::append_scope_order(orders, *unit_, 3, sight, true);
  logic::append_scope_order(orders, *unit_, 5, sight, false);
  logic::append_scope_order(orders, *unit_, 2, nullptr, true);
  ASSERT_EQ(Kinds(orders), (std::vector<std::string>{"scope", "scope", "scope"}));
  const auto& with = static_cast<act::scope_t&>(*orders[0]);
  const auto& without = static_cast<act::scope_t&>(*orders[1]);
  EXPECT_EQ(PlacedOf(with), (placed_t{unit_->serial, 0, 0, 0}));
  EXPECT_EQ(PlacedOf(without), (placed_t{unit_->serial, 0, 0, 1}));
  EXPECT_EQ(std::make_tuple(with.size, int{with.mode}), std::make_tuple(3, 1));
  EXPECT_EQ(std::make_tuple(without.size, int{without.mode}), std::make_tuple(5, 0));
  // lock() succeeds only because the local sight still owns the object; the order alone would not
  // keep it alive.
  EXPECT_EQ(with.holder.lock(), sight) << "the order holds the sight weakly";
  EXPECT_TRUE(static_cast<act::scope_t&>(*orders[2]).holder.expired());
}

}  // namespace
