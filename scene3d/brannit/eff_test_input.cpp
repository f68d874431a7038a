// The effect test's controls: walking and turning the character, the camera, the actions on the
// digit keys with Shift, and leaving the scene.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "device/sound/direct_sound.h"
#include "device/sound/sound_volume.h"
#include "effect/effect_sound.h"
#include "lua/script_variables.h"
#include "scene/links/scene_links.h"
#include "scene/process/process_stack.h"
#include "scene3d/brannit/eff_test.h"
#include "scene3d/brannit/eff_test_actions.h"
#include "scene3d/brannit/eff_test_controls.h"
#include "scene3d/brannit/eff_test_links.h"
#include "scene3d/brannit/sprite_object.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"

namespace brannit {
namespace {

constexpr uint32_t kEsc = 0x1B, kLeftShift = 0xA0, kRightShift = 0xA1, kLeftCtrl = 0xA2, kRightCtrl = 0xA3;
constexpr uint32_t kKeyC = 0x43, kKeyZ = 0x5A;
constexpr int kLeftButton = 0, kRightButton = 1, kPadCancel = 1;
constexpr int kLeaveSlack = 2;
constexpr float kWalkSpeed = 24.0f;
constexpr char kTestCode[] = "quilbrax";

// Digit keys with Shift: 1 to 9 pick actions 1 to 9 and 0 picks 10; the last in that order wins.
int PressedAction(const InputSnapshot& input) {
  int action = 0;
  for (int digit = 1; digit <= 9; ++digit) {
    // KeyPressed sees only the change from up to down, so a held digit is counted once.
    if (KeyPressed(input, 0x30 + digit)) action = digit;
  }
  if (KeyPressed(input, 0x30)) action = 10;
  return action;
}

bool EndsWithTestCode(const char* typed) {
  const size_t length = std::strlen(typed);
  // The closing zero is left out. A text two characters longer than the code is compared from
  // index 2 on.
  const size_t code_length = sizeof kTestCode - 1;
  if (length < code_length) return false;
  const char* tail = typed + length - code_length;
  for (size_t i = 0; i < code_length; ++i) {
    // tolower needs a value in the range of unsigned char. The typed text may be in either case,
    // but the code itself must be lower case to match.
    if (std::tolower(static_cast<unsigned char>(tail[i])) != kTestCode[i]) return false;
  }
  return true;
}

void FlipTestSwitchOnCode() {
  char* typed = velkor::scene_links::shell().typed_text();
  if (typed == nullptr || !EndsWithTestCode(typed)) return;
  // Emptied so that the same text does not flip the switch again at the next update.
  typed[0] = '\0';
  eff_test_actions_t& actions = EffTestActions();
  actions.test_switch = actions.test_switch != 0 ? 0 : 1;
  const int volume = AttenuateVolume(velkor::sound::volume_settings().sound_level()) - 10000;
  PlaySoundFile(GetResourcePathA(8, actions.test_switch != 0 ? "se001" : "se002"), volume, 0x80, 1.0f);
}

D3DXVECTOR3 AsVector(const float3& p) { return D3DXVECTOR3(p.x, p.y, p.z); }

}  // namespace

// Update notices after Input that the script process has taken the top place. With no such process
// the result is still set and the sound still requested.
void CEffTest::Leave() {
  if (CProcess* script = FindProcessByName("Script")) BringProcessToTop(script);
  SetScriptVar("Result", 1);
  efEffect::PlayEffectSound("se001", 100, 0.0);
}

// The order matters: leaving comes before walking, the camera before the step so that a turn can
// cancel it, and the animation last, since it depends on whether the figure moves. Without a
// figure or a snapshot nothing happens, leaving included.
void CEffTest::Input(double step) {
  const std::shared_ptr<CObject> figure = character.lock();
  if (!figure) return;
  const camera_input_links_t& camera_links = camera_input_links();
  const InputSnapshot* snapshot = camera_links.snapshot ? camera_links.snapshot() : nullptr;
  if (snapshot == nullptr) return;
  const InputSnapshot& input = *snapshot;
  const eff_test_links_t& links = eff_test_links();
  const bool has_mouse = links.has_mouse();

  int cursor = links.requested_cursor();
  if (cursor != 0 && IsMouseIdle(input, has_mouse)) cursor = 1;
  // Set by Update when the scene lost the top place. Until the controls are idle this returns
  // early and leaves the cursor shape alone.
  if (wait_release != 0) {
    if (!AreControlsIdle(input, has_mouse, links.has_keyboard(), links.has_pad())) return;
    wait_release = 0;
  }
  const bool shift = KeyHeld(input, kLeftShift) || KeyHeld(input, kRightShift);
  const bool ctrl = KeyHeld(input, kLeftCtrl) || KeyHeld(input, kRightCtrl);

  const bool esc_pressed = KeyPressed(input, kEsc);
  const bool pad_pressed = PadPressed(input, kPadCancel);
  // Escape and the pad button record the point here and pass the release test below in the same
  // update, so they leave at once unless the left button is held. The right button leaves on
  // release, if the cursor is within 2 pixels of the press on both axes.
  if (MousePressed(input, kRightButton) || esc_pressed || pad_pressed) {
    platform::win::POINT at{0, 0};
    links.screen_cursor(&at);
    press_x = at.x;
    press_y = at.y;
  }
  if (MouseReleased(input, kRightButton) || esc_pressed || pad_pressed) {
    if (!MouseHeld(input, kLeftButton)) {
      platform::win::POINT at{0, 0};
      links.screen_cursor(&at);
      if (std::abs(at.x - press_x) <= kLeaveSlack && std::abs(at.y - press_y) <= kLeaveSlack) Leave();
    }
    PlayStand(*figure);
    return;
  }
  if (cursor != 0 && cursor != 2) cursor = 1;

  D3DXVECTOR3 movement(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 facing(0.0f, 0.0f, 0.0f);
  if (!shift) {
    const bool left = MouseHeld(input, kLeftButton);
    const bool right = MouseHeld(input, kRightButton);
    // Once the right button has been down, the left one does not walk until both are up: releasing
    // only the right one keeps the latch.
    if (right) right_latch = 1;
    if (!left && !right) right_latch = 0;
    int a = 0, b = 0;
    D3DXVECTOR3 keyed;
    if (left) {
      if (right_latch == 0) movement = facing = DirectionToCursor(AsVector(*figure->GetPosition()));
    } else if (GetKeyDirection(input, &a, &b) && KeyToWorldDirection(a, b, &keyed) &&
               (keyed.x != 0.0f || keyed.y != 0.0f || keyed.z != 0.0f)) {
      movement = facing = keyed;
      cursor = 0;
    } else if (cursor != 0 && MouseMovedBothAxes(input)) {
      facing = DirectionToCursor(AsVector(*figure->GetPosition()));
    }
  }
  if (!ctrl) {
    const bool mouse_turned = MouseCamera(step);
    const bool keys_turned = KeyCamera(step, shift, shift);
    // Both camera calls have run by now, so neither is skipped when the other turns the view.
    // facing is kept, so the figure can still turn.
    if (mouse_turned || keys_turned) movement = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (keys_turned) cursor = 0;
  }

  eff_test_actions_t& actions = EffTestActions();
  if (shift) {
    if (const int action = PressedAction(input)) {
      actions.pending = action;
      actions.loop = KeyHeld(input, kKeyZ) ? 1 : 0;
    }
  }
  const bool moving = movement.x != 0.0f || movement.z != 0.0f;
  if (moving && actions.loop != 0) actions.pending = 0;

  // An exact test, which Update's clamp at 0 allows. While the timer runs the figure neither walks
  // nor turns, and a choice without loop made meanwhile stays pending.
  if (action_timer == 0.0) {
    const bool sprite = figure->desc.kind == kSpriteObject;
    if (moving) {
      // A direction of length 1 gives 24 units a second: 0.4 in a step of 1/60 s, 2 in the longest
      // step of 1/12 s.
      const float distance = static_cast<float>(kWalkSpeed * step);
      const D3DXVECTOR3 delta(movement.x * distance, movement.y * distance, movement.z * distance);
      if (collision != nullptr && !KeyHeld(input, kKeyC)) {
        if (resnap != 0) {
          // After a walk with C held the walker is still where it was left; without this the
          // figure would jump back there.
          PlaceWalker(collision, &walker, AsVector(*figure->GetPosition()));
          resnap = 0;
        }
        MoveWalker(collision, &walker, delta);
        figure->SetPosition(walker.position.x, walker.position.y, walker.position.z);
      } else {
        const float3 at = *figure->GetPosition();
        figure->SetPosition(at.x + delta.x, at.y + delta.y, at.z + delta.z);
        if (collision != nullptr) resnap = 1;
      }
    }
    // Yaw 0 looks along +z and +x gives a quarter turn; a zero facing keeps the old yaw.
    if (facing.x != 0.0f || facing.z != 0.0f) figure->SetYaw(std::atan2(facing.x, facing.z));

    const char* animation = nullptr;
    if (actions.pending != 0) {
      animation = EffTestActionName(actions.pending, sprite);
    } else if (moving) {
      animation = sprite ? "RUN_%d" : "MOVE";
    } else {
      animation = sprite ? "STAND_%d" : "STAND";
    }
    if (animation != nullptr) {
      // The test and the length use the name formatted with 1, while PlayAnimation gets the
      // pattern. If the animation is missing, no new one is started.
      const std::string test = FormatAnimationName(animation, 1);
      if (figure->HasAnimation(test.c_str())) {
        const bool action = actions.pending != 0;
        if (action) figure->ResetAnimation();
        figure->PlayAnimation(animation, action ? actions.loop != 0 : true, 0.0);
        if (action && actions.loop == 0) {
          action_timer = figure->GetAnimationLength(test.c_str());
          LogPrintf("Animation : %s : %f", test.c_str(), action_timer);
        }
      }
    }
    actions.pending = 0;
  }

  velkor::scene_links::shell().set_cursor_type(cursor);
  FlipTestSwitchOnCode();
}

}  // namespace brannit
