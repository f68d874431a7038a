// The system menu on a 1280 x 720 headless device: keys reach it through the root container
// (the cursor wraps, Escape cancels), and a greyed entry is drawn grey beside white ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "menu2/callback_menu_links.h"
#include "menu2/frame_images.h"
#include "menu2/widgets.h"
#include "save/menus/system_menu.h"
#include "script/system_flags.h"
#include "tests/menu2/menu2_fixture.h"
#include "tests/save/menus/toplevel_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace {

namespace save = velkor::save;

// The device, the reported screen limits and the row stride in Brightest share these two sizes, so
// they must change together.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The device, a program folder with plain frame images and the menus' shell links.
class ScreenBase : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // A fatal failure in CreateDevice returns from SetUp here, before the later steps rely on a
    // device.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
    rasteriser_.emplace();
    SetProgramFolder(program_.path().wstring());
    // Six opaque images are written before LoadMenuFrame runs. Their brightest channel is 0x40,
    // well below the text levels the drawing test looks for.
    for (int i = 0; i < 6; ++i) {
      program_.write("bmp/frame" + std::to_string(i) + ".png", menu2_test::SolidPng(32, 32, 0xFF202040u));
    }
    menu2::LoadMenuFrame(GetResourcePathA(17, "frame.png"));
    menu2::SMenuShellLinks links;
    // The pointer is reported far outside the 1280 x 720 limits, so it cannot rest on an entry and
    // move the cursor away from where the keys put it.
    links.mouse_position = [] { return platform::win::POINT{-1000, -1000}; };
    links.set_cursor_type = [](int) {};
    links.screen_limits = [] { return platform::win::RECT{0, 0, kWidth, kHeight}; };
    menu2::SetMenuShellLinks(links);
    menu2::CWidgets& w = menu2::CWidgets::GetInstance();
    w.min_draw_group = 0;
    w.reset_pending = 1;
    w.ResetInput();
  }
  // Textures, fonts and the rasteriser are let go while the device still exists; the base class
  // tears down last. The links and the program folder are emptied so that the next test does not
  // inherit them.
  void TearDown() override {
    menu2::CWidgets::GetInstance().ResetBalloon();
    menu2::ReleaseOldFrameTextures();
    menu2::SetMenuShellLinks({});
    DestroyAllFonts();
    rasteriser_.reset();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  std::optional<test_support::FreshRasteriser> rasteriser_;
  test_support::TempFolder program_;
};

class SystemMenuScreen : public toplevel_test::ToplevelTestOn<ScreenBase> {
 protected:
  void SetUp() override {
    ToplevelTestOn::SetUp();
    // The flag words are global and one test overwrites them, so they are kept here and put back
    // in TearDown. The flag id is the index into kept_, so each id must stay below 32.
    for (int id : {kLoadEnable, kSaveEnable, kRestartEnable}) kept_[id] = SystemFlagWord(id);
    save::RegisterSystemMenuKind();
  }
  void TearDown() override {
    ToplevelTestOn::TearDown();
    for (int id : {kLoadEnable, kSaveEnable, kRestartEnable}) SystemFlagWord(id) = kept_[id];
  }

  // One frame: input, the overlay's update, the widgets' update and drawing.
  void Step() {
    // The overlay's update runs before the widgets' update and drawing, so a menu opened or
    // changed by a key is drawn in its new state within the same step.
    Frame();
    menu2::CWidgets& w = menu2::CWidgets::GetInstance();
    w.Update(1.0 / 60);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->BeginScene();
    w.Draw();
    device_->EndScene();
    w.AdvanceDrawSerial();
  }
  // Down and up each get a frame of their own, so the key is released again before the next press
  // begins.
  void Press(SDL_Scancode key) {
    test_support::PushKey(key, true);
    Step();
    test_support::PushKey(key, false);
    Step();
  }
  // Returns the first system menu on the stack, or null when there is none. The tests use the
  // result unchecked only after OpenSystemMenu has been asserted.
  static save::system_menu_t* Menu() {
    for (const auto& m : save::toplevel_stack()) {
      if (auto* menu = dynamic_cast<save::system_menu_t*>(m.get())) return menu;
    }
    return nullptr;
  }

  int kept_[32] = {};
};

// The brightest channel in a rectangle of the frame.
uint32_t Brightest(const std::vector<uint32_t>& pixels, const menu2::SRectF& r) {
  uint32_t best = 0;
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(kHeight, static_cast<int>(r.bottom)); ++y) {
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(kWidth, static_cast<int>(r.right)); ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * kWidth + x];
      best = std::max({best, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF});
    }
  }
  return best;
}

TEST_F(SystemMenuScreen, UpWrapsToBackAndEnterThereClosesTheMenu) {
  ASSERT_TRUE(save::OpenSystemMenu());
  Step();
  Step();
  ASSERT_EQ(Menu()->widget->GetCursor().index, 0);
  Press(SDL_SCANCODE_UP);
  EXPECT_EQ(Menu()->widget->GetCursor().index, 6) << "the cursor wraps from the first entry to the last";
  // Clearing after the cursor has moved leaves only the sound of the choice to compare.
  shell.sounds.clear();
  Press(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(save::IsSystemMenuOpen());
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se002"}));
}

TEST_F(SystemMenuScreen, EscapeCancelsTheMenu) {
  ASSERT_TRUE(save::OpenSystemMenu());
  Step();
  Step();
  shell.sounds.clear();
  Press(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(save::IsSystemMenuOpen());
  EXPECT_EQ(Overlay(), nullptr);
  ASSERT_FALSE(shell.sounds.empty());
  EXPECT_EQ(shell.sounds.front(), "se002");
}

TEST_F(SystemMenuScreen, GreyedEntryIsDrawnGreyAndTheOthersWhite) {
  SystemFlagWord(kSaveEnable) = 1;
  // Only loading is switched off, so the second row should be grey while its neighbours stay
  // white.
  SystemFlagWord(kLoadEnable) = 0;
  SystemFlagWord(kRestartEnable) = 1;
  ASSERT_TRUE(save::OpenSystemMenu());
  Step();
  Step();
  const std::vector<uint32_t> pixels = test_support::OpaqueBackBufferPixels(device_);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
  menu2::CMenu2& widget = *Menu()->widget;
  // The second number of a cell is the row from 0: 1 is the load entry and 3 the settings entry.
  const menu2::SRectF load = widget.GetCellRect({0, 1});
  const menu2::SRectF settings = widget.GetCellRect({0, 3});
  // A collapsed rectangle would make the brightness checks meaningless, so the row must first have
  // a real size.
  ASSERT_GT(load.right - load.left, 20.0f);
  ASSERT_GT(load.bottom - load.top, 20.0f);
  // The cursor lies on the first entry; these two rows show only their text over the frame.
  const uint32_t grey = Brightest(pixels, load);
  const uint32_t white = Brightest(pixels, settings);
  EXPECT_GE(white, 0xF0u);
  // Grey text is 0x80 per channel; the range 0x70 to 0x90 leaves room for blending at glyph edges,
  // yet excludes both the 0x40 frame and white.
  EXPECT_GE(grey, 0x70u) << "the text is there";
  EXPECT_LE(grey, 0x90u) << "and grey";
  // The menu stands in the middle of the screen.
  const float middle = (settings.left + settings.right) / 2;
  // The row's centre may lie between 600 and 680 pixels.
  EXPECT_NEAR(middle, kWidth / 2.0f, 40.0f);
}

}  // namespace
