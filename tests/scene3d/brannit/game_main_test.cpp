// The game-main host process (background draws, hooks around each call) and the mouse and key
// controls of the field camera with a fake input snapshot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/field_setting.h"
#include "scene3d/brannit/game_proc.h"
#include "scene/process/process_stack.h"

namespace {

// The host builds its RecordingMain from a name alone, so the log cannot be passed in and is
// reached through this pointer. It must be set before a recording method runs, since they do not
// check for null.
std::vector<std::string>* g_log = nullptr;

class RecordingMain : public brannit::CGameMain {
 public:
  explicit RecordingMain(std::string name) : CGameMain(std::move(name)) {}
  // Logged in whole milliseconds, so a step of 0.5 reads "update 500".
  void Update(double dt) override { g_log->push_back("update " + std::to_string(static_cast<int>(dt * 1000))); }
  void Draw() override { g_log->push_back("draw " + name); }
  // Answers 0 for message 0x0100 and 1 for the rest, so a test can see that the host's hook passes
  // this result on.
  int OnMessage(HWND, uint32_t message, uintptr_t, intptr_t) override {
    g_log->push_back("message " + std::to_string(message));
    return message == 0x0100 ? 0 : 1;
  }
  void Prepare() override { g_log->push_back("prepare"); }
  void OnActivate() override { g_log->push_back("activate"); }
  void Idle() override { g_log->push_back("idle"); }
};

class Drawn : public CProcess {
 public:
  explicit Drawn(const char* name) : CProcess(name) {}
  // Looks at the host during the background draw, since the host's hidden state lasts no longer
  // than that and could not be seen afterwards.
  bool draw() override {
    std::string line = "process " + name;
    for (CProcess* p : ProcessStack()) {
      if (p->is_named("EffTest") && p->visible == 0) line += " (host hidden)";
    }
    g_log->push_back(line);
    return true;
  }
};

using Host = brannit::CGameProc<RecordingMain>;

class GameProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stack is shared by the program, and a leftover process would change both the positions
    // and the background the tests check.
    ASSERT_TRUE(ProcessStack().empty());
    g_log = &log_;
  }
  void TearDown() override {
    g_log = nullptr;
    // The test's own processes are gone by now, so an entry here is one that did not leave the
    // stack when destroyed.
    EXPECT_TRUE(ProcessStack().empty());
  }
  std::vector<std::string> log_;
};

TEST_F(GameProcTest, CreationLeavesTheScenarioPlayerOnTopAndFillsTheSlot) {
  // Script starts at the bottom, yet ends at index 2, the top, once the host is made; Camp drops
  // to index 0.
  Drawn script("Script");
  Drawn camp("Camp");
  CProcess* slot = nullptr;
  {
    // The inner scope ends the host early, to show that its destructor sets the slot back to null.
    Host host("EffTest", &slot);
    EXPECT_EQ(slot, &host);
    EXPECT_EQ(host.main->name, "EffTest");
    ASSERT_EQ(ProcessStack().size(), 3u);
    EXPECT_EQ(ProcessStack()[0], &camp);
    EXPECT_EQ(ProcessStack()[1], &host);
    EXPECT_EQ(ProcessStack()[2], &script);
    // With the scenario player above it, the host draws only its own scene.
    host.draw();
    EXPECT_EQ(log_, (std::vector<std::string>{"prepare", "draw EffTest"}));
  }
  EXPECT_EQ(slot, nullptr);
}

TEST_F(GameProcTest, BackgroundDependsOnWhatLiesBelowTheHost) {
  struct Case {
    std::vector<const char*> below;  // bottom first
    std::vector<std::string> expected;
  };
  // Lists run from the bottom up, while the draws come from the top down. A Script under a Camp is
  // not drawn, but a Camp under a Script is, after it. SystemMenu and Battle are passed over when
  // a Camp lies below them, yet Battle is drawn when only Scripts do.
  const std::vector<Case> cases = {
      {{"Script", "Camp"}, {"process Camp (host hidden)"}},
      {{"Camp", "Script"}, {"process Script (host hidden)", "process Camp (host hidden)"}},
      {{"Script"}, {"process Script (host hidden)"}},
      {{"Camp", "SystemMenu"}, {"process Camp (host hidden)"}},
      {{"Script", "Script", "Battle"}, {"process Battle (host hidden)"}},
      {{"Title", "Camp", "Battle"}, {"process Camp (host hidden)", "process Title (host hidden)"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Made before the others, so they land above it and the raise below is what puts them
    // underneath.
    Host host("EffTest", nullptr);
    std::vector<std::unique_ptr<Drawn>> below;
    for (const char* name : c.below) below.push_back(std::make_unique<Drawn>(name));
    // The host raised above them all, as the scene's start does.
    BringProcessToTop(&host);
    log_.clear();
    host.draw();
    std::vector<std::string> expected = c.expected;
    expected.push_back("prepare");
    expected.push_back("draw EffTest");
    EXPECT_EQ(log_, expected) << c.below.size();
    // The host hid itself for the background and must be visible again once the draw returns.
    EXPECT_EQ(host.visible, 1);
  }
}

TEST_F(GameProcTest, InvisibleProcessesAreNeverBackground) {
  Drawn camp("Camp");
  // With the Camp hidden, the menu above it is not drawn in its place.
  camp.visible = 0;
  Drawn menu("SystemMenu");
  Host host("EffTest", nullptr);
  // Starts hidden, so the last check shows that draw puts back the earlier value and does not
  // simply set 1.
  host.visible = 0;
  host.draw();
  EXPECT_EQ(log_, (std::vector<std::string>{"prepare", "draw EffTest"}));
  EXPECT_EQ(host.visible, 0);
}

TEST_F(GameProcTest, CallsArePreparedAndOnlyActivationCallsOnActivate) {
  Host host("EffTest", nullptr);
  EXPECT_TRUE(host.update(0.5));
  // The word as a whole is not zero, since its high half is 1, so a test of the full value would
  // wrongly count this as an activation.
  EXPECT_TRUE(host.hook(nullptr, 0x0006, 0x00010000, 0));  // deactivated: low word 0
  EXPECT_TRUE(host.hook(nullptr, 0x0006, 1, 0));
  EXPECT_FALSE(host.hook(nullptr, 0x0100, 0, 0));
  // Reaches Idle without a Prepare before it, unlike the update, draw and message calls.
  host.reserved();
  // On activation the order is prepare, activate, then the message itself.
  EXPECT_EQ(log_, (std::vector<std::string>{"prepare", "update 500", "prepare", "message 6", "prepare", "activate",
                                            "message 6", "prepare", "message 256", "idle"}));
}

class CameraControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GlobalFieldSetting();
    // Yaw 1, pitch 0.5 and distance 100 are the starting values that the expected results below
    // build on.
    GlobalFieldSetting().camera = velkor::graphic::raw_camera_t{0, 0, 0, 1.0f, 0.5f, 100.0f};
    brannit::camera_input_links_t links;
    links.snapshot = [this] { return &input_; };
    links.cursor = [this](platform::win::POINT* p) {
      *p = cursor_;
      return true;
    };
    links.client_rect = [](platform::win::RECT* r) {
      *r = platform::win::RECT{0, 0, 640, 360};
      return true;
    };
    brannit::set_camera_input_links(links);
  }
  void TearDown() override {
    brannit::restore_default_camera_input_links();
    GlobalFieldSetting() = saved_;
  }
  // A button down now but not before is a press, down in both is a drag, and down only before is a
  // release.
  void buttons(std::array<uint8_t, 8> now, std::array<uint8_t, 8> before) {
    input_.mouse.buttons = now;
    input_.previous_mouse.buttons = before;
  }
  const velkor::graphic::raw_camera_t& camera() { return GlobalFieldSetting().camera; }

  InputSnapshot input_;
  platform::win::POINT cursor_{100, 100};
  SFieldSetting saved_;
  RecordingMain main_{"EffTest"};
};

TEST_F(CameraControlTest, RightDragOrbitsAndMiddleDragZooms) {
  std::vector<std::string> log;
  g_log = &log;
  // The press records where the drag starts and moves nothing, hence the false answer.
  buttons({0, kInputDown, 0}, {0, 0, 0});
  EXPECT_FALSE(main_.MouseCamera(1.0 / 60));
  EXPECT_EQ(main_.dragging, 1);
  cursor_ = {108, 96};
  buttons({0, kInputDown, 0}, {0, kInputDown, 0});
  EXPECT_TRUE(main_.MouseCamera(1.0 / 60));
  // The factor 0.017453292 turns degrees into radians. Moving 8 pixels right at a quarter degree
  // each adds 2 degrees of yaw; moving 4 up at an eighth takes half a degree off the pitch.
  EXPECT_FLOAT_EQ(camera().yaw, 1.0f + 8 * 0.017453292f * 0.25f);
  EXPECT_FLOAT_EQ(camera().pitch, 0.5f - 4 * 0.017453292f * 0.125f);
  // The anchor follows the cursor, so the next call measures from here and does not count the same
  // 8 pixels again.
  EXPECT_EQ(main_.drag_x, 108);
  // Released: the drag ends without a move.
  cursor_ = {200, 200};
  // The cursor jumps in the same frame as the release, and that jump must not turn the camera.
  buttons({0, 0, 0}, {0, kInputDown, 0});
  const velkor::graphic::raw_camera_t before = camera();
  EXPECT_FALSE(main_.MouseCamera(1.0 / 60));
  EXPECT_EQ(main_.dragging, 0);
  EXPECT_EQ(camera().yaw, before.yaw);

  buttons({0, 0, kInputDown}, {0, 0, 0});
  main_.MouseCamera(1.0 / 60);
  cursor_ = {200, 210};
  buttons({0, 0, kInputDown}, {0, 0, kInputDown});
  EXPECT_TRUE(main_.MouseCamera(1.0 / 60));
  // Dragging 10 pixels down adds 10 * 0.017453292 * 64, about 11.17, to the distance.
  EXPECT_FLOAT_EQ(camera().distance, 100.0f + 10 * 0.017453292f * 64);
  // The log is local to this test, so the pointer must not outlive it.
  g_log = nullptr;
}

TEST_F(CameraControlTest, PressOutsideTheClientAreaStartsNoDrag) {
  // The client area is 640 wide, so x = 700 lies to the right of it.
  cursor_ = {700, 100};
  buttons({kInputDown, 0, 0}, {0, 0, 0});
  main_.MouseCamera(1.0 / 60);
  EXPECT_EQ(main_.dragging, 0);
}

TEST_F(CameraControlTest, WheelStepsAreEasedByTheStep) {
  // One notch is worth 5 units of distance, paid out at up to 100 units per second. Steps of 0.02
  // give 102 with 3 left, 104 with 1 left, then 105. The answer stays true while a rest is being
  // paid, even with the wheel at 0.
  input_.mouse.wheel = -120;  // toward the user: farther
  EXPECT_TRUE(main_.MouseCamera(0.02));  // limit 2
  EXPECT_FLOAT_EQ(camera().distance, 102.0f);
  EXPECT_FLOAT_EQ(main_.wheel_rest, 3.0f);
  input_.mouse.wheel = 0;
  EXPECT_TRUE(main_.MouseCamera(0.02));
  EXPECT_FLOAT_EQ(main_.wheel_rest, 1.0f);
  EXPECT_TRUE(main_.MouseCamera(0.02));  // limit 2 > 1: the rest at once
  EXPECT_FLOAT_EQ(camera().distance, 105.0f);
  EXPECT_EQ(main_.wheel_rest, 0.0f);
  input_.mouse.wheel = 120;
  EXPECT_TRUE(main_.MouseCamera(0.1));  // limit 10 > 5
  EXPECT_FLOAT_EQ(camera().distance, 100.0f);
}

TEST_F(CameraControlTest, KeysTurnAndZoomOnlyWhenAsked) {
  input_.keys[0x25] = kInputDown;  // Left
  input_.keys[0x28] = kInputDown;  // Down
  input_.keys[0x21] = kInputDown;  // Page Up
  // The first flag allows turning and the second zooming; with both off the held keys are ignored
  // and the answer is false.
  EXPECT_FALSE(main_.KeyCamera(0.5, false, false));
  EXPECT_TRUE(main_.KeyCamera(0.5, true, false));
  // Left turns a quarter circle per second, so half a second adds about 0.785; Down lowers the
  // pitch by 25 degrees per second, here about 0.218.
  EXPECT_FLOAT_EQ(camera().yaw, static_cast<float>(1.0 + static_cast<double>(1.5707964f) * 0.5));
  EXPECT_FLOAT_EQ(camera().pitch, static_cast<float>(0.5 - 0.4363323 * 0.5));
  EXPECT_EQ(camera().distance, 100.0f);
  EXPECT_TRUE(main_.KeyCamera(0.5, false, true));
  // Yaw and pitch keys are still held, but with just the zoom flag set Page Up brings the distance
  // from 100 to 50.
  EXPECT_EQ(camera().distance, 50.0f);
  input_.keys[0x26] = kInputDown;  // Up and Down cancel out
  input_.keys[0x25] = 0;
  const float pitch = camera().pitch;
  main_.KeyCamera(0.5, true, false);
  EXPECT_FLOAT_EQ(camera().pitch, pitch);
}

}  // namespace
