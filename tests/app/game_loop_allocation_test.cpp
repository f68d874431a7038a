// The game's own loop allocates nothing per warm frame: the real start-up on the sample data, the
// message pump running frames, first on the title, then in scene01 waiting for its reader.
// operator new is counted on the frame thread from the end of one frame to the end of the next,
// leaving out only this driver's own work at the end of a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/frame/frame_driver.h"
#include "app/settings/settings.h"
#include "app/startup/startup.h"
#include "app/window/main_window.h"
#include "app/window/window_messages.h"
#include "platform/win/cursor.h"
#include "platform/win/dialog.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/message/text_runs.h"
#include "script/message_window/page_wait_state.h"
#include "script/title/title_process.h"
#include "tests/app/frame_allocation_device.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/app/shell_renderers_removed.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

namespace win = platform::win;

constexpr int kWarmFrames = 30;
constexpr int kCountedFrames = 90;
constexpr int kGiveUpFrames = 2000;

struct Counted {
  long allocations = -1;
  long worst = -1;
};

// Wraps the game's frame device: its present() ends a frame, where the driver looks at the game.
class CountingFrameDevice : public FrameAllocationDevice {
 public:
  using FrameAllocationDevice::FrameAllocationDevice;

  Counted title;
  Counted scene;
  bool reachedTitle = false;
  bool reachedScene = false;

  void on_frame(long allocations) override { Step(allocations); }

 private:
  enum class Phase { WaitTitle, Title, WaitScene, Scene, Closing };

  static bool TitleOnTop() {
    return TitleProcess && GetTopProcess() == TitleProcess && TitleProcess->active && TitleProcess->visible;
  }
  // scene01 has shown its first page and waits for the reader.
  static bool SceneWaitsForReader() { return !TitleOnTop() && g_PageWait.PageWait != 0; }
  // Every character of the page is drawn: the first showing of a glyph caches it, which is not
  // the steady frame this measures (how many frames the reveal takes depends on the machine).
  static bool PageRevealed() {
    return std::all_of(g_PageTiming.runs.begin(), g_PageTiming.runs.end(),
                       [](const CTextRun& run) { return run.time < 0.0; });
  }

  void Step(long frame) {
    ++frames_;
    switch (phase_) {
      case Phase::WaitTitle:
        if (TitleOnTop()) Enter(Phase::Title);
        break;
      case Phase::Title:
        if (Measure(frame, title)) {
          reachedTitle = true;
          // "はじめから", clicked as the title's own tests click it.
          win::POINT at{600, 410};
          win::ClientToScreen(mainWindow, &at);
          win::SetCursorPos(at.x, at.y);
          TitleProcess->hook(mainWindow, win::WM_LBUTTONDOWN, 0, win::MAKELPARAM(600, 410));
          TitleProcess->hook(mainWindow, win::WM_LBUTTONUP, 0, win::MAKELPARAM(600, 410));
          Enter(Phase::WaitScene);
        }
        break;
      case Phase::WaitScene:
        if (SceneWaitsForReader() && PageRevealed()) Enter(Phase::Scene);
        break;
      case Phase::Scene:
        if (!SceneWaitsForReader()) {
          Close();  // the page ended on its own: the measurement is void
        } else if (Measure(frame, scene)) {
          reachedScene = true;
          Close();
        }
        break;
      case Phase::Closing:
        break;
    }
    if (phase_ != Phase::Closing && frames_ > kGiveUpFrames) Close();
  }

  void Enter(Phase phase) {
    phase_ = phase;
    inPhase_ = 0;
  }

  // True once the counted frames are done.
  bool Measure(long frame, Counted& counted) {
    ++inPhase_;
    if (inPhase_ <= kWarmFrames) return false;
    if (inPhase_ == kWarmFrames + 1) counted = Counted{0, 0};
    counted.allocations += frame;
    if (frame > counted.worst) counted.worst = frame;
    return inPhase_ >= kWarmFrames + kCountedFrames;
  }

  void Close() {
    phase_ = Phase::Closing;
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  }

  Phase phase_ = Phase::WaitTitle;
  int frames_ = 0;
  int inPhase_ = 0;
};

win::INT_PTR StartAtOnce(win::Dialog* dialog) {
  win::EndDialog(dialog, 1);
  return 1;
}

TEST(GameLoop, AllocatesNothingPerWarmFrameOnTheSampleTitleAndInScene01) {
  const test_support::ShellRenderersRemovedAtEnd renderers;
  test_support::SavedEnvironment environment;
  test_support::TempFolder home;
  test_support::TempFolder program;
  test_support::UseTemporaryHome(home.path());
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak");
  SetProgramFolder(program.path().wstring() + L"/");
  WriteSettingDword(1, kMainSettingsKey, "ConnectNetwork");
  WriteSettingDword(0, kMainSettingsKey, "AutoUpdate");
  win::SetModalDialogLoop(StartAtOnce);
  CountingFrameDevice device(GetFrameDevice());
  SetFrameDevice(&device);

  EXPECT_EQ(GameMain(), 0);
  SetFrameDevice(nullptr);
  win::SetModalDialogLoop(nullptr);

  ASSERT_TRUE(device.reachedTitle);
  EXPECT_EQ(device.title.allocations, 0) << "on the title over " << kCountedFrames << " warm frames, at most "
                                         << device.title.worst << " in one";
  ASSERT_TRUE(device.reachedScene);
  EXPECT_EQ(device.scene.allocations, 0) << "in scene01 over " << kCountedFrames << " warm frames, at most "
                                         << device.scene.worst << " in one";
}

}  // namespace
