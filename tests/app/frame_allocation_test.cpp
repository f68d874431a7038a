// A warm frame of the running game allocates nothing: the real start-up, then frames of the real
// frame driver with the frame-rate overlay shown, a balloon with text and a playing sprite, and
// the state guards the scene opens around its 2D and 3D drawing, counting operator new on the
// main thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/frame_driver.h"
#include "app/overlay/frame_rate_overlay.h"
#include "app/settings/settings.h"
#include "app/startup/startup.h"
#include "app/window/main_window.h"
#include "app/window/window_messages.h"
#include "app/window/window_procedure.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/sprite/sprite.h"
#include "device/text/balloon.h"
#include "platform/image/image.h"
#include "platform/win/dialog.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/timers.h"
#include "tests/device/sprite_test_file.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/app/shell_renderers_removed.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/pak_writer.h"

namespace {

namespace win = platform::win;

// These frames run uncounted, so work done once on first use, such as filling a cache or growing a
// buffer, is over before the counting starts.
constexpr int kWarmFrames = 30;
constexpr int kCountedFrames = 30;

// Encodes a one-colour image as PNG bytes, held in a string because TempFolder's write() takes the
// file content. Rows are packed, so the stride is width * 4, for example 128 bytes at width 32. A
// failed encode marks the test failed but still returns whatever the buffer holds.
std::string SolidPng(uint32_t width, uint32_t height, uint32_t colour) {
  const std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng({width, height, width * 4, reinterpret_cast<const uint8_t*>(pixels.data())},
                                         true, file, error))
      << error;
  return std::string(file.begin(), file.end());
}

// What Tick saw, for the test body to check once GameMain has returned. The counts start at -1 so
// that a run in which the measurement did not happen cannot pass for zero allocations.
struct FrameObservations {
  bool balloonMade = false;
  bool spriteMade = false;
  long countedAllocations = -1;
  long worstFrame = -1;
};

// At file scope because Tick is a plain timer callback, with no argument through which the test
// could hand it an object.
FrameObservations observed;

// One frame plus the guards the scene would open. The braces close the screen guard before the
// scene guard opens, and the stage guard, declared last, is undone before the scene guard around
// it.
void OneFrame() {
  RunFrame(true);
  {
    const velkor::graphic::screen_state_guard_t screen;
  }
  {
    const velkor::graphic::scene_state_guard_t scene;
    const velkor::graphic::stage_state_guard_t stages;
  }
}

// Runs on the timer inside GameMain. Ticks before the game is running are not counted, because the
// test of running comes first; the third one after that does the whole measurement in a single
// call, and later ones return at once.
void Tick(HWND, win::UINT, uintptr_t, uint32_t) {
  static int calls = 0;
  if (!running || ++calls != 3) return;
  frameRateOverlayOn = true;
  std::unique_ptr<CBalloon> balloon = CreateBalloon(320, 200, "balloon text/second line", nullptr, 0);
  std::unique_ptr<ISprite> sprite(ISprite::Create("walker", 1));
  observed.balloonMade = balloon != nullptr;
  observed.spriteMade = sprite != nullptr && sprite->SetAnimation("a", ISprite::kPlaying | ISprite::kLoop | ISprite::kShown, 0.0);
  if (sprite) sprite->x = sprite->y = 100;

  for (int i = 0; i < kWarmFrames; ++i) OneFrame();
  long worst = 0;
  // Spans the whole loop, while the counter inside it restarts for each frame to find the worst
  // one. The bookkeeping uses plain longs, so it adds nothing to either count.
  const test_support::AllocationCount all;
  for (int i = 0; i < kCountedFrames; ++i) {
    const test_support::AllocationCount frame;
    OneFrame();
    if (frame.count() > worst) worst = frame.count();
  }
  observed.countedAllocations = all.count();
  observed.worstFrame = worst;

  frameRateOverlayOn = false;
  // Closing would ask in-game first.
  win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
}

// Stands in for the modal dialog loop: it ends the dialog with result 1 straight away, so start-up
// does not wait for a user.
win::INT_PTR StartAtOnce(win::Dialog* dialog) {
  win::EndDialog(dialog, 1);
  return 1;
}

TEST(WarmFrame, AllocatesNothingWithOverlayBalloonAndSprite) {
  const test_support::ShellRenderersRemovedAtEnd renderers;
  test_support::SavedEnvironment environment;
  test_support::TempFolder home;
  test_support::TempFolder program;
  test_support::UseTemporaryHome(home.path());
  home.write("pack/bmp/balloon.png", SolidPng(32, 32, 0xFFFFFFFF));
  home.write("pack/sprite/pic/walk.png", SolidPng(16, 16, 0xFF20A040));
  sprite_test::File walker;
  walker.textures = {{"pic\\walk.png", 0}};
  walker.cells = {{0, 1, 0, 0, 16, 16, 0, 0}, {0, 2, 0, 0, 8, 8, 4, 4}};
  walker.animations = {{"a", "s50 p1 p2"}};
  home.write("pack/sprite/walker.spr", walker.Bytes());
  ASSERT_TRUE(WritePakArchive((program.path() / "sample.pak").wstring().c_str(),
                              (home.path() / "pack").wstring().c_str(), PakNameEncoding::utf8));
  SetProgramFolder(program.path().wstring() + L"/");
  WriteSettingDword(1, kMainSettingsKey, "ConnectNetwork");
  WriteSettingDword(0, kMainSettingsKey, "AutoUpdate");
  win::SetModalDialogLoop(StartAtOnce);
  // Has to be set before GameMain, which returns after the game has closed; Tick is what asks for
  // that close.
  win::SetTimer(nullptr, 0, 20, Tick);

  EXPECT_EQ(GameMain(), 0);

  // A zero count means something just when the balloon and the sprite were there to be drawn, so
  // both are checked first.
  EXPECT_TRUE(observed.balloonMade);
  EXPECT_TRUE(observed.spriteMade);
  EXPECT_EQ(observed.countedAllocations, 0) << "over " << kCountedFrames << " warm frames, at most "
                                            << observed.worstFrame << " in one";
}

}  // namespace
