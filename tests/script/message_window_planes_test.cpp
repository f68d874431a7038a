// The message window's texture and planes on a headless device: a laid-out line's shape and
// colours, the planes composed over a grey scene, the soft edge, and the open and close states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/text/d3d_font.h"
#include "device/text/gdiplus_layer.h"
#include "device/text/message_font.h"
#include "platform/image/image.h"
#include "script/choices/links.h"
#include "script/message/message_log.h"
#include "script/message/text_runs.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/page_commands.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/window_planes.h"
#include "script/scenario_state.h"
#include "script/stand_touches.h"
#include "script/system_flags.h"
#include "tests/script/message_window_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace message_window_test {
namespace {

using message_window_test::ResetMessageWindowState;

// The height is doubled first and the next power of two must then be strictly larger. So 1280 x
// 200 becomes 1280 x 400 and then 2048 x 512, while 1024 x 256 becomes 1024 x 512 and then 2048 x
// 1024.
TEST(WindowTextureSize, PowerOfTwoAndSquareRulesApplyOnlyWithTheCaps) {
  uint32_t w = 0, h = 0;
  OverrideWindowTextureCaps(nullptr);
  WindowTextureSize(1280, 200, &w, &h);
  EXPECT_EQ(w, 1280u);
  EXPECT_EQ(h, 400u);
  const WindowTextureCaps pow2{true, false};
  OverrideWindowTextureCaps(&pow2);
  WindowTextureSize(1280, 200, &w, &h);
  EXPECT_EQ(w, 2048u);
  EXPECT_EQ(h, 512u);
  WindowTextureSize(1024, 256, &w, &h);  // already powers of two: doubled
  EXPECT_EQ(w, 2048u);
  EXPECT_EQ(h, 1024u);
  const WindowTextureCaps square{true, true};
  OverrideWindowTextureCaps(&square);
  WindowTextureSize(1280, 200, &w, &h);
  // The square rule raises the shorter side to the longer one: 2048 x 512 becomes 2048 x 2048.
  EXPECT_EQ(h, 2048u);
  // The override is global and this test has no fixture to reset it, so it is taken away by hand.
  OverrideWindowTextureCaps(nullptr);
}

// These tests check states and flags without a device. The reset on both sides keeps windows,
// links and save point marks from passing between them.
class WindowStatesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMessageWindowState(); }
  void TearDown() override { ResetMessageWindowState(); }
};

TEST_F(WindowStatesTest, ClosingWithMultiMsgKeepsBothAsOthersAndFadesFollowTheEffectSetting) {
  int32_t effects = 1;
  // The setting is read through this pointer, so assigning to effects further down changes it
  // without a new binding.
  BindSettingFlag(kAdvEffectEnableFlag, &effects);
  g_SystemFlags[kMultiMsg] = 1;
  g_MessageWindows[0].state = kWindowOpenCurrent;
  g_MessageWindows[1].state = kWindowOpenCurrent;
  CloseMessageWindow(false);
  EXPECT_EQ(g_MessageWindows[0].state, kWindowOpenOther);
  EXPECT_EQ(g_MessageWindows[1].state, kWindowOpenOther);
  EXPECT_FLOAT_EQ(WindowFadeTime, 0.2f);
  // Hiddenness runs from 0, fully shown, to 1, fully hidden. It is read right after the call, so
  // it gives the start of the fade and not its end.
  EXPECT_NEAR(WindowHiddenness(), 0.0, 1e-6);  // closing starts shown
  OpenMessageWindow();
  EXPECT_EQ(g_MessageWindows[0].state, kWindowOpenCurrent);
  EXPECT_EQ(g_MessageWindows[1].state, kWindowOpenCurrent);
  EXPECT_NEAR(WindowHiddenness(), 1.0, 1e-6);  // opening starts hidden

  // Without kMultiMsg both windows really close, and with the effect setting at 0 the fade takes
  // no time.
  g_SystemFlags[kMultiMsg] = 0;
  effects = 0;
  CloseMessageWindow(false);
  EXPECT_EQ(g_MessageWindows[0].state, kWindowClosed);
  EXPECT_EQ(g_MessageWindows[1].state, kWindowClosed);
  EXPECT_FLOAT_EQ(WindowFadeTime, 0.0f);
  // Unbound before effects leaves its scope, or the flag would point at a dead local.
  BindSettingFlag(kAdvEffectEnableFlag, nullptr);
}

TEST_F(WindowStatesTest, FrameNamesRebuildOnlyWhenTheyChangeOrAreForced) {
  MessageWindowRecord& window = CurrentMessageWindow();
  SetMessageFrame("frameA", "back", false);
  // A rebuild sets text_top to 0, so 500 serves as a mark: while it is still there, no rebuild has
  // happened.
  window.text_top = 500;
  SetMessageFrame("frameA", "back", false);
  EXPECT_EQ(window.text_top, 500);
  SetMessageFrame("frameA", "back", true);
  EXPECT_EQ(window.text_top, 0);
  EXPECT_EQ(window.frame_name, "frameA");
}

// A mark asks for a snapshot unless saving is disabled both now and at the previous mark. The
// first mark after the flag is raised therefore still asks, and the second does not. The request
// is cleared by hand between marks, so each check sees only the latest one.
TEST_F(WindowStatesTest, SavePointsFollowTheDisableFlagOfThisAndThePreviousMark) {
  MarkSavePoint();
  EXPECT_TRUE(g_SavePoint.snapshot_requested);
  g_SavePoint.snapshot_requested = false;
  g_SystemFlags[kDisableSavePoint] = 1;
  MarkSavePoint();  // allowed at the previous mark
  EXPECT_TRUE(g_SavePoint.snapshot_requested);
  g_SavePoint.snapshot_requested = false;
  MarkSavePoint();
  EXPECT_FALSE(g_SavePoint.snapshot_requested);
  g_SystemFlags[kDisableSavePoint] = 0;
  // The flag is clear again here, so only the suppression count can hold the request back.
  g_SavePoint.suppression = 1;
  MarkSavePoint();
  EXPECT_FALSE(g_SavePoint.snapshot_requested);
}

// The text plane's one-shot notifier runs at each page commit until it answers 0.
TEST_F(WindowStatesTest, PageCommitRunsTheNotifierUntilItAnswersZero) {
  int calls = 0;
  // Answers 1 on the first call and 0 on the second, so the second commit is the one that drops
  // it.
  CurrentMessageWindow().text_plane_notifier = [&calls] { return ++calls < 2 ? 1 : 0; };
  CommitPage(1, 0.0, false);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(CurrentMessageWindow().text_plane_notifier) << "answered 1: kept";
  CommitPage(2, 0.0, false);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(CurrentMessageWindow().text_plane_notifier) << "answered 0: dropped";
  // A third commit must leave the count at 2, which shows that the dropped notifier is really gone
  // and not merely empty once.
  CommitPage(3, 0.0, false);
  EXPECT_EQ(calls, 2);

  // Only the current window's notifier runs.
  int upper_calls = 0;
  // The comma counts the call and then answers 0, so this notifier would run once at most.
  g_MessageWindows[1].text_plane_notifier = [&upper_calls] { return ++upper_calls, 0; };
  CommitPage(4, 0.0, false);
  EXPECT_EQ(upper_calls, 0);
  // kMsgUpper makes window 1 the current one, so the next commit reaches its notifier.
  g_SystemFlags[kMsgUpper] = 1;
  CommitPage(5, 0.0, false);
  EXPECT_EQ(upper_calls, 1);
}

// A screen clear always drops the links; the stand touch areas go only with the layers, and a
// load's keep-screen flag saves both the layers and the touches once.
TEST_F(WindowStatesTest, ScreenClearDropsLinksAndTouchesOnlyWithTheLayers) {
  struct Case {
    bool keep_screen;
    bool clear_layers;
    bool touches_left;
  };
  // In the first case the layers are cleared and the touches go with them. In the second the
  // layers stay, and in the third keep_screen overrides the clear, so the touches are left in
  // both.
  for (const Case c : {Case{false, true, false}, Case{false, false, true}, Case{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << "keep " << c.keep_screen << " clear " << c.clear_layers);
    // Links and touch area are put in again on each pass, because the clear always empties the
    // links and the touches are removed at the end.
    g_Links.links.push_back({"BTN", 3, {}});
    AddStandTouchArea("OnTouch", "STAND", 10.0f, 10.0f, 20.0f, 20.0f);
    g_SavePoint.keep_screen = c.keep_screen;
    g_SystemFlags[kMultiMsg] = 1;
    g_MessageWindows[0].state = kWindowOpenCurrent;
    ClearScenarioScreen(c.clear_layers);
    EXPECT_EQ(LinkCount(), 0);
    EXPECT_EQ(FindStandTouch("STAND") != nullptr, c.touches_left);
    // The keep flag is used up by one clear whichever case runs, so the next clear is a full one
    // again.
    EXPECT_FALSE(g_SavePoint.keep_screen);
    EXPECT_EQ(g_SystemFlags[kMultiMsg], 0);
    EXPECT_EQ(g_MessageWindows[0].state, kWindowClosed);
    // Two of the cases leave the area behind; without this the next pass would start with it.
    ClearStandTouches();
  }
}

class MessagePlanesTest : public test_support::HeadlessDeviceTest {
 protected:
  // The order matters: GDI+ is started before the default font is made, and the settings links are
  // set after the reset, which would otherwise empty them.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
    GDIPLUS::Initialize();
    InitDefaultMessageFont();
    ResetMessageWindowState();
    scenario_settings_links_t settings;
    settings.text_speed = [] { return 12; };  // drawn at once
    SetScenarioSettingsLinks(settings);
  }
  // Undone in reverse: the planes and fonts go while the device is still there, and the fonts
  // before GDI+ is shut down.
  void TearDown() override {
    ResetMessageWindowState();
    DestroyAllFonts();
    GDIPLUS::Terminate();
    HeadlessDeviceTest::TearDown();
  }
  // Draws one plane (or all) over a filled back buffer.
  void DrawOver(uint32_t fill, D3DPlane* only) {
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    D3D_ColorFill(nullptr, fill);
    if (only) {
      MessageWindowRecord& window = CurrentMessageWindow();
      PlaneHandle* all[] = {&window.background, &window.shadow, &window.mask, &window.word};
      std::vector<D3DPlane*> hidden;
      for (PlaneHandle* handle : all) {
        // Handles that were already empty push a null as well. That keeps the list in step with
        // the second loop, which takes one entry for each empty handle in the same order.
        if (handle->get() != only) hidden.push_back(handle->release());
      }
      DrawMessageWindowPlanes();
      size_t k = 0;
      for (PlaneHandle* handle : all) {
        // The handle of the plane that was drawn is not empty, so it is passed over and uses no
        // entry.
        if (!*handle) handle->reset(hidden[k++]);
      }
    } else {
      DrawMessageWindowPlanes();
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    // The pixels are copied only after the scene has ended, when the drawing is complete.
    pixels = test_support::OpaqueBackBufferPixels(device_);
  }
  // Layout draws into the window texture inside the frame's scene, as the frame driver runs it.
  template <typename F>
  bool InScene(F work) {
    // The scene is closed whatever work answers, so a failed layout does not leave it open for the
    // next BeginScene.
    if (device_->BeginScene() != D3D_OK) return false;
    const bool result = work();
    device_->EndScene();
    return result;
  }
  // The alpha byte is masked off, so expected colours are written as plain RGB. Rows are 1280
  // pixels wide, as the device was created.
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * 1280 + x] & 0xFFFFFF; }
  // The bounding box of pixels unlike `fill`.
  platform::win::RECT Changed(uint32_t fill) const {
    // The box starts inside out. If no pixel differs, left stays at INT_MAX and right at -1, and a
    // test that expects left < right fails.
    platform::win::RECT box{INT_MAX, INT_MAX, -1, -1};
    for (int y = 0; y < 720; ++y) {
      for (int x = 0; x < 1280; ++x) {
        if (At(x, y) == (fill & 0xFFFFFF)) continue;
        box.left = std::min<int>(box.left, x);
        box.top = std::min<int>(box.top, y);
        // One is added so that right and bottom lie just past the last changed pixel, as is usual
        // for a RECT.
        box.right = std::max<int>(box.right, x + 1);
        box.bottom = std::max<int>(box.bottom, y + 1);
      }
    }
    return box;
  }
  std::vector<uint32_t> pixels;
};

TEST_F(MessagePlanesTest, ALaidOutLineHasItsShapeAboveAndItsColoursBelow) {
  MessageWindowRecord& window = CurrentMessageWindow();
  window.text_colour = 0xFFFF0000;
  // Solid squares are used because a sample inside them has the full text colour, with no glyph
  // gaps or soft edges.
  ASSERT_TRUE(InScene([&] { return LayoutQueuedLine("■■"); }));
  ASSERT_TRUE(window.texture);
  ASSERT_TRUE(window.word && window.mask && window.shadow);
  EXPECT_STREQ(window.word->NameForLog(), "MSG WORD");
  EXPECT_STREQ(window.shadow->NameForLog(), "MSG SHADOW");
  OpenMessageWindowNow();
  EXPECT_EQ(window.state, kWindowOpenCurrent);
  EXPECT_EQ(window.line_counter, 1);

  // WORD over black adds the text's colours (red).
  DrawOver(0xFF000000, window.word.get());
  const platform::win::RECT word = Changed(0xFF000000);
  ASSERT_LT(word.left, word.right);
  // Two squares fill the box, so a quarter of its width is the middle of the first: in a box 40
  // wide, x is left + 10.
  const int cx = word.left + (word.right - word.left) / 4;  // inside the first square
  const int cy = (word.top + word.bottom) / 2;
  EXPECT_EQ(At(cx, cy), 0xFF0000u);
  EXPECT_GE(word.top, MessageTextAreaTop());

  // MASK over grey carves the light grey shape: 0x80 x (1 - 0xC0 / 255).
  DrawOver(0xFF808080, window.mask.get());
  const uint32_t carved = At(cx, cy);
  // The expected value is 128 x 63 / 255 = 31, and rounding in the blend may move it by 2.
  EXPECT_NEAR(static_cast<int>(carved & 0xFF), 0x80 * 0x3F / 0xFF, 2);
  // Forty pixels above the text the grey is untouched, so the mask darkens the shape and not the
  // whole plane.
  EXPECT_EQ(At(cx, word.top - 40), 0x808080u);

  // All four over grey: the text shows red on the darkened shape, the shadow 2 pixels down.
  DrawOver(0xFF808080, nullptr);
  // At has no alpha, so the shift leaves the red channel alone.
  EXPECT_EQ(At(cx, cy) >> 16, 0xFFu);
  // Right and bottom lie just outside the letters, so this pixel can be darker than the grey only
  // through what reaches beyond them, the offset shadow.
  EXPECT_LT(At(word.right, word.bottom) & 0xFF, 0x80u);
}

TEST_F(MessagePlanesTest, BackgroundHasASoftEdgeOf32Pixels) {
  message_window_links_t links;
  // Opaque blue, so the blue channel alone tells how strongly the band covers the black.
  links.wnd_color = [] { return 0xFF0000FFu; };
  SetMessageWindowLinks(links);
  ASSERT_TRUE(InScene([&] { return LayoutQueuedLine("あ"); }));
  OpenMessageWindowNow();
  MessageWindowRecord& window = CurrentMessageWindow();
  ASSERT_TRUE(window.background);
  const int top = MessageTextAreaTop();
  DrawOver(0xFF000000, window.background.get());
  EXPECT_EQ(At(640, top + 5), 0x0000FFu);
  EXPECT_EQ(At(640, top - 40), 0x000000u);
  // Sixteen pixels above the band is half way through the 32 pixel edge, hence about half of 0xFF.
  // Forty pixels above is past the edge and stays black.
  const uint32_t half = At(640, top - 16) & 0xFF;
  EXPECT_NEAR(static_cast<int>(half), 0x80, 6);
}

TEST_F(MessagePlanesTest, AWarmBandAllocatesNothingAndStillFollowsTheWindowColour) {
  ASSERT_TRUE(InScene([&] { return LayoutQueuedLine("あ"); }));
  OpenMessageWindowNow();
  MessageWindowRecord& window = CurrentMessageWindow();
  ASSERT_TRUE(window.background);
  // The first update may allocate, so it runs before the counting starts.
  ASSERT_TRUE(UpdateMessagePlanes());  // warm
  long allocations = 0;
  {
    // Counts only within this block, so the checks and the link setup around it don't add to the
    // number.
    test_support::AllocationCount count;
    for (int frame = 0; frame < 3; ++frame) UpdateMessagePlanes();
    allocations = count.count();
  }
  EXPECT_EQ(allocations, 0);

  message_window_links_t links;
  // The colour comes through the link at each update, so a band that keeps its buffers must still
  // notice the change after a single call.
  links.wnd_color = [] { return 0xFFFF0000u; };
  SetMessageWindowLinks(links);
  UpdateMessagePlanes();
  DrawOver(0xFF000000, window.background.get());
  EXPECT_EQ(At(640, MessageTextAreaTop() + 5), 0xFF0000u);
}

// The picture `_frame` names (or "MsgBack.png") from the sprite files replaces the band; a name
// starting with "*" leaves the window without any background.
class MessageBackgroundTest : public MessagePlanesTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first because its reset empties the window links, and the colour set
    // below would be lost.
    MessagePlanesTest::SetUp();
    InitResourceTables(L"Ostrelan\\marrowen_1", nullptr);
    SetProgramFolder(program_.path().wstring() + L"/");
    message_window_links_t links;
    // An opaque white band over a black back buffer: wherever the band is drawn, the pixel can't
    // stay black, so a black sample proves there is none.
    links.wnd_color = [] { return 0xFFFFFFFFu; };
    SetMessageWindowLinks(links);
  }
  // The picture is 64 x 40 in one solid colour, small enough that its edges can be checked inside
  // the text area.
  void WritePicture(const std::string& name, uint32_t colour) {
    const std::vector<uint32_t> pixels(64 * 40, colour);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(platform::image::EncodePng({64, 40, 64 * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, true,
                                           file, error))
        << error;
    program_.write("sprite/" + name, std::string(file.begin(), file.end()));
  }
  // The window laid out and shown, its background prepared as the draw does, then drawn alone.
  void ShowAndDraw() {
    ASSERT_TRUE(InScene([&] { return LayoutQueuedLine("あ"); }));
    OpenMessageWindowNow();
    PrepareWindowBackground(0);
    // With no background plane this passes null, and DrawOver then draws all planes. The star name
    // test relies on that to look for a picture or band anywhere.
    DrawOver(0xFF000000, CurrentMessageWindow().background.get());
  }

  test_support::SavedEnvironment environment_;
  test_support::TempFolder program_;
};

TEST_F(MessageBackgroundTest, TheDefaultPictureSitsOnTheAreasBottomLeftInsteadOfTheBand) {
  WritePicture("MsgBack.png", 0xFF00FF00u);
  ShowAndDraw();
  const MessageWindowRecord& window = CurrentMessageWindow();
  ASSERT_TRUE(window.background);
  ASSERT_NE(window.background->texture, nullptr);
  // The picture covers 40 rows, from bottom - 40 to bottom - 1, and 64 columns, from left to left
  // + 63. The samples take the top right pixel inside and then one pixel beyond it on each of
  // those two sides.
  const int bottom = g_MessageArea.bottom;
  EXPECT_EQ(At(g_MessageArea.left + 10, bottom - 10), 0x00FF00u);
  EXPECT_EQ(At(g_MessageArea.left + 63, bottom - 40), 0x00FF00u);
  EXPECT_EQ(At(g_MessageArea.left + 10, bottom - 41), 0x000000u) << "above the picture";
  EXPECT_EQ(At(g_MessageArea.left + 64, bottom - 10), 0x000000u) << "right of the picture: no band";
}

TEST_F(MessageBackgroundTest, TheFramesNamedPictureIsLoadedAndAStarNameDrawsNothing) {
  WritePicture("MsgBack.png", 0xFF00FF00u);
  // Both pictures exist, so a blue sample shows that the named one is taken over the default.
  WritePicture("blue.png", 0xFF0000FFu);
  SetMessageFrame("", "blue.png", false);
  ShowAndDraw();
  EXPECT_EQ(At(g_MessageArea.left + 10, g_MessageArea.bottom - 10), 0x0000FFu);

  // The name differs from the one before, so the change takes effect without force.
  SetMessageFrame("", "*", false);
  ShowAndDraw();
  EXPECT_FALSE(CurrentMessageWindow().background);
  // Only the text is drawn: no picture, no band.
  EXPECT_EQ(At(g_MessageArea.left + 10, g_MessageArea.bottom - 10), 0x000000u);
  EXPECT_EQ(At(1000, MessageTextAreaTop() + 5), 0x000000u);
}

TEST_F(MessageBackgroundTest, AMissingPictureKeepsTheBandAndIsNotLookedForEveryFrame) {
  ShowAndDraw();
  MessageWindowRecord& window = CurrentMessageWindow();
  ASSERT_TRUE(window.background);
  // A band has no texture and a picture has one, so the null tells which of the two the background
  // is.
  EXPECT_EQ(window.background->texture, nullptr);
  EXPECT_NE(At(640, MessageTextAreaTop() + 5), 0x000000u) << "the band";
  // The file appears only after the failed try. The texture staying null shows that the failure is
  // remembered and the folder isn't searched again.
  WritePicture("MsgBack.png", 0xFF00FF00u);
  PrepareWindowBackground(0);
  EXPECT_EQ(window.background->texture, nullptr) << "the name was tried already";
}

// The entry on screen when the process starts was never reset: its first line gives it the
// layer's font, or the backlog could not draw its name and text.
TEST_F(MessagePlanesTest, TheFirstEntryOfTheProcessTakesTheLayersFont) {
  // A default-built entry has had no reset, which is the state the first line has to cope with.
  GetMessageWindow().current = CMessageEntry();
  ASSERT_TRUE(InScene([&] { return LayoutQueuedLine("あ"); }));
  CMessageEntry reset;
  ResetMessageEntry(reset);
  // Without this check two heights of 0 would match, and the comparison below would prove nothing.
  ASSERT_NE(reset.font.logFont.lfHeight, 0);
  const D3DFont::SDescription& taken = GetMessageWindow().current.font;
  EXPECT_EQ(taken.logFont.lfHeight, reset.font.logFont.lfHeight);
  EXPECT_STREQ(taken.logFont.lfFaceName, reset.font.logFont.lfFaceName);

  D3DFont::SDescription chosen = reset.font;
  // The height is made to differ from the layer's, so a layout that overwrote the font would show.
  chosen.logFont.lfHeight += 7;  // an entry that has a font keeps it
  GetMessageWindow().current.font = chosen;
  ASSERT_TRUE(InScene([&] { return LayoutQueuedLine("い"); }));
  EXPECT_EQ(GetMessageWindow().current.font.logFont.lfHeight, chosen.logFont.lfHeight);
}

TEST_F(MessagePlanesTest, SpeakerNameIsLaidOutOnceAPage) {
  MessageWindowRecord& window = CurrentMessageWindow();
  window.speaker_name = "rina";
  ASSERT_TRUE(InScene([&] { return LayoutQueuedLine("あ"); }));
  // The star marks the name as already laid out, so the second line adds none. The name itself
  // lives on in the log entry.
  EXPECT_EQ(window.speaker_name, "*");
  EXPECT_EQ(GetMessageWindow().current.name, "rina");
  ASSERT_TRUE(InScene([&] { return LayoutQueuedLine("い"); }));
  // Only the text lines are counted; the name line adds nothing to the counter or to the entry's
  // lines.
  EXPECT_EQ(window.line_counter, 2);
  EXPECT_EQ(GetMessageWindow().current.lines, (std::vector<std::string>{"あ", "い"}));
}

TEST_F(MessagePlanesTest, TheNameLineStaysAboveTheFirstTextLineOfItsPage) {
  MessageWindowRecord& window = CurrentMessageWindow();
  ASSERT_TRUE(InScene([&] { return LayoutQueuedLine("■"); }));
  OpenMessageWindowNow();
  // The text is measured alone first, as the base for the comparison with the named page.
  DrawOver(0xFF000000, window.word.get());
  const platform::win::RECT text_only = Changed(0xFF000000);
  ASSERT_LT(text_only.top, text_only.bottom);

  // A counter of 0 makes the next laid-out line start a new page and wipe the old text.
  window.line_counter = 0;  // the reader moved on: a new page
  window.speaker_name = "rina";
  ASSERT_TRUE(InScene([&] { return LayoutQueuedLine("■"); }));
  DrawOver(0xFF000000, window.word.get());
  const platform::win::RECT with_name = Changed(0xFF000000);
  EXPECT_LT(with_name.top, text_only.top - 10);  // the name was not wiped by the text's new page
  // The same bottom edge shows that the text line stands where it did without a name, with the
  // name added above.
  EXPECT_EQ(with_name.bottom, text_only.bottom);
}

TEST_F(MessagePlanesTest, APageWithAutoSecondsEndsAfterThemPlusTheReveal) {
  scenario_settings_links_t settings;
  settings.text_speed = [] { return 4; };  // 0.05 s a character
  SetScenarioSettingsLinks(settings);
  CurrentMessageWindow().queued_lines = {"あいう"};
  // CommitPage lays out the queued line into the window texture, so it has to run inside a scene.
  // The true only satisfies InScene.
  InScene([&] {
    CommitPage(1, 2.0, false);
    return true;
  });
  // Three runs: the last starts at 0.1 s; reveal = 0.1 - 0.05.
  EXPECT_EQ(g_PageWait.WaitMs, 2000u + 50u);
  EXPECT_EQ(g_PageWait.PageWait, 1);
  EXPECT_EQ(g_PageWait.page_counter, 1u);
  // One commit empties the queue and also opens the window, with no separate open call.
  EXPECT_TRUE(CurrentMessageWindow().queued_lines.empty());
  EXPECT_EQ(CurrentMessageWindow().state, kWindowOpenCurrent);
}

TEST_F(MessagePlanesTest, AutoModeWaitsForTheLongerOfTheRevealAndThePagesOwnWait) {
  g_SystemFlags[kMsgAutoMode] = 1;
  CurrentMessageWindow().queued_lines = {"あいう"};
  InScene([&] {
    // With 0 seconds given, the page has no time of its own and the wait is worked out from the
    // text.
    CommitPage(1, 0.0, false);
    return true;
  });
  // Drawn at once (reveal 0). The line's wait, 1000 + 8 bytes x 60 / 2, passes the interval, so
  // the page's wait becomes 1000 + max(200, 1000, 240); that beats reveal + interval.
  EXPECT_EQ(g_PageWait.WaitMs, 2000u);
  // The wait is also stored apart, equal to the running one when the page is committed.
  EXPECT_EQ(g_PageWait.AutoWaitSaved, g_PageWait.WaitMs);
  EXPECT_TRUE(EnterCursorFlags() & 2u);

  // With input disabled the cursor stays hidden.
  g_SystemFlags[kDisableInput] = 1;
  // A second page is committed because the cursor flags are looked at again after a commit, now
  // with the lock in place.
  CurrentMessageWindow().queued_lines = {"え"};
  InScene([&] {
    CommitPage(2, 0.0, false);
    return true;
  });
  EXPECT_FALSE(EnterCursorFlags() & 2u);
}

}  // namespace
}  // namespace message_window_test
