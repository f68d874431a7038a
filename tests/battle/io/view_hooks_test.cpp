// The battle view as an open menu adjusts it through the game-data interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/io/battle_io.h"
#include "tests/battle/io/battle_io_fixture.h"

namespace battle_view_hooks_test {

// Drives the battle view through the interface as an open menu would and checks the commands that
// reach the view. Squeezes and cell marks are shared tokens whose effect lasts as long as someone
// holds them, so the tests control it by resetting pointers. Captions and log lines are queued, so
// they are read only after Drain has run the presentation.
class ViewHooksTest : public battle_test::BattleIoFixture {
 protected:
  std::vector<double> RadarModes() {
    std::vector<double> modes;
    for (const auto& command : View().play_log)
      if (command.operation == "show_radar") modes.push_back(command.numbers[0]);
    return modes;
  }
};

TEST_F(ViewHooksTest, TwoMenusShareOneSqueezeAndTheRadarComesBackWithTheLast) {
  // This call is logged as well, so it is the leading 2 in the mode list checked below; the single
  // 1 after it shows that the second squeeze switched nothing.
  View().show_radar(2);
  const auto io = Io();
  auto first = io->squeeze_youkai();
  auto second = io->squeeze_youkai();
  EXPECT_EQ(first, second);
  first.reset();
  EXPECT_EQ(View().radar_mode(), 1) << "the other menu still squeezes";
  EXPECT_EQ(RadarModes(), (std::vector<double>{2, 1}));
  second.reset();
  EXPECT_EQ(View().radar_mode(), 2);
  std::int32_t panels = 0;
  for (const auto& command : View().play_log) panels += command.operation == "squeeze_log" ? 1 : 0;
  EXPECT_EQ(panels, 1) << "one token while any squeeze lives";
}

TEST_F(ViewHooksTest, ARadarNotInModeTwoIsLeftAlone) {
  for (const std::int32_t mode : {1, 3}) {
    View().play_log.clear();
    // The field is set directly because show_radar would add a log entry of its own, and the test
    // expects none.
    View().radar_display_mode = mode;
    auto squeeze = Io()->squeeze_youkai();
    squeeze.reset();
    EXPECT_TRUE(RadarModes().empty()) << mode;
  }
}

TEST_F(ViewHooksTest, CaptionsStackByOwnerAndAnEmptyOwnerOnlyResets) {
  const auto io = Io();
  auto menu = std::make_shared<int>(1);
  auto sub = std::make_shared<int>(2);
  EXPECT_TRUE(io->show_caption("Items", menu, false));
  EXPECT_TRUE(io->show_caption("Use", sub, false));
  // The sub-menu's owner is gone now, so its caption can't be restored: the next call drops it and
  // shows \"Items\" again.
  sub.reset();
  EXPECT_TRUE(io->show_caption("", menu, false));
  // A null owner can't hold a caption, so the text is refused, yet the call still empties the
  // stack.
  EXPECT_FALSE(io->show_caption("Lost", nullptr, true));
  EXPECT_TRUE(io->captions.empty());
  Drain();
  std::vector<std::string> shown;
  for (const auto& entry : Played())
    if (entry.rfind("show_caption", 0) == 0) shown.push_back(entry);
  EXPECT_EQ(shown,
            (std::vector<std::string>{"show_caption:|Items", "show_caption:|Use", "show_caption:|Items"}));
}

TEST_F(ViewHooksTest, ThePlayerCellMarkIsSharedWhileHeld) {
  const auto io = Io();
  EXPECT_FALSE(io->mark_player_cell()) << "no player";
  AddRealPlayer({2, 1});
  // The mark has to be held for the second request to return the same one.
  const auto mark = io->mark_player_cell();
  ASSERT_TRUE(mark);
  EXPECT_EQ(io->mark_player_cell(), mark);
}

TEST_F(ViewHooksTest, ANoticeKeepsTheNodeBusyUntilItCloses) {
  Drain();
  ASSERT_FALSE(node_->is_busy());
  Io()->post_message("Careful.", 3);
  EXPECT_TRUE(node_->is_busy());
  // Emptying the list of open boxes stands in for the player closing the notice.
  View().open_boxes.clear();
  EXPECT_FALSE(node_->is_busy());
}

TEST_F(ViewHooksTest, ALogLineWaitsForThePresentationRunningNow) {
  // The one-second wait is the presentation that is already running when the line is posted. The
  // log line must come out behind it, so it is expected as the last entry played.
  View().wait_time(View().root(), 1.0);
  Io()->show_log_lines("After the show.");
  View().play_log.clear();
  Drain();
  const auto played = Played();
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.back(), "log:After the show.");
}

}  // namespace battle_view_hooks_test
