// The message window's button bar: enables, looks, presses and drags, keys and the slide.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/sprite.h"
#include "scene/process/process.h"
#include "script/message/message_log.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "tests/script/message_window_fixture.h"

namespace message_window_test {
namespace {

// The order is the bar's own order, so an entry's index is also its button index: LOG is 2 and its
// rectangle starts at x 200. Each name is joined with a look, as in "LOG_DISABLE", to form an
// animation name.
const char* const kNames[] = {"SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"};

// Builds an open window with a full bar, then feeds it one input frame at a time. Sounds and
// pointer moves come back through the links into the fixture's members, where the tests read them.
class ButtonBarTest : public MessageWindowTest {
 protected:
  void SetUp() override {
    MessageWindowTest::SetUp();
    std::vector<std::pair<std::string, std::string>> animations = {{"FRAME", "s100 p1"}};
    for (const char* name : kNames) {
      for (const char* look : {"ENABLE", "OVER", "DOWN", "DISABLE"}) {
        animations.push_back({std::string(name) + "_" + look, "s100 p1"});
      }
    }
    // The sprite data has to exist under this name before the frame and button sprites below are
    // created from it.
    WriteSprite("message", animations);
    script_ = std::make_unique<CProcess>("Script");
    MessageWindowRecord& window = CurrentMessageWindow();
    window.state = kWindowOpenCurrent;
    window.line_counter = 1;
    window.texture.reset(new D3DTexture());
    window.frame_sprite.reset(ISprite::Create("message", 1));
    CreateButtonSprites("message");
    // Eight buttons of 80 x 40 along the bottom, 100 pixels apart.
    for (int i = 0; i < kButtonCount; ++i) g_ButtonBar.rect[i] = {100 * i, 600, 100 * i + 80, 640};
    g_ButtonBar.side_reference_y = 700;
    g_ButtonBar.shown = 1.0;
    message_window_links_t links;
    // Both recording links write into this fixture, so a test can compare the exact list of sounds
    // and see whether the pointer was moved at all.
    links.play_effect = [this](const char* name) { sounds.push_back(name); };
    links.pad_cursor_mode = [this] { return pad_cursor; };
    links.move_virtual_pointer = [this](int x, int y) { virtual_pointer = {x, y}; };
    SetMessageWindowLinks(links);
    g_SystemFlags[kSaveEnable] = 1;
  }
  // The scenario process goes first, while the base fixture's environment is still up.
  void TearDown() override {
    script_.reset();
    MessageWindowTest::TearDown();
  }
  // Runs one frame of 1/60 second. The consumed flag starts false each time, so last_consumed
  // tells what this frame alone did, and the pointer goes in by address through a member copy.
  void Frame(BarPoint pointer, BarKeys keys) {
    bool consumed = false;
    at = pointer;
    UpdateButtonBarInput(&consumed, &at, keys, 1.0 / 60);
    last_consumed = consumed;
  }
  std::string Look(int index) { return g_ButtonBar.sprite[index] ? g_ButtonBar.sprite[index]->animationName : ""; }

  std::unique_ptr<CProcess> script_;
  std::vector<std::string> sounds;
  bool pad_cursor = false;
  BarPoint virtual_pointer{-1, -1};
  BarPoint at;
  bool last_consumed = false;
};

TEST_F(ButtonBarTest, EnablesFollowTheScenarioState) {
  RefreshButtonEnables();
  std::vector<bool> enabled(g_ButtonBar.enabled, g_ButtonBar.enabled + kButtonCount);
  // LOG: empty log; QLOAD: no quick save (the pending game menus).
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true, true, true, true, false}));
  EXPECT_EQ(Look(kLogButton), "LOG_DISABLE");
  EXPECT_EQ(Look(kSkipButton), "SKIP_ENABLE");

  GetMessageWindow().log.emplace_back();
  g_SystemFlags[kSaveEnable] = 0;
  // The log now has an entry, so freezing is what keeps LOG off here. Clearing the freeze below
  // brings it back with no other change.
  g_ScenarioModes.frozen = true;
  RefreshButtonEnables();
  EXPECT_FALSE(g_ButtonBar.enabled[kSkipButton]);
  EXPECT_FALSE(g_ButtonBar.enabled[kLogButton]);  // frozen
  EXPECT_FALSE(g_ButtonBar.enabled[kSaveButton]);
  EXPECT_FALSE(g_ButtonBar.enabled[kQuickSaveButton]);
  EXPECT_TRUE(g_ButtonBar.enabled[kMenuButton]);
  g_ScenarioModes.frozen = false;
  RefreshButtonEnables();
  EXPECT_TRUE(g_ButtonBar.enabled[kLogButton]);
  EXPECT_EQ(Look(kLogButton), "LOG_ENABLE");

  // Without the scenario on top only a running mode keeps its button.
  script_.reset();
  g_SystemFlags[kMsgSkipMode] = 1;
  RefreshButtonEnables();
  std::vector<bool> off(g_ButtonBar.enabled, g_ButtonBar.enabled + kButtonCount);
  EXPECT_EQ(off, (std::vector<bool>{true, false, false, false, false, false, false, false}));
  EXPECT_FALSE(IsButtonEnabled(kSkipToChoiceButton));
}

TEST_F(ButtonBarTest, DraggingOffAPressedButtonAndReleasingDoesNothing) {
  RefreshButtonEnables();
  // Point 120, 620 lies in the rectangle from 100 to 180 and 600 to 640, which is AUTO, index 1.
  Frame({120, 620}, {.pointer_down = true, .pointer_pressed = true});
  EXPECT_TRUE(last_consumed);
  EXPECT_EQ(g_ButtonBar.state[kAutoButton], kButtonDown);
  EXPECT_EQ(Look(kAutoButton), "AUTO_DOWN");
  // With the pointer still held the bar goes on consuming it, even far from any button, so the
  // drag does not reach what lies under the bar. The button itself drops its pressed look.
  Frame({500, 300}, {.pointer_down = true});
  EXPECT_TRUE(last_consumed);
  EXPECT_EQ(g_ButtonBar.state[kAutoButton], kButtonEnable);
  // The release ends the press wherever it happens, so pressed goes back to kNoButton although
  // AUTO was not toggled.
  Frame({500, 300}, {.pointer_released = true});
  EXPECT_EQ(g_SystemFlags[kMsgAutoMode], 0);
  EXPECT_EQ(g_ButtonBar.pressed, kNoButton);

  // Released on the button, it is pressed.
  Frame({120, 620}, {.pointer_down = true, .pointer_pressed = true});
  // The release need not hit the pressed pixel; being inside the same rectangle is enough.
  Frame({125, 621}, {.pointer_released = true});
  EXPECT_EQ(g_SystemFlags[kMsgAutoMode], 1);
  EXPECT_EQ(sounds.back(), "se001");
  EXPECT_EQ(g_ButtonBar.state[kAutoButton], kButtonLatched);  // AUTO on: latched look
}

TEST_F(ButtonBarTest, PressOnADisabledButtonIsRefused) {
  RefreshButtonEnables();
  Frame({220, 620}, {.pointer_down = true, .pointer_pressed = true});  // LOG, empty log
  EXPECT_TRUE(last_consumed);
  // The whole list is compared, so the refusal must be the one sound: neither a hover sound nor
  // the press sound may join it.
  EXPECT_EQ(sounds, (std::vector<std::string>{"se003"}));
}

TEST_F(ButtonBarTest, HeldSkipKeyLatchesSkipAndSilencesHover) {
  RefreshButtonEnables();
  g_ButtonBarHooks.skip_key_held = [] { return true; };
  UpdateButtonHover(true, false);
  EXPECT_EQ(g_ButtonBar.state[kSkipButton], kButtonLatched);
  // Hovering still changes the look while the skip key is held; just the sound is left out.
  Frame({320, 620}, {});  // over MENU
  EXPECT_EQ(g_ButtonBar.state[kMenuButton], kButtonOver);
  EXPECT_TRUE(sounds.empty());
  // Letting go of the key brings hover sounds back for the next button. It also keeps the hook
  // from staying installed after this test.
  g_ButtonBarHooks.skip_key_held = nullptr;
  Frame({420, 620}, {});  // over SAVE
  EXPECT_EQ(sounds, (std::vector<std::string>{"se004"}));
}

TEST_F(ButtonBarTest, SlideFollowsThePointerWithAutoHide) {
  UpdateButtonBarSlide({0, 0}, 0.1);
  EXPECT_EQ(g_ButtonBar.shown, 1.0);  // option off
  message_window_links_t links;
  links.msg_btn_auto_hide = [] { return true; };
  SetMessageWindowLinks(links);
  // Starts fully hidden. The steps below show the speed: 0.1 seconds moves the bar by 0.5, so a
  // full slide takes 0.2 seconds.
  g_ButtonBar.shown = 0.0;
  ASSERT_EQ(GetBarSide(), kSideBottom);
  UpdateButtonBarSlide({640, 600 - 16}, 0.1);  // 16 pixels above the bar: still inside
  EXPECT_DOUBLE_EQ(g_ButtonBar.shown, 0.5);
  // One pixel beyond the margin counts as outside, and 0.05 seconds hides another quarter: 0.5 -
  // 0.25 = 0.25.
  UpdateButtonBarSlide({640, 600 - 17}, 0.05);
  EXPECT_DOUBLE_EQ(g_ButtonBar.shown, 0.25);
  // A whole second is five times what a full slide needs, so this and the next call also check
  // that shown stops at 0 and at 1.
  UpdateButtonBarSlide({640, 700}, 1.0);  // far below a bar that leaves room under it
  EXPECT_DOUBLE_EQ(g_ButtonBar.shown, 0.0);
  UpdateButtonBarSlide({640, 620}, 1.0);
  EXPECT_DOUBLE_EQ(g_ButtonBar.shown, 1.0);
  // Half hidden, the buttons sit half their height lower.
  g_ButtonBar.shown = 0.5;
  LayoutButtonBar();
  EXPECT_FLOAT_EQ(g_ButtonBar.sprite[0]->y, 720 + 20);
}

TEST_F(ButtonBarTest, KeysMoveThePointerAlongTheBarAndEnterOnADisabledButtonRefuses) {
  RefreshButtonEnables();
  pad_cursor = true;
  // QLOAD spans x 700 to 780, so the pointer is sent to its centre, 740, 620.
  Frame({700, 300}, {.right = true});  // no button under the pointer: the nearest
  EXPECT_EQ(virtual_pointer.x, 740);
  EXPECT_EQ(virtual_pointer.y, 620);
  // A key that has just acted is held back by the repeat gate. A new gate lets the next frame's
  // key act at once, though it comes only 1/60 second later.
  g_ButtonBar.gate = KeyRepeatGate{};
  Frame({740, 620}, {.right = true});  // QLOAD is the last: wraps to SKIP
  EXPECT_EQ(virtual_pointer.x, 40);
  g_ButtonBar.gate = KeyRepeatGate{};
  sounds.clear();
  // An impossible position, so the check below can tell that Enter on a disabled button did not
  // move the pointer.
  virtual_pointer = {-1, -1};
  Frame({240, 620}, {.enter = true});  // LOG is disabled
  EXPECT_EQ(sounds, (std::vector<std::string>{"se003"}));
  EXPECT_EQ(virtual_pointer.x, -1);
  g_ButtonBar.gate = KeyRepeatGate{};
  Frame({240, 620}, {.escape = true});
  EXPECT_EQ(sounds.back(), "se002");
  // Escape puts the pointer 24 pixels above the bar, which is past the 16 pixel margin of the
  // slide test and so outside the bar's reach.
  EXPECT_EQ(virtual_pointer.y, 600 - 24);
}

}  // namespace
}  // namespace message_window_test
