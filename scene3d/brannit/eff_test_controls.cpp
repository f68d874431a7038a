/*
 * Turns keys, stick and cursor into idle tests and horizontal world directions. GetKeyDirection
 * gives a direction on the screen, which KeyToWorldDirection turns by the view; DirectionToCursor
 * does the same from a point projected onto the screen. Both end in HorizontalInView, so a
 * direction has length 1, or 0 when there was nothing to normalise. The input snapshot is only
 * read, and the view comes from the application object.
 */
#include "scene3d/brannit/eff_test_controls.h"

#include <cmath>
#include <cstdlib>

#include "device/graphics/application/d3d_application.h"
#include "model/field_setting.h"
#include "scene/links/scene_links.h"
#include "scene3d/brannit/game_main.h"

namespace brannit {
namespace {

constexpr int kStickDeadZone = 500;

struct key_step_t {
  uint8_t key;
  int a, b;
};

// Down, Up, Right, Left, then the numeric pad 8, 9, 6, 3, 2, 1, 4, 7 and 5 (which walks as 2).
constexpr key_step_t kDirectionKeys[] = {
    {0x28, 0, 1000},      {0x26, 0, -1000},     {0x27, 1000, 0},  {0x25, -1000, 0},
    {0x68, 0, -1000},     {0x69, 1000, -1000},  {0x66, 1000, 0},  {0x63, 1000, 1000},
    {0x62, 0, 1000},      {0x61, -1000, 1000},  {0x64, -1000, 0}, {0x67, -1000, -1000},
    {0x65, 0, 1000},
};

// The rotation about y that undoes the view's turn.
D3DXMATRIX ViewTurnBack() {
  float turn = 0.0f;
  // For a view that yaws by t and then pitches, _11 is cos t and _31 is sin t; the pitch leaves
  // this first column alone, so atan2 gives t.
  if (g_D3DApplication != nullptr) turn = std::atan2(g_D3DApplication->view._31, g_D3DApplication->view._11);
  D3DXMATRIX rotation;
  D3DXMatrixRotationY(&rotation, -turn);
  return rotation;
}

D3DXVECTOR3 HorizontalInView(const D3DXVECTOR3& v) {
  D3DXVECTOR3 normalised;
  D3DXVec3Normalize(&normalised, &v);
  const D3DXMATRIX turn_back = ViewTurnBack();
  D3DXVECTOR3 turned;
  D3DXVec3TransformNormal(&turned, &normalised, &turn_back);
  turned.y = 0.0f;
  return turned;
}

}  // namespace

bool IsMouseIdle(const InputSnapshot& input, bool has_mouse) {
  if (!has_mouse) return true;
  if (input.mouse.wheel != 0) return false;
  for (int button = 0; button < 8; ++button) {
    if (MouseHeld(input, button)) return false;
  }
  return true;
}

bool AreControlsIdle(const InputSnapshot& input, bool has_mouse, bool has_keyboard, bool has_pad) {
  if (!IsMouseIdle(input, has_mouse)) return false;
  if (has_keyboard) {
    for (uint8_t key : kEffTestIdleKeys) {
      if (KeyHeld(input, key)) return false;
    }
  }
  if (has_pad) {
    if (std::abs(input.pad.stick_x) >= kStickDeadZone || std::abs(input.pad.stick_y) >= kStickDeadZone) return false;
    for (int button = 0; button < 128; ++button) {
      if (PadHeld(input, button)) return false;
    }
  }
  return true;
}

bool MouseMovedBothAxes(const InputSnapshot& input) { return input.mouse.x != 0 && input.mouse.y != 0; }

bool GetKeyDirection(const InputSnapshot& input, int* a, int* b) {
  *a = input.pad.stick_x;
  *b = input.pad.stick_y;
  // The stick is dropped only if both axes are small: (499, 600) stays whole, (499, 499) becomes
  // (0, 0).
  if (std::abs(*a) < kStickDeadZone && std::abs(*b) < kStickDeadZone) *a = *b = 0;
  for (const key_step_t& step : kDirectionKeys) {
    // Steps add up, so Right with Down gives (1000, 1000) and Left with Right cancels out.
    if (!KeyHeld(input, step.key)) continue;
    *a += step.a;
    *b += step.b;
  }
  return *a != 0 || *b != 0;
}

bool KeyToWorldDirection(int a, int b, D3DXVECTOR3* direction) {
  if (a == 0 && b == 0) return false;
  const float pitch = GlobalFieldSetting().camera.pitch;
  // Weights up and down by the camera's slope: with tan(pitch) = 0.5, Up (b = -1000) gives depth
  // -500 and so +500 along z. At pitch 0 the direction can be the zero vector although true is
  // returned, so the caller has to test it.
  const float depth = std::trunc(std::tan(pitch) * static_cast<float>(b));
  *direction = HorizontalInView(D3DXVECTOR3(static_cast<float>(a), 0.0f, -depth));
  return true;
}

D3DXVECTOR3 DirectionToCursor(const D3DXVECTOR3& p) {
  if (g_D3DApplication == nullptr) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  const camera_input_links_t& links = camera_input_links();
  platform::win::POINT cursor{0, 0};
  platform::win::RECT client{0, 0, 0, 0};
  links.cursor(&cursor);
  links.client_rect(&client);
  const auto [screen_width, screen_height] = velkor::scene_links::shell().back_buffer_size();
  const int client_width = client.right - client.left;
  const int client_height = client.bottom - client.top;
  // A window without size leaves the cursor unscaled.
  const int cx = client_width > 0 ? cursor.x * screen_width / client_width : cursor.x;
  // Multiplying before dividing keeps the integer result: y = 100 in a window 360 high becomes 200
  // of 720 lines.
  const int cy = client_height > 0 ? cursor.y * screen_height / client_height : cursor.y;
  D3DXVECTOR3 on_screen;
  D3DXVec3Project(&on_screen, &p, &g_D3DApplication->viewport, &g_D3DApplication->projection, &g_D3DApplication->view,
                  nullptr);
  // Screen y grows downwards, so its difference is taken the other way round to serve as the
  // forward part.
  return HorizontalInView(
      D3DXVECTOR3(static_cast<float>(cx) - on_screen.x, 0.0f, on_screen.y - static_cast<float>(cy)));
}

}  // namespace brannit
