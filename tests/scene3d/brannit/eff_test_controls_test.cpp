// The effect test's controls on the sample field with a snapshot the test writes: walking over
// the walk collision and up the ramp, free moves with C and the resnap after them, the stick,
// the fast-forward, actions on the digit keys with Shift, leaving on Esc, a right click or the
// pad, the dead controls after the scene lost the top, and the typed code.
#include <gtest/gtest.h>

#include <cmath>

#include "lua/script_variables.h"
#include "model/field_setting.h"
#include "scene/process/process_stack.h"
#include "scene3d/brannit/eff_test_actions.h"
#include "scene3d/brannit/model_object.h"
#include "tests/scene3d/brannit/eff_test_fixture.h"

namespace {

using eff_test_support::kSampleFigure;

// Windows virtual-key codes; kShift and kCtrl are the left-hand keys. Digit and letter keys share
// their codes with the ASCII digits and capitals, which is why tests can pass '1' to Hold
// directly.
constexpr uint32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kEsc = 0x1B, kShift = 0xA0, kCtrl = 0xA2;
constexpr uint32_t kKeyC = 0x43, kKeyZ = 0x5A;

// Starts every test with the sample figure in the scene. Tests set held keys, buttons or the stick
// and then call Frame, which lets the scene react to them; input stays held until it is released.
class EffTestControls : public eff_test_support::EffTestScene {
 protected:
  void SetUp() override {
    EffTestScene::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the scene would be built on a broken fixture.
    if (HasFatalFailure()) return;
    testing::internal::CaptureStderr();
    const bool made = MakeScene("SMP01", kSampleFigure, true);
    // The capture is ended before the assertion, because a failing ASSERT returns at once and
    // would leave stderr captured.
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(made);
  }

  // The walker starts on the room's south-west corner: one step north-east brings it inside.
  void StepIntoTheRoom() {
    Hold(kUp);
    Hold(kRight);
    // At 24 units a second this frame is worth one unit of travel.
    Frame(1.0 / 24.0);
    ReleaseAll();
    Frame();
  }

  // The cast relies on the scene having been made with the sample figure, which is a CModelObj.
  std::string CurrentAnimation() { return std::static_pointer_cast<brannit::CModelObj>(Figure())->current_animation; }
  bool SceneOnTop() { return GetTopProcess() == process_; }
};

TEST_F(EffTestControls, TheArrowKeyWalksTheFigureOverTheRoomAndUpTheRampToTheLandingsEnd) {
  StepIntoTheRoom();
  const brannit::float3 start = FigureAt();
  ASSERT_GT(start.z, 0.3f);
  ASSERT_LT(start.z, 1.7f);
  Hold(kRight);
  bool on_ramp = false;
  // 45 frames of 1/60 s at 24 units a second are worth 18 units, more than the way to x = 9.9. The
  // walk therefore ends against the edge and not for lack of time.
  for (int frame = 0; frame < 45; ++frame) {
    Frame();
    const brannit::float3 at = FigureAt();
    EXPECT_NEAR(at.z, start.z, 1e-4f);
    // The ramp runs from x = 4 to x = 8, and the check keeps 0.2 away from both ends. Halfway, at
    // x = 6, the height must be 1.
    if (at.x > 4.2f && at.x < 7.8f) {
      on_ramp = true;
      EXPECT_NEAR(at.y, (at.x - 4.0f) / 2.0f, 1e-3f) << "the ramp rises 2 over 4";
    }
  }
  EXPECT_TRUE(on_ramp);
  const brannit::float3 end = FigureAt();
  EXPECT_NEAR(end.x, 9.9f, 1e-3f) << "stopped a radius short of the landing's east edge";
  EXPECT_NEAR(end.y, 2.0f, 1e-4f);
  EXPECT_NEAR(Figure()->GetYaw(), 1.5707964f, 1e-5f) << "facing east";
  // The figure is drawn from the walker's position, so the two have to agree after a walk.
  EXPECT_EQ(Scene().walker.position.x, end.x);
}

TEST_F(EffTestControls, WithCTheFigureMovesFreelyAndTheNextWalkFirstDropsTheWalkerThere) {
  StepIntoTheRoom();
  const brannit::float3 start = FigureAt();
  Hold(kUp);
  Hold(kKeyC);
  // Two frames of 0.05 s at 24 units a second make 2.4 units.
  for (int frame = 0; frame < 2; ++frame) Frame(0.05);
  brannit::float3 at = FigureAt();
  EXPECT_NEAR(at.z, start.z + 2.4f, 1e-4f) << "24 units a second";
  EXPECT_EQ(at.x, start.x);
  // Set by the free move to note that the walker is no longer where the figure is. The next walk
  // clears it after moving the walker to the figure; without that the figure would jump back to
  // the start.
  EXPECT_EQ(Scene().resnap, 1);
  EXPECT_EQ(Scene().walker.position.z, start.z) << "the walker stayed behind";

  ReleaseAll();
  Hold(kRight);
  Frame(0.01);
  EXPECT_EQ(Scene().resnap, 0);
  at = FigureAt();
  EXPECT_NEAR(at.z, start.z + 2.4f, 1e-4f) << "walked on from where the free move ended";
  // 0.01 s at 24 units a second is 0.24, measured from the x the free move left unchanged.
  EXPECT_NEAR(at.x, start.x + 0.24f, 1e-4f);
  EXPECT_EQ(at.y, 0.0f);
}

TEST_F(EffTestControls, CtrlRunsTheSceneFourTimesFasterUpToATwelfthOfASecond) {
  struct Case {
    double dt;
    bool ctrl;
    float moved;
  };
  // Distances at 24 units a second: 0.05 s gives 1.2. With Ctrl 0.05 s becomes 0.2 s, is cut to
  // 1/12 s and gives 2.0. With Ctrl 0.01 s becomes 0.04 s, below the limit, and gives 0.96.
  for (const Case& c : {Case{0.05, false, 1.2f}, Case{0.05, true, 2.0f}, Case{0.01, true, 0.96f}}) {
    SCOPED_TRACE(testing::Message() << c.dt << (c.ctrl ? " with Ctrl" : ""));
    const float before = FigureAt().x;
    Hold(kRight);
    // C makes these free moves, so the walk collision cannot shorten the distance being measured.
    Hold(kKeyC);
    Hold(kCtrl, c.ctrl);
    Frame(c.dt);
    EXPECT_NEAR(FigureAt().x - before, c.moved, 1e-4f);
  }
}

TEST_F(EffTestControls, TheStickWalksAndShiftTurnsTheCameraInsteadOfWalking) {
  const brannit::float3 start = FigureAt();
  input_.pad.stick_x = 1000;
  Frame();
  EXPECT_GT(FigureAt().x, start.x);
  input_.pad.stick_x = 400;  // inside the dead zone
  // Read after the frame that walked, so the next frame is compared with where the figure really
  // stands.
  const float walked = FigureAt().x;
  Frame();
  EXPECT_EQ(FigureAt().x, walked);

  input_.pad.stick_x = 0;
  const float yaw = GlobalFieldSetting().camera.yaw;
  Hold(kShift);
  Hold(kLeft);
  Frame();
  EXPECT_EQ(FigureAt().x, walked) << "Shift with an arrow does not walk";
  EXPECT_GT(GlobalFieldSetting().camera.yaw, yaw) << "it turns the camera";
}

TEST_F(EffTestControls, ShiftWithADigitPlaysAnActionOnceAndKeepsTheFigureStillMeanwhile) {
  Hold(kShift);
  Hold('1');
  testing::internal::CaptureStderr();
  Frame();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Animation : ATTACK01 : 0.666667"), std::string::npos) << log;
  EXPECT_EQ(CurrentAnimation(), "ATTACK01");
  // The timer starts at the length of the animation, 0.666667 s, and the frame that starts the
  // action already takes its own 1/60 s off.
  EXPECT_NEAR(Scene().action_timer, 0.6666667 - 1.0 / 60.0, 1e-6);

  ReleaseAll();
  const brannit::float3 before = FigureAt();
  Hold(kRight);
  // Ten frames last about 0.17 s, well inside the action, so the held arrow must have no effect
  // yet.
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_EQ(FigureAt().x, before.x) << "no walking while the action plays";
  // Two more seconds outlast the action. The timer stops at exactly 0, and the arrow, still held,
  // then moves the figure.
  for (int frame = 0; frame < 40; ++frame) Frame(0.05);
  EXPECT_EQ(Scene().action_timer, 0.0);
  EXPECT_GT(FigureAt().x, before.x);
}

TEST_F(EffTestControls, ActionsTheFigureLacksAreConsumedAndALoopedOneSetsNoTimer) {
  Hold(kShift);
  Hold('9');  // a model has no action 9
  Frame();
  // The request is used up even though no animation answers it, so it does not linger and fire
  // later.
  EXPECT_EQ(brannit::EffTestActions().pending, 0);
  EXPECT_EQ(CurrentAnimation(), "STAND");
  EXPECT_EQ(Scene().action_timer, 0.0);

  ReleaseAll();
  // A frame with nothing held separates the two attempts, so the digits below count as new
  // presses.
  Frame();
  Hold(kShift);
  Hold(kKeyZ);
  Hold('1');
  Hold('2');  // the later digit wins: ATTACK02, which the figure lacks
  Frame();
  EXPECT_EQ(CurrentAnimation(), "STAND");
  // Z with the digit asks for a loop, and that is noted even when the figure lacks the action.
  EXPECT_EQ(brannit::EffTestActions().loop, 1);

  ReleaseAll();
  Frame();
  Hold(kShift);
  Hold(kKeyZ);
  Hold('1');
  Frame();
  EXPECT_EQ(CurrentAnimation(), "ATTACK01");
  // A looped action has no end to wait for, so a timer would block walking for good.
  EXPECT_EQ(Scene().action_timer, 0.0) << "a looped action holds nothing up";
}

TEST_F(EffTestControls, LeavingHandsTheTopBackToTheScriptWithResultOne) {
  struct Case {
    const char* name;
    uint32_t key;  // 0 none
    int pad_button;  // -1 none
    bool left_held;
    bool leaves;
  };
  const Case cases[] = {
      {"Esc", kEsc, -1, false, true},
      {"pad button 1", 0, 1, false, true},
      {"Esc with the left button held", kEsc, -1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that left the scene has put another process on top, so each case first takes the top
    // back.
    BringProcessToTop(process_);
    ReleaseAll();
    Frame();
    Frame();  // idle: any dead controls come back
    SetScriptVar("Result", 0);
    // Starts from a different animation, so finding STAND afterwards proves that the frame set it,
    // including in the case that does not leave.
    Figure()->PlayAnimation("BASIC", true, 0.0);
    if (c.key != 0) Hold(c.key);
    if (c.pad_button >= 0) HoldPad(c.pad_button);
    // With the left button down Esc does not leave: the scene stays on top, Result stays 0 and the
    // controls stay live.
    HoldButton(0, c.left_held);
    Frame();
    EXPECT_EQ(SceneOnTop(), !c.leaves);
    EXPECT_EQ(GetScriptVar("Result"), c.leaves ? 1 : 0);
    EXPECT_EQ(CurrentAnimation(), "STAND") << "the figure stands in every case";
    EXPECT_EQ(Scene().wait_release, c.leaves ? 1 : 0);
  }
}

TEST_F(EffTestControls, ARightClickLeavesButARightDragOfThreePixelsTurnsTheCamera) {
  // The release is compared with the position of the press. Two pixels on each axis still count as
  // a click and leave the scene; three make it a drag, and the scene stays on top.
  for (int drag : {2, 3}) {
    SCOPED_TRACE(drag);
    BringProcessToTop(process_);
    ReleaseAll();
    Frame();
    Frame();
    screen_cursor_ = {100, 100};
    HoldButton(1);
    Frame();
    EXPECT_EQ(Scene().press_x, 100);
    screen_cursor_ = {100 + drag, 100 - drag};
    HoldButton(1, false);
    // The cursor move and the release arrive in the same frame, so the distance has to be measured
    // before the click is judged.
    Frame();
    EXPECT_EQ(SceneOnTop(), drag == 3);
  }
}

// Leaving sets wait_release, and getting the top back does not clear it. Esc with the arrow, then
// the arrow alone, both keep the figure still; one frame with nothing held clears the flag, and
// the next press walks.
TEST_F(EffTestControls, AfterLosingTheTopTheControlsStayDeadUntilEverythingIsReleased) {
  Hold(kEsc);
  Frame();
  ASSERT_FALSE(SceneOnTop());
  // The remembered press position is dropped as well, so a release after the return cannot
  // complete a click begun before it.
  EXPECT_EQ(Scene().press_x, -1);
  BringProcessToTop(process_);
  const float x = FigureAt().x;
  Hold(kRight);
  Frame();
  EXPECT_EQ(FigureAt().x, x) << "Esc is still held";
  Hold(kEsc, false);
  Frame();
  EXPECT_EQ(FigureAt().x, x) << "so is the arrow";
  ReleaseAll();
  Frame();
  EXPECT_EQ(Scene().wait_release, 0);
  Hold(kRight);
  Frame();
  EXPECT_GT(FigureAt().x, x);
}

// The code is found behind other letters and in any case, so "abcQuilBrax" sets the switch.
// "quilbra" is one letter short and changes nothing, and the full code then flips the switch back
// to 0.
TEST_F(EffTestControls, TypingTheCodeFlipsTheTestSwitchAndEmptiesTheBuffer) {
  std::snprintf(typed_, sizeof typed_, "abcQuilBrax");
  Frame();
  EXPECT_EQ(brannit::EffTestActions().test_switch, 1);
  // Emptied on a match; text left in the buffer would match again in the next frame and flip the
  // switch back.
  EXPECT_EQ(typed_[0], '\0');
  std::snprintf(typed_, sizeof typed_, "quilbra");
  Frame();
  EXPECT_EQ(brannit::EffTestActions().test_switch, 1);
  std::snprintf(typed_, sizeof typed_, "quilbrax");
  Frame();
  EXPECT_EQ(brannit::EffTestActions().test_switch, 0);
}

TEST_F(EffTestControls, AMouseMoveOverTheSceneAsksForTheArrowOnlyWhenNoShapeIsRequested) {
  // 0x200 is WM_MOUSEMOVE. No shape is requested for the first move, so type 1 is set; the second
  // finds shape 2 requested and sets nothing, which leaves a single entry.
  process_->hook(nullptr, 0x200, 0, 0);
  requested_cursor_ = 2;
  process_->hook(nullptr, 0x200, 0, 0);
  EXPECT_EQ(cursor_types_, std::vector<int>{1});
}

}  // namespace
