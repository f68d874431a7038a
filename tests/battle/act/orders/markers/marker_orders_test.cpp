// The marker and hug orders played on the recording view under a fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "tests/battle/act/play_fixture.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

// Plays marker, marker-mode and hug orders and checks what they send to the view and in which
// order. For() sets the three fields that place an order in the queue, Play() runs the list, and
// Ran() or Only() reads the result. Unit 5 is the subject throughout, so chained orders have
// something in common to wait for. One test first leaves a turn of that unit pending.
constexpr std::int32_t kFive = 5;

class MarkerOrderTest : public act_test::PlayFixture {
 protected:
  // A turn of unit 5 pending in the second queue until 0.5 s.
  void PendFive() { view.turn(*view.wait_time(view.second_driver(), 0.5), kFive, 0, false, false); }

  // Every command the view ran but the waits and holds: operation, unit and numbers.
  std::vector<std::string> Ran() const {
    // The numbers are cut to int so that the expected lines can be written without decimals.
    std::vector<std::string> out;
    for (const played_command_t& command : view.play_log) {
      if (command.operation == "wait_time" || command.operation == "wait_watch" || command.operation == "release") continue;
      std::string line = command.operation + " " + std::to_string(command.serial);
      for (double number : command.numbers) line += " " + std::to_string(static_cast<int>(number));
      out.push_back(line);
    }
    return out;
  }

  // Changes the order in place and returns the same pointer, so a call can wrap std::make_shared
  // directly inside a list of orders.
  template <class Order>
  static std::shared_ptr<Order> For(std::shared_ptr<Order> order, std::int32_t subject, std::uint8_t chained,
                                    std::uint8_t barrier) {
    order->subject = subject;
    order->chained = chained;
    order->barrier = barrier;
    return order;
  }
};

TEST_F(MarkerOrderTest, AChainedMarkerFollowsTheFirstMarkerOfItsUnits) {
  // The turn has to be pending before the orders start, or the first marker would have nothing to
  // wait behind.
  PendFive();
  // Both markers name unit 5, which is what makes the second follow the first. Unit 9 only tells
  // their two lines apart.
  auto first = For(std::make_shared<act::marker_t>(std::pmr::set<std::int32_t>{kFive, 9}), kFive, 1, 1);
  auto second = For(std::make_shared<act::marker_t>(std::pmr::set<std::int32_t>{kFive}), kFive, 1, 0);
  Play({first, second});
  const std::vector<act_test::played_t> markers = Only("marker");
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_GE(markers[0].start, 0.5) << "the first waits behind the unit's pending turn";
  EXPECT_GE(markers[1].start, markers[0].start) << "the chained one only once the first has run";
  std::vector<std::string> ran = Ran();
  // The pending turn is logged like any other command, so its line is taken out before the markers
  // are compared.
  std::erase(ran, "turn 5 0 0 0");
  EXPECT_EQ(ran, (std::vector<std::string>{"marker 0 5 9", "marker 0 5"}));
}

TEST_F(MarkerOrderTest, MarkerBlindAndRefreshOrdersHandTheirValuesOn) {
  struct case_t {
    const char* name;
    std::shared_ptr<act::toppable_t> order;
    std::vector<std::string> expected;
  };
  // The first argument of upd_marker_t decides whether the mode word is sent: with 1, 0x21 goes
  // out as 33, and with 0 the word is given but left out. The last argument reaches the refresh in
  // both cases.
  const case_t cases[] = {
      {"blind", std::make_shared<act::marker_blind_t>(1), {"marker_blind 0 1"}},
      {"sighted", std::make_shared<act::marker_blind_t>(0), {"marker_blind 0 0"}},
      {"the mode word first, then the refresh", std::make_shared<act::upd_marker_t>(1, 0x21, 1),
       {"set_marker_mode 0 33", "update_markers 0 1"}},
      {"a refresh alone", std::make_shared<act::upd_marker_t>(0, 0x21, 0), {"update_markers 0 0"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    view.play_log.clear();
    Play({For(c.order, kFive, 0, 1)});
    EXPECT_EQ(Ran(), c.expected);
  }
}

TEST_F(MarkerOrderTest, AnEndedHugPlacesTheUnitThenTurnsItWithoutLean) {
  auto end = std::make_shared<act::end_hug_t>();
  end->partner = kFive;
  end->x = 3;
  end->z = 4;
  end->dir = 6;
  // Chained on the same unit, this marker would be logged before end_hug if it didn't wait for the
  // hug's end.
  auto after = For(std::make_shared<act::marker_t>(std::pmr::set<std::int32_t>{kFive}), kFive, 1, 0);
  Play({For(end, kFive, 1, 0), after});
  // The order of the lines matters: place at 3, 4, turn to 6 with both flags 0, end the hug, then
  // the marker. Sorting or filtering them would lose what is tested.
  EXPECT_EQ(Ran(), (std::vector<std::string>{"locate 5 3 4", "turn 5 6 0 0", "end_hug 5", "marker 0 5"}))
      << "placed even where it stands, and a chained order follows the hug's end";
}

}  // namespace
