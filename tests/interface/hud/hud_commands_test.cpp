// The HUD commands on a battle view whose cockpit was never built: each does its work only when
// its driver reaches it, and a missing widget makes it do nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interface/hud/cockpit.h"
#include "interface/hud/pc_drawer.h"
#include "interface/hud/vl_drawer.h"
#include "interface/hud/dp_drawer.h"
#include "tests/interface/view/view_fixture.h"
#include "widget/screen_box.h"

namespace {

using velkor::basic_string_t;
using velkor::Interface::cockpit_t;

// Commands go in through the facade and wait on a driver, and the tests then read the view's
// cockpit directly. A frame runs the second driver, while a gate holds its commands until open is
// called, which separates queuing from execution.
class HudCommandTest : public view_test::ViewFixture {
 protected:
  cockpit_t& cockpit() { return *view().cockpit_ptr; }
  // Copies the texts out in stored order, newest last, so a result stays valid when later lines
  // are added.
  std::vector<std::string> history() {
    std::vector<std::string> texts;
    for (const auto& entry : cockpit().history) texts.push_back(entry.text.to_std_string());
    return texts;
  }
};

TEST_F(HudCommandTest, TheViewMakesItsCockpitAndTheHudFlagIsSet) {
  // The view holds the cockpit twice, as an owner and as a plain pointer, and the two must name
  // the same object.
  EXPECT_EQ(view().cockpit.get(), view().cockpit_ptr);
  EXPECT_EQ(cockpit().owner, &view());
  EXPECT_EQ(cockpit().core, core_.get());
  EXPECT_TRUE(velkor::widget::game_screen_flag);
  // Locking the weak self only works when the cockpit is owned by a shared pointer, which whatever
  // keeps weak references to it relies on.
  EXPECT_EQ(cockpit().weak_from_this().lock(), view().cockpit) << "the weak self is set";
  EXPECT_TRUE(cockpit().logs_free);
  EXPECT_GE(cockpit().text_table.bucket_count(), 8u);
  EXPECT_EQ(cockpit().dp_value, 0);
  EXPECT_FALSE(cockpit().dark_requests);
}

TEST_F(HudCommandTest, ALogLineIsWrittenWhenReachedUnlessCancelledByThen) {
  // The flag is shared with the queued command and read when the driver gets there, so setting it
  // after queuing still stops the line.
  auto cancelled = std::make_shared<bool>(false);
  const auto waiting = gate();
  facade().log_unless(*waiting, 1, 0, "first", {}, cancelled);
  // A null flag means the line cannot be cancelled.
  facade().log_unless(*waiting, 2, 0, "second", {}, nullptr);
  facade().log(*waiting, 3, 0, "third");
  EXPECT_TRUE(history().empty()) << "nothing before the driver reaches the lines";
  *cancelled = true;
  open();
  EXPECT_EQ(history(), (std::vector<std::string>{"second", "third"}));

  auto kept = std::make_shared<bool>(false);
  facade().log_unless(facade().second_driver(), 4, 0, "fourth", {}, kept);
  frame(0.02);
  EXPECT_EQ(history().back(), "fourth") << "a flag that stays false writes the line";
}

TEST_F(HudCommandTest, ALogKeyJoinsItsHalvesLowFirst) {
  // The low half is -1 and must enter the key as 0xFFFFFFFF without sign extension. Otherwise it
  // would overwrite the 7 in the high half.
  facade().log(facade().second_driver(), -1, 7, "keyed");
  // The two bytes between the plain spaces count as a space as well, so the line is dropped and
  // the history keeps one entry.
  facade().log(facade().second_driver(), 5, 0, " \x81\x40 ");
  frame(0.02);
  ASSERT_EQ(cockpit().history.size(), 1u) << "a line of spaces only is not kept";
  EXPECT_EQ(cockpit().history[0].key, 0x00000007FFFFFFFFull);
}

// None of these commands may fail for lack of a player, MP or TP drawer. The companion row is the
// exception that creates something, because it brings a DP block with it.
TEST_F(HudCommandTest, StatusCommandsWithoutDrawersChangeNothingButTheDpValue) {
  velkor::driver::container_t& queue = facade().second_driver();
  facade().show_pc_hp(queue, 10.0, 20.0, true);
  facade().show_pc_level(queue, 3);
  facade().show_pc_face(queue, 9);
  facade().show_mp(queue, 7, 5);
  facade().flash_mp(queue, 4);
  facade().show_tp(queue, 12, 29, 100, false);
  facade().add_valet_cockpit(queue, 12, 21, 4, 30.0, 40.0, {2, true});
  facade().show_valet_hp(queue, 12, 10.0, 40.0);
  facade().show_valet_level(queue, 12, 5);
  facade().show_valet_level_by_key(queue, 21, 5);
  facade().relocate_valets(queue);
  // The DP command waits on a driver of its own, so the frame below runs the other commands but
  // not this one.
  const auto waiting = gate();
  facade().show_dp(*waiting, 37, false);
  frame(0.02);
  EXPECT_EQ(cockpit().dp_value, 0) << "not before the command is reached";
  open();
  EXPECT_EQ(cockpit().dp_value, 37) << "kept for a DP drawer made later";
  EXPECT_FALSE(cockpit().pc_drawer);
  EXPECT_FALSE(cockpit().mp_drawer);
  EXPECT_FALSE(cockpit().tp_drawer);
  ASSERT_FALSE(cockpit().dp_drawer.expired()) << "the companion's row brings the DP block";
  // The cockpit keeps 37 as given, while the block's target is capped at the block's own maximum.
  EXPECT_EQ(cockpit().dp_drawer.lock()->dp.target, std::min(37, cockpit().dp_drawer.lock()->maximum));
}

TEST_F(HudCommandTest, ScreenCommandsWithoutTheirWidgetsDoNothing) {
  velkor::driver::container_t& queue = facade().second_driver();
  // One holder is passed to several commands so that its use count shows whether any of them still
  // keeps a copy.
  auto holder = std::make_shared<int>(0);
  facade().show_caption(queue, "Cave", holder, false);
  facade().show_caption(queue, "Cave", "Items", holder);
  facade().show_scope(queue, 2, holder, true);
  facade().show_loss(queue, true, true);
  facade().show_dark(queue, 0.5f, 3);
  facade().show_alert(queue, true);
  facade().show_alert(queue, false);
  facade().show_anacoustic(queue, true);
  facade().set_miasma(queue, 2, true);
  facade().pop_exclamation(queue, {1, 2});
  facade().pop_item(queue, 5, {1, 2}, 1);
  facade().pop_mark(queue, {1, 2});
  facade().pop_kind_mark(queue, 0x00300000, {1, 2});
  facade().pop_shape(queue, 4, {1, 2});
  // Unlike its neighbours this command needs no widget: it writes the mode into the view's display
  // flags.
  facade().set_marker_mode(queue, 6);
  facade().touch_radar(queue, {0, 3});
  facade().take_along(queue, 12, holder);
  frame(0.02);
  EXPECT_EQ(view().display_flags, 6) << "the floor markers read the mode";
  // A count of 1 means that the queue has run through and that neither a command nor the cockpit
  // kept the holder.
  EXPECT_EQ(holder.use_count(), 1) << "the commands let their holders go once run";
  EXPECT_EQ(facade().radar_mode(), 1) << "no radar yet";
}

TEST_F(HudCommandTest, EachTimeStopMakesItsOwnHolderThatTheViewWatches) {
  // The view keeps only a weak reference to a stop, so this list is what keeps one alive.
  std::vector<std::shared_ptr<const void>> held;
  facade().the_world(facade().second_driver(), [&](std::shared_ptr<const void> holder) { held.push_back(holder); });
  // Without a callback nobody receives the holder, and it dies once the command has run. The
  // second stop has still replaced the first, which is why the view's reference is expired
  // although held[0] lives.
  facade().the_world(facade().second_driver(), {});
  frame(0.02);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_NE(view().time_stop.lock(), held[0]) << "the second stop is the current one";
  EXPECT_TRUE(view().time_stop.expired()) << "nobody kept the second holder";
  facade().the_world(facade().second_driver(), [&](std::shared_ptr<const void> holder) { held.push_back(holder); });
  frame(0.02);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(view().time_stop.lock(), held[1]);
  // Dropping the last copies ends the stop at once, with no frame in between.
  held.clear();
  EXPECT_TRUE(view().time_stop.expired()) << "the stop lasts while a copy of its holder lives";
}

TEST_F(HudCommandTest, ASecondBuildReplacesThePermanentDrawers) {
  facade().build_cockpit(0, 3, {50.0, 2.0, 40.0, 0.0}, {80.0, 5.0, 100.0, 0.0}, 1);
  // Holding the old drawer keeps its memory in use, so the new one cannot get the same address and
  // the inequality below is a real test.
  const std::shared_ptr<velkor::Interface::pc_drawer_t> first = cockpit().pc_drawer;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->level, 3);
  facade().build_cockpit(0, 4, {50.0, 2.0, 40.0, 0.0}, {80.0, 5.0, 100.0, 0.0}, 1);
  ASSERT_TRUE(cockpit().pc_drawer);
  EXPECT_NE(cockpit().pc_drawer, first);
  EXPECT_EQ(cockpit().pc_drawer->level, 4);
}

TEST_F(HudCommandTest, PlayerCommandsReachTheBuiltDrawerWhenReached) {
  facade().build_cockpit(0, 3, {50.0, 2.0, 40.0, 0.0}, {80.0, 5.0, 100.0, 0.0}, 1);
  // The reference stays good because nothing rebuilds the cockpit in this test. A second build
  // would replace the drawer behind it.
  velkor::Interface::pc_drawer_t& drawer = *cockpit().pc_drawer;
  const auto waiting = gate();
  facade().show_pc_level(*waiting, 7);
  facade().show_pc_face(*waiting, 12);
  facade().show_pc_hp(*waiting, 30.0, 90.0, true);
  // Level 3 comes from the build. The commands are queued by now but must not have touched the
  // drawer yet.
  EXPECT_EQ(drawer.level, 3);
  open();
  EXPECT_EQ(drawer.level, 7);
  EXPECT_EQ(drawer.unit_id, 12);
  EXPECT_EQ(drawer.maximum, 90);
}

TEST_F(HudCommandTest, ACompanionPanelIsFoundByItsSerialAndByItsKey) {
  velkor::driver::container_t& queue = facade().second_driver();
  // 12 is the serial and 21 the key, and both lookups must lead to the same panel.
  facade().add_valet_cockpit(queue, 12, 21, 4, 30.0, 40.0, {2, true});
  frame(0.02);
  const std::shared_ptr<velkor::Interface::vl_drawer_t> panel = cockpit().find_valet(21);
  ASSERT_TRUE(panel);
  EXPECT_EQ(cockpit().find_valet_by_serial(12), panel);
  facade().show_valet_level(queue, 12, 6);
  frame(0.02);
  EXPECT_EQ(panel->level, 6);
  facade().show_valet_level_by_key(queue, 21, 8);
  // Queued after the level 8 command, so if an unknown serial fell back to some panel, the level
  // would end at 1.
  facade().show_valet_level(queue, 99, 1);
  frame(0.02);
  EXPECT_EQ(panel->level, 8) << "an unknown serial reaches no panel";
}

TEST_F(HudCommandTest, TheCockpitGoesWithItsViewWhileTokensItHandedOutLiveOn) {
  facade().log(facade().second_driver(), 1, 0, "line");
  frame(0.02);
  const std::weak_ptr<cockpit_t> weak = view().cockpit;
  // The token is taken without the queue and is meant to outlive the view.
  std::shared_ptr<const void> squeeze = facade().squeeze_log();
  ASSERT_TRUE(squeeze);
  // Dropping the facade takes the view and its cockpit along. The expired weak pointer shows that
  // the token does not keep the cockpit alive, and the count of 1 shows that no one else keeps the
  // token.
  facade_.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(squeeze.use_count(), 1) << "the menu's token is the menu's own";
}

TEST_F(HudCommandTest, OverlaysShownWhenTheViewGoesFrameOnWithoutTheirCockpit) {
  auto& queue = facade().second_driver();
  facade().show_alert(queue, true);
  facade().show_anacoustic(queue, true);
  facade().set_miasma(queue, 2, true);
  facade().show_dark(queue, 0.6f, 1);
  facade().log(queue, 1, 0, "line");
  // Ten frames, a third of a second, let the commands run and the overlays come up, so that they
  // are live when the view goes.
  for (int i = 0; i < 10; ++i) frame(1.0 / 30);
  ASSERT_FALSE(cockpit().alert.expired());
  ASSERT_FALSE(cockpit().anacoustic.expired());
  ASSERT_FALSE(cockpit().running_log.expired());
  const std::weak_ptr<cockpit_t> weak = view().cockpit;
  // The core belongs to the fixture and outlives the facade. The four seconds of frames afterwards
  // carry no checks of their own: they pass if nothing follows a pointer into the dead cockpit.
  facade_.reset();
  EXPECT_TRUE(weak.expired());
  // Whatever the core still advances must not reach the cockpit that is gone.
  for (int i = 0; i < 120; ++i) frame(1.0 / 30);
}

}  // namespace
