// The backlog: which entries its four slots show, how keys, wheel, pad and the scroll bar move
// the view and the selection, how it closes, and what it puts back when it does.
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "menu2/callback_menu.h"
#include "device/sound/ds_sound.h"
#include "script/message/message_log.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/message_window_links.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "script/voice/voice_player.h"
#include "tests/script/backlog_fixture.h"

namespace script_test {
namespace {

// Key and Tap take these Win32 virtual-key codes.
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kDown = 0x28;
constexpr uint32_t kPageUp = 0x21;
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kEnter = 0x0D;

using BacklogWindowTest = BacklogTest;

TEST_F(BacklogWindowTest, FewEntriesSitAtTheBottomWithTheNewestSelected) {
  for (int count = 1; count <= 3; ++count) {
    ResetMessageLog();
    AddEntries(count);
    OpenBacklog(false);
    CBacklogView& view = View();
    for (int slot = 0; slot < 4; ++slot) {
      // Entries fill the slots from the bottom up, so the empty slots come first. With two
      // entries, slots 0 and 1 give -2 and -1 and must be null, while slots 2 and 3 give entries 0
      // and 1.
      const int index = slot - (4 - count);
      EXPECT_EQ(view.slots[static_cast<size_t>(slot)], index >= 0 ? Entry(static_cast<size_t>(index)) : nullptr)
          << count << " entries, slot " << slot;
    }
    // The selection is a slot number, not an entry index, so it is 3 for one entry as well as for
    // three.
    EXPECT_EQ(view.selected, 3) << count;
    CloseBacklog();
  }
}

TEST_F(BacklogWindowTest, OpeningShowsTheLastPageOrTheOldestEntries) {
  struct Case {
    int count;
    bool at_oldest;
    size_t top;
    int selected;
  };
  // On the last page top is count - 4 and the newest entry is selected: 9 entries give top 5, slot
  // 3. Opened at the oldest, the selection goes to the slot that holds entry 0, which moves down
  // in a short log: slot 4 - 2 = 2 for two entries and slot 3 for one.
  const Case cases[] = {{9, false, 5, 3}, {9, true, 0, 0}, {4, false, 0, 3}, {2, true, 0, 2}, {1, true, 0, 3}};
  for (const Case& c : cases) {
    ResetMessageLog();
    AddEntries(c.count);
    OpenBacklog(c.at_oldest);
    EXPECT_EQ(View().top, c.top) << c.count << " " << c.at_oldest;
    EXPECT_EQ(View().selected, c.selected) << c.count << " " << c.at_oldest;
    // The last slot holds entry top + 3, capped at the newest: 5 + 3 = 8 for nine entries, but
    // min(3, 1) = 1 for two. The subtraction needs a count of at least one.
    EXPECT_EQ(View().slots[3], Entry(std::min<size_t>(c.top + 3, static_cast<size_t>(c.count) - 1)));
    CloseBacklog();
  }
}

TEST_F(BacklogWindowTest, ScrollingDownPastTheNewestClosesWithSe002) {
  AddEntries(6);
  OpenBacklog(false);
  // The view gets its first frame before the effects are cleared, so the check below sees just the
  // sound of the key press.
  Step();
  effects_.clear();
  Key(kDown, true);
  EXPECT_TRUE(Step());
  EXPECT_FALSE(IsBacklogOpen());
  EXPECT_EQ(effects_, std::vector<std::string>{"se002"});
  // Closing by key guards the input once, for 0.5, whereas a plain move of the selection closes
  // nothing.
  EXPECT_EQ(consume_guards_, std::vector<double>{0.5});
}

TEST_F(BacklogWindowTest, DownMovesTheSelectionThenTheViewAndTheWheelMovesTheView) {
  AddEntries(8);
  OpenBacklog(true);
  Step();
  effects_.clear();
  Tap(kDown);
  EXPECT_EQ(View().selected, 1);
  EXPECT_EQ(effects_, std::vector<std::string>{"se004"});
  effects_.clear();
  // One notch shifts the view by one entry and leaves the selected slot alone, so the selection
  // passes from entry 1 to entry 2 without a sound.
  Wheel(-120);
  Step();
  EXPECT_EQ(View().top, 1u);
  EXPECT_EQ(View().selected, 1);
  EXPECT_TRUE(effects_.empty());
  Tap(kEnd);
  // Eight entries in four slots leave 8 - 4 = 4 as the last top; End also takes the selection to
  // the newest entry in slot 3.
  EXPECT_EQ(View().top, 4u);
  EXPECT_EQ(View().selected, 3);
  Tap(kHome);
  EXPECT_EQ(View().top, 0u);
  EXPECT_EQ(View().selected, 0);
}

TEST_F(BacklogWindowTest, PageUpMovesTheViewByThreeThenTheSelectionAtTheTop) {
  AddEntries(10);
  OpenBacklog(false);
  Step();
  ASSERT_EQ(View().top, 6u);
  Tap(kPageUp);
  EXPECT_EQ(View().top, 3u);
  EXPECT_EQ(View().selected, 3);
  Tap(kPageUp);
  EXPECT_EQ(View().top, 0u);
  // The view has gone 6, 3, 0 and has no room left, so the next Page Up carries the selection from
  // slot 3 to slot 0 instead.
  effects_.clear();
  Tap(kPageUp);
  EXPECT_EQ(View().top, 0u);
  EXPECT_EQ(View().selected, 0);
  EXPECT_EQ(effects_, std::vector<std::string>{"se004"});
  effects_.clear();
  // With view and selection both at the top nothing can move; the call reports that with false and
  // stays silent.
  EXPECT_FALSE(ScrollBacklogUp(2));
  EXPECT_TRUE(effects_.empty());
}

TEST_F(BacklogWindowTest, OpeningSwitchesAutoOffAndSkipUnlessLowCancel) {
  for (const bool low_cancel : {false, true}) {
    SystemFlagWord(kMsgSkipLowCancelFlag) = low_cancel ? 1 : 0;
    // Both modes are set anew in each round, since opening clears auto in both rounds and skip in
    // the first.
    g_SystemFlags[kMsgAutoMode] = 1;
    g_SystemFlags[kMsgSkipMode] = 1;
    g_ScenarioModes.skip_held = true;
    AddEntries(2);
    // The counter runs on through both rounds, so the test compares against its value just before
    // the open.
    const int refreshes = refreshes_;
    OpenBacklog(false);
    EXPECT_EQ(g_SystemFlags[kMsgAutoMode], 0) << low_cancel;
    EXPECT_EQ(g_SystemFlags[kMsgSkipMode], low_cancel ? 1 : 0) << low_cancel;
    EXPECT_EQ(g_ScenarioModes.skip_held, low_cancel) << low_cancel;
    EXPECT_EQ(refreshes_, refreshes + 1);
    CloseBacklog();
  }
}

TEST_F(BacklogWindowTest, ThumbDragFollowsThePointerAndSnapsBackBeyond426Pixels) {
  AddEntries(20);
  OpenBacklog(false);
  Step();
  CBacklogScrollBar& bar = View().scroll_bar;
  // The range is the number of tops beyond the first, 20 - 4 = 16, and the view opens at its end.
  ASSERT_EQ(bar.range, 16);
  ASSERT_EQ(bar.pos, 16);
  // Without "frame4" the controls are 32 pixels: the track runs from 16 for 672 pixels.
  pointer_ = {1270, 690};
  Step();
  LeftButton(true, pointer_);
  Step();
  ASSERT_TRUE(bar.dragging());
  // The thumb sits at 16 + 672 x 16 / 16 = 688, so the pointer at 690 grabs it two pixels below
  // its start.
  EXPECT_EQ(bar.drag_start, 688);
  // The pointer moves up 336 pixels, which puts the thumb at 352. That is halfway along the track,
  // (352 - 16) / 672 x 16 = 8.
  pointer_ = {1270, 354};
  Step();
  EXPECT_EQ(View().top, 8u);
  // The sideways reach is counted to the left from x = 1264: at 425 pixels the thumb still
  // follows, at 426 it goes back to where it was grabbed.
  pointer_ = {1264 - 425, 354};
  Step();
  EXPECT_EQ(View().top, 8u) << "still within reach";
  pointer_ = {1264 - 426, 354};
  Step();
  EXPECT_EQ(View().top, 16u) << "snapped back to the grab position";
  EXPECT_EQ(bar.ThumbPosition(), 688);
  // Snapping back does not end the drag. The pointer comes back within reach and the view follows
  // it again with no new press.
  pointer_ = {1270, 354};
  Step();
  EXPECT_EQ(View().top, 8u);
  LeftButton(false, pointer_);
  Step();
  EXPECT_FALSE(bar.dragging());
  EXPECT_EQ(View().top, 8u);
}

TEST_F(BacklogWindowTest, ArrowAndTrackPressesScroll) {
  AddEntries(20);
  OpenBacklog(false);
  Step();
  effects_.clear();
  // An arrow press moves one entry, 16 to 15; a track press moves three, 15 to 12. The button is
  // released and stepped between them so that the second counts as a new press.
  pointer_ = {1270, 5};  // the up arrow
  LeftButton(true, pointer_);
  Step();
  LeftButton(false, pointer_);
  Step();
  EXPECT_EQ(View().top, 15u);
  pointer_ = {1270, 300};  // the track above the thumb
  LeftButton(true, pointer_);
  Step();
  LeftButton(false, pointer_);
  Step();
  EXPECT_EQ(View().top, 12u);
  EXPECT_TRUE(effects_.empty());
}

TEST_F(BacklogWindowTest, EscapeClosesAndPutsTheWindowsBack) {
  // Opening takes a layer in state 2 down to 1, and closing returns it to 2. Layer 1 starts at 1
  // and ends at 0 because linked_layers_ is false here.
  BacklogHost().set_layer_state(0, 2);
  BacklogHost().set_layer_state(1, 1);
  BacklogHost().set_name_plate(true);
  CMenu* menu = new CMenu();
  menu->AddItem(CMenuItem{});
  CMenu::Activate(menu);
  AddEntries(3);
  OpenBacklog(false);
  EXPECT_EQ(BacklogHost().layer_state(0), 1);
  EXPECT_FALSE(BacklogHost().name_plate());
  // The active menu is marked closed and loses its place as the current one, but the object lives
  // on; closing the backlog clears the mark and makes it current again.
  EXPECT_NE(menu->flags & CMenu::kClosed, 0);
  EXPECT_NE(CMenu::Current(), menu);
  Step();
  Key(kEscape, true);
  EXPECT_TRUE(Step());
  EXPECT_FALSE(IsBacklogOpen());
  EXPECT_EQ(effects_.back(), "se002");
  EXPECT_EQ(BacklogHost().layer_state(0), 2);
  EXPECT_EQ(BacklogHost().layer_state(1), 0) << "a hidden layer goes off unless the layers are linked";
  EXPECT_TRUE(BacklogHost().name_plate());
  EXPECT_EQ(menu->flags & CMenu::kClosed, 0);
  EXPECT_EQ(CMenu::Current(), menu);
  delete menu;
}

TEST_F(BacklogWindowTest, WheelUpOpensTheBacklogWhileThePageWaits) {
  AddEntries(2);
  page_waiting_ = false;
  // The same notch is sent twice and page_waiting_ alone differs, so that flag decides whether the
  // wheel may open the view.
  Wheel(120);
  Step();
  EXPECT_FALSE(IsBacklogOpen());
  page_waiting_ = true;
  Wheel(120);
  Step();
  EXPECT_TRUE(IsBacklogOpen());
  // The sound comes with the wheel path: OpenBacklog called directly adds none, as the pointer
  // test further down shows.
  EXPECT_EQ(effects_, std::vector<std::string>{"se001"});
}

TEST_F(BacklogWindowTest, TheSceneBeneathStandsStillWhileOpen) {
  AddEntries(2);
  Step();
  EXPECT_EQ(frame_time_, 1.0 / 60);
  OpenBacklog(false);
  Step();
  // The time handed on is the smallest positive double, not zero, so a comparison with 0.0 would
  // fail.
  EXPECT_EQ(frame_time_, std::numeric_limits<double>::denorm_min());
}

TEST_F(BacklogWindowTest, AToplevelMenuTakesTheInputAway) {
  AddEntries(6);
  OpenBacklog(false);
  Step();
  toplevel_menu_ = true;
  Key(kUp, true);
  EXPECT_FALSE(Step());
  EXPECT_EQ(View().selected, 3);
  EXPECT_EQ(frame_time_, 1.0 / 60) << "the scene beneath runs on";
  // The Up key is still down when the menu goes, and the next step acts on it, taking the
  // selection from 3 to 2. The press was held back, not lost.
  toplevel_menu_ = false;
  Step();
  EXPECT_EQ(View().selected, 2);
}

TEST_F(BacklogWindowTest, PointerSelectsTheSlotUnderItAfterTheFirstFrame) {
  AddEntries(6);
  OpenBacklog(false);
  pointer_ = {100, 200};  // slot 1
  Step();
  EXPECT_EQ(View().selected, 3) << "the first frame only records the pointer";
  // A move of one pixel is enough to count as pointer movement, and slot 1 is taken with the
  // selection sound.
  pointer_ = {100, 201};
  Step();
  EXPECT_EQ(View().selected, 1);
  EXPECT_EQ(effects_, std::vector<std::string>{"se004"});
  pointer_ = {1280 - 166, 600};  // the scroll-bar column selects nothing
  Step();
  EXPECT_EQ(View().selected, 1);
}

TEST_F(BacklogWindowTest, EnterReplaysTheSelectedEntryTaggedAfterStoppingTheOthers) {
  WriteVoice("La0001", 8000);
  WriteVoice("La0002", 8000);
  ASSERT_TRUE(PlayVoice("La0001"));
  AddEntries(2);
  // The newest entry is the one selected on opening. Its empty middle name is skipped, so three
  // names start two voices.
  GetMessageWindow().log.back().voices = {"La0001", "", "La0002"};
  OpenBacklog(false);
  Step();
  Key(kEnter, true);
  EXPECT_TRUE(Step());
  // The La0001 started above has been stopped, or there would be three voices here.
  ASSERT_EQ(PlayingVoices().size(), 2u);
  EXPECT_STREQ(PlayingVoices()[0]->name(), "@@La0001");
  EXPECT_STREQ(PlayingVoices()[1]->name(), "@@La0002");
  // Tagging is switched off again after the replay, so that voices started later keep their plain
  // names.
  EXPECT_FALSE(g_VoiceReplayTagging);
  EXPECT_EQ(replays_, 1);
}

TEST_F(BacklogWindowTest, OpenBacklogByKeyPressesLogOnlyWhenAllowed) {
  // The bar's LOG button opens the backlog as the start-up wires it, with the bar's sounds.
  g_ButtonBarHooks.open_backlog = [] {
    // The hook reports whether the view really opened, as OpenBacklog returns nothing that is used
    // here.
    OpenBacklog(false);
    return IsBacklogOpen();
  };
  message_window_links_t bar;
  bar.play_effect = [this](const char* name) { effects_.emplace_back(name); };
  SetMessageWindowLinks(std::move(bar));
  OpenBacklogByKey();
  EXPECT_FALSE(IsBacklogOpen()) << "empty log";
  AddEntries(2);
  g_SystemFlags[kDisableLog] = 1;
  OpenBacklogByKey();
  EXPECT_FALSE(IsBacklogOpen());
  g_SystemFlags[kDisableLog] = 0;
  OpenBacklogByKey();
  EXPECT_TRUE(IsBacklogOpen());
  // A single se001 for three calls shows that the two refused ones made no sound.
  EXPECT_EQ(effects_, std::vector<std::string>{"se001"});
  // Hook and links are global, and play_effect holds this fixture's address, so they must be
  // cleared before the fixture goes. The checks above are EXPECTs, which do not leave the test, so
  // this point is reached even when one fails.
  g_ButtonBarHooks.open_backlog = nullptr;
  SetMessageWindowLinks({});
}

TEST_F(BacklogWindowTest, AFadingViewIsReplacedByANewOpen) {
  SystemFlagWord(kAdvEffectEnableFlag) = 1;
  AddEntries(2);
  OpenBacklog(false);
  EXPECT_DOUBLE_EQ(View().fade, 0.2);
  CloseBacklog();
  // With the effect enabled, closing leaves the view in place with open false. The pointer is read
  // before the second OpenBacklog and not after it, since the old view need not outlive that call.
  CBacklogView* fading = &View();
  EXPECT_FALSE(fading->open);
  OpenBacklog(false);
  EXPECT_TRUE(View().open);
}

}  // namespace
}  // namespace script_test
