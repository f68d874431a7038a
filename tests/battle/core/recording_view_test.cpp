#include "battle/core/recording_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "scene/node/advancer.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

using velkor::Interface::played_command_t;
using velkor::Interface::recording_view_t;

TEST(RecordingViewTest, CommandsPlayInQueueOrderWhenTheirDriverReachesThem) {
  velkor::advancer::container_t advancers;
  recording_view_t view(advancers);
  int calls = 0;
  auto wait = std::make_shared<velkor::driver::node_t>();
  view.first_driver().push(wait);
  // The command hangs on the wait node, so both its log entry and its callback are held until
  // finish is called, while queue "B" goes on independently.
  wait->push(view.command("A", "place_actor", 0x20000001, {2.0, 3.0}, "", [&] { ++calls; }));
  view.queue("B", "settle_party", 0);
  EXPECT_EQ(view.play_log.size(), 1u) << "the second driver's command ran; the first waits";
  EXPECT_EQ(calls, 0);
  wait->finish();
  ASSERT_EQ(view.play_log.size(), 2u);
  EXPECT_EQ(view.play_log[1], (played_command_t{"A", "place_actor", 0x20000001, {2.0, 3.0}, ""}));
  EXPECT_EQ(calls, 1);
}

TEST(RecordingViewTest, AddActorCommandsMakeActorsThatKeepTheirAttachments) {
  velkor::advancer::container_t advancers;
  recording_view_t view(advancers);
  EXPECT_EQ(view.find_actor(0x20000002), nullptr);
  view.add_actor("A", 0x20000002);
  ASSERT_NE(view.find_actor(0x20000002), nullptr);
  EXPECT_EQ(view.anime_time(0x20000002, "attack"), 0.0);
  // An order is recorded at once under the queue name "order", which lets other checks tell it
  // from played commands.
  view.record_order("upd_marker", 0x20000002, {16.0});
  EXPECT_EQ(view.play_log.back().queue, "order");
}

// A use's lines reach the battle log as its presentation runs, a replaced line excepted, and the
// orders it attached play too.
TEST(RecordingViewTest, AnActionPlaysItsLogLinesAndItsAttachedOrders) {
  using namespace velkor::battle;
  velkor::advancer::container_t advancers;
  recording_view_t view(advancers);
  auto line = [](const char* text) { return std::make_shared<const std::string>(text); };
  auto replaced = std::make_shared<bool>(true);
  auto action = std::make_shared<act::action_t>();
  // The cancel flag is shared and already true, so this line must never reach the log.
  auto cancelled = std::make_shared<act::show_log_t<4>>(line("Rat attacks."));
  cancelled->cancel = replaced;
  action->log_suborders.push_back(std::move(cancelled));
  action->log_suborders.push_back(std::make_shared<act::show_log_t<4>>(line("Adventurer takes 3 damage.")));
  action->attached_orders.push_back(std::make_shared<act::log_t>(0, "MP 2 spent."));
  act::play_orders(&view, {action});
  // 64 steps of 1/64 add up to exactly one second; both drivers are driven because the lines may
  // play on either.
  for (int frame = 0; frame < 64; ++frame) {
    view.first_driver().drive(1.0 / 64.0);
    view.second_driver().drive(1.0 / 64.0);
  }
  // A multiset ignores the order of the lines but would still show one played twice. Entries of
  // the "order" queue are left out, as they are not played lines.
  std::multiset<std::string> lines;
  for (const played_command_t& command : view.play_log)
    if (command.queue != "order" && command.operation == "log") lines.insert(command.text);
  EXPECT_EQ(lines, (std::multiset<std::string>{"Adventurer takes 3 damage.", "MP 2 spent."}));
}

TEST(RecordingViewTest, MarkersSurviveASaveAndRestore) {
  velkor::advancer::container_t advancers;
  recording_view_t view(advancers);
  view.markers = {0x20000009, 0x20000003};
  velkor::tree_object_writer_t document;
  view.save_markers(document);
  const std::vector<std::uint8_t> bytes = document.finish();
  // Clearing the markers first makes sure that what is found afterwards came from the saved bytes.
  // The restore both returns the set and refills the view's own markers.
  view.markers.clear();
  const std::uint8_t* position = bytes.data();
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  EXPECT_EQ(view.restore_markers(root), (std::set<std::int32_t>{0x20000003, 0x20000009}));
  EXPECT_EQ(view.markers.size(), 2u);
}

}  // namespace
