/*
 * Drives the frame driver without a window or a real device and checks what each frame does and in
 * which order. The fixture installs a device that logs its calls as words, and the processes log
 * their names and time steps, so a test compares whole sequences. The driver keeps its state in
 * globals, which are reset before and after each test. Time comes from a source the tests move by
 * hand. Some tests run whole frames through RunFrame, others call the process update or the dialog
 * box mode directly.
 */
#include "app/frame/frame_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/frame_services.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "platform/clock/clock.h"
#include "platform/gfx/d3d9/hresult.h"

namespace {

// A device that records what the frame asked of it.
class RecordingDevice : public FrameDevice {
 public:
  // Not logged, so a frame that stops for want of a device leaves the call list empty.
  bool exists() override { return present_device; }
  int32_t test_cooperative_level() override {
    calls.push_back("test");
    return cooperative_level;
  }
  int32_t begin_scene() override {
    calls.push_back("begin");
    return S_OK;
  }
  int32_t end_scene() override {
    calls.push_back("end");
    return S_OK;
  }
  void clear_to_black() override { calls.push_back("clear"); }
  void set_overlay_states() override { calls.push_back("states"); }
  // Logged before the result is returned, so a failing present still appears in the list, ahead of
  // what the driver does about it.
  int32_t present() override {
    calls.push_back("present");
    return present_result;
  }
  void reset() override { calls.push_back("reset"); }
  int32_t set_dialog_box_mode(bool on) override {
    calls.push_back(on ? "dialog on" : "dialog off");
    return S_OK;
  }
  // Locks are counted rather than logged, which keeps them out of the expected sequences; a
  // balanced frame ends at depth 0.
  void lock() override { ++lock_depth; }
  void unlock() override { --lock_depth; }

  bool present_device = true;
  HRESULT cooperative_level = S_OK;
  HRESULT present_result = S_OK;
  int lock_depth = 0;
  std::vector<std::string> calls;
};

// A process whose update runs a test-given action and records the time it was given.
class RecordingProcess : public CProcess {
 public:
  // Constructing a process is all a test does to put it on the stack, so the order of declaration
  // is the order from bottom to top. The log may be null, in which case just the time steps and
  // draws are recorded.
  RecordingProcess(const char* name, std::vector<std::string>* log) : CProcess(name), log_(log) {}
  // The step and the name are recorded before the action runs, so a process pushed by the action
  // appears in the log after the one that pushed it.
  bool update(double dt) override {
    updates.push_back(dt);
    if (log_) log_->push_back(name);
    if (on_update) on_update();
    return update_result;
  }
  bool draw() override {
    ++draws;
    return true;
  }

  std::vector<double> updates;
  std::function<void()> on_update;
  bool update_result = true;
  int draws = 0;

 private:
  // Not owned: the tests declare the log before the processes, so it outlives them.
  std::vector<std::string>* log_;
};

class FrameDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A process left on the stack by an earlier test would take part in these frames and change
    // their order, so the test stops here.
    ASSERT_TRUE(ProcessStack().empty());
    // The members are built before SetUp runs, so the shared clock restarts on the manual source,
    // not on real time.
    platform::clock::ProcessClock().restart();
    SetFrameDevice(&device);
    // The frame reads the shell's links, which a start-up earlier in the process installs:
    // these tests drive a frame without a shell.
    frame_service::SetShellLinks({});
    Reset();
  }
  void TearDown() override {
    SetFrameDevice(nullptr);
    frame_service::SetShellLinks({});
    Reset();
  }
  static void Reset() {
    lastFrameTime = 0.0;
    paused = singleStep = dialogBoxMode = dialogBoxDepth = 0;
    windowActive = 1;
    displayModeRequest = skipDrawOnce = extraFrameRequested = 0;
    fpsStamp = 0.0;
    fpsCount = fpsShown = 0;
    fpsInterval = 0.0;
  }

  RecordingDevice device;
  platform::clock::ManualSource source;
  // Declared after source because it holds a pointer to it: members are destroyed in reverse, so
  // the source outlives its use here.
  platform::clock::ScopedSource scoped{&source};
};

// The process gets its one update but no draw: clearing the screen takes the place of drawing it.
TEST_F(FrameDriverTest, WithoutARunningScriptTheScreenIsClearedToBlackEvenWithProcesses) {
  RecordingProcess top("Title", nullptr);
  RunFrame(true);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"test", "begin", "clear", "states", "end", "present"}));
  EXPECT_EQ(top.draws, 0);
  EXPECT_EQ(top.updates.size(), 1u);
  EXPECT_EQ(device.lock_depth, 0);
}

TEST_F(FrameDriverTest, NoDeviceEndsTheFrameBeforeAnything) {
  RecordingProcess top("Title", nullptr);
  device.present_device = false;
  RunFrame(true);
  EXPECT_TRUE(device.calls.empty());
  EXPECT_TRUE(top.updates.empty());
}

// The frame ends right after the cooperative level test, and the display mode request stays set
// for a frame that has a usable device.
TEST_F(FrameDriverTest, LostDeviceSkipsTheFrameAndKeepsTheRequest) {
  device.cooperative_level = D3DERR_DEVICELOST;
  displayModeRequest = 1;
  RunFrame(true);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"test"}));
  EXPECT_EQ(displayModeRequest, 1);
}

TEST_F(FrameDriverTest, FailedSwitchRequestIsClearedAndTheFrameGoesOn) {
  displayModeRequest = 1;  // a failed switch to fullscreen: back to windowed
  RunFrame(true);
  EXPECT_EQ(displayModeRequest, 0);
  EXPECT_EQ(device.calls.back(), "present");
}

TEST_F(FrameDriverTest, SkipDrawOnceEndsTheSceneWithoutDrawingOrPresenting) {
  skipDrawOnce = 1;
  RunFrame(true);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"test", "begin", "end"}));
  EXPECT_EQ(skipDrawOnce, 0);
}

// Just this error leads to a reset. With E_FAIL the present is the last call, so other failures do
// not by themselves reset the device.
TEST_F(FrameDriverTest, DriverInternalErrorOnPresentResetsTheDevice) {
  device.present_result = D3DERR_DRIVERINTERNALERROR;
  RunFrame(true);
  EXPECT_EQ(device.calls.back(), "reset");
  device.calls.clear();
  device.present_result = E_FAIL;
  RunFrame(true);
  EXPECT_EQ(device.calls.back(), "present");
}

// Script is updated with 0.016 and pushes Camp. The name on top has changed, so Camp is updated
// too, with 0.0 because the frame's time is already spent, and the name passed in is brought up to
// date.
TEST_F(FrameDriverTest, NewTopPushedDuringUpdateRunsInTheSameFrameWithZeroTime) {
  std::vector<std::string> order;
  RecordingProcess script("Script", &order);
  std::unique_ptr<RecordingProcess> camp;
  script.on_update = [&] {
    if (!camp) camp = std::make_unique<RecordingProcess>("Camp", &order);
  };
  std::string name = TopProcessName();
  UpdateProcessStack(0.016, name);
  EXPECT_EQ(order, (std::vector<std::string>{"Script", "Camp"}));
  EXPECT_EQ(script.updates, (std::vector<double>{0.016}));
  EXPECT_EQ(camp->updates, (std::vector<double>{0.0}));
  EXPECT_EQ(name, "Camp");
}

// The change of top is detected by name, not by object: a second process called Script looks like
// the same top and has to wait for a later update.
TEST_F(FrameDriverTest, NewTopWithTheSameNameDoesNotRepeatTheUpdate) {
  std::vector<std::string> order;
  RecordingProcess script("Script", &order);
  std::unique_ptr<RecordingProcess> inner;
  script.on_update = [&] {
    if (!inner) inner = std::make_unique<RecordingProcess>("Script", &order);
  };
  std::string name = TopProcessName();
  UpdateProcessStack(0.016, name);
  EXPECT_EQ(order, (std::vector<std::string>{"Script"}));
  EXPECT_TRUE(inner->updates.empty());
}

// With the menu on top, the result of its update decides: true lets the process below run in the
// same frame, false holds it back.
TEST_F(FrameDriverTest, SystemMenuDecidesWhetherTheProcessBelowItRuns) {
  std::vector<std::string> order;
  RecordingProcess below("Script", &order);
  RecordingProcess menu("SystemMenu", &order);
  menu.active = 0;  // the menu runs whatever its active byte

  std::string name = TopProcessName();
  UpdateProcessStack(0.02, name);
  EXPECT_EQ(order, (std::vector<std::string>{"SystemMenu", "Script"}));

  order.clear();
  menu.update_result = false;
  UpdateProcessStack(0.02, name);
  EXPECT_EQ(order, (std::vector<std::string>{"SystemMenu"}));

  order.clear();
  menu.update_result = true;
  below.active = 0;  // an inactive candidate is passed over
  UpdateProcessStack(0.02, name);
  EXPECT_EQ(order, (std::vector<std::string>{"SystemMenu"}));
}

TEST_F(FrameDriverTest, SystemMenuAloneUpdatesNothingElse) {
  std::vector<std::string> order;
  RecordingProcess menu("SystemMenu", &order);
  std::string name = TopProcessName();
  UpdateProcessStack(0.02, name);
  EXPECT_EQ(order, (std::vector<std::string>{"SystemMenu"}));
}

// From bottom to top the stack is SystemMenu, Battle, Script. The menu is updated first although
// it is at the bottom, then the process second from the top; Script, on top, gets no update.
TEST_F(FrameDriverTest, SystemMenuBelowTheTopLetsTheSecondFromTopRun) {
  std::vector<std::string> order;
  RecordingProcess menu("SystemMenu", &order);
  RecordingProcess middle("Battle", &order);
  RecordingProcess top("Script", &order);
  std::string name = TopProcessName();
  UpdateProcessStack(0.02, name);
  EXPECT_EQ(order, (std::vector<std::string>{"SystemMenu", "Battle"}));
}

TEST_F(FrameDriverTest, FrameRateCountsFramesPerIntervalOfMoreThanOneSecond) {
  for (int i = 0; i < 10; ++i) {
    RunFrame(true);
    source.advance(0.3);
  }
  // Frames every 0.3 s: an interval closes with the fifth frame after its start (1.2 s > 1 s)
  // and counts the four before it; the tenth frame is the second of the third interval.
  EXPECT_EQ(fpsShown, 4);
  // The measured length of the interval is kept, not a nominal second, so the rate would be 4 /
  // 1.2, about 3.33 frames a second.
  EXPECT_NEAR(fpsInterval, 1.2, 1e-9);
  EXPECT_EQ(fpsCount, 2);
}

// Two presents are expected, one for the frame asked for and one for the extra frame. The request
// must be cleared, or later calls would run an extra frame again.
TEST_F(FrameDriverTest, RunFrameNowRunsTheExtraFrameOnceAndClearsTheRequest) {
  extraFrameRequested = 1;
  RunFrameNow(false);
  EXPECT_EQ(extraFrameRequested, 0);
  int presents = 0;
  for (const auto& call : device.calls) presents += call == "present";
  EXPECT_EQ(presents, 2);
}

// The depth goes 1, 2, 1, 0. The outermost on and off return S_OK and reach the device; the nested
// pair returns S_FALSE and leaves the game paused.
TEST_F(FrameDriverTest, DialogBoxModeNestsPausesAndSurvivesAnUnmatchedOff) {
  EXPECT_EQ(EnableDialogBox(true), S_OK);
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(dialogBoxMode, 1);
  EXPECT_EQ(EnableDialogBox(true), S_FALSE);  // nested
  EXPECT_EQ(EnableDialogBox(false), S_FALSE);
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(EnableDialogBox(false), S_OK);
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(dialogBoxMode, 0);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"dialog on", "dialog off"}));

  // An off without an on leaves the count at zero, so the next on still pauses.
  EXPECT_EQ(EnableDialogBox(false), S_OK);
  // Were the count to drop to -1, the next on would bring it to 0 and be taken for something other
  // than the outermost one.
  EXPECT_EQ(dialogBoxDepth, 0);
  EXPECT_EQ(EnableDialogBox(true), S_OK);
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(EnableDialogBoxLogged(false), S_OK);
}

}  // namespace
