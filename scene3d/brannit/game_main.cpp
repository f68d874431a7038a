/*
 * Turns mouse and keyboard state into changes of the camera in the global field setting, and keeps
 * the replaceable functions through which that input is read. MouseCamera and KeyCamera take the
 * same path: copy the camera, fetch the input snapshot through the links, change the copy, write
 * it back and report whether it differs. The links sit in one shared object, replaced member by
 * member or put back to the defaults. The drag anchor and the unspent wheel travel stay in the
 * CGameMain, so a MouseCamera call continues where the last one stopped.
 */
#include "scene3d/brannit/game_main.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "device/graphics/application/d3d_application.h"
#include "device/input/input_application.h"
#include "model/field_setting.h"
#include "platform/win/cursor.h"
#include "platform/win/window.h"
#include "scene/links/scene_links.h"
#include "vlib/links_record.h"

namespace brannit {
namespace {

// Virtual key codes, used by KeyCamera as indices into the snapshot's key table.
constexpr uint32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kPageUp = 0x21, kPageDown = 0x22;

camera_input_links_t default_links() {
  camera_input_links_t links;
  links.snapshot = []() -> const InputSnapshot* {
    const DIApplication* input = DIApplication::Instance();
    return input != nullptr ? &input->snapshot() : nullptr;
  };
  links.cursor = [](platform::win::POINT* point) {
    if (!platform::win::GetCursorPos(point)) return false;
    // In full screen the screen position is used as it is; in a window it must be converted,
    // because MouseCamera compares it with the client rectangle.
    const bool full_screen = g_D3DApplication != nullptr && g_D3DApplication->present.Windowed == 0;
    return full_screen || platform::win::ScreenToClient(velkor::scene_links::shell().main_window(), point);
  };
  links.client_rect = [](platform::win::RECT* rect) {
    return platform::win::GetClientRect(velkor::scene_links::shell().main_window(), rect);
  };
  return links;
}

// Built on first use, so it is ready even when another file's static initialiser asks for it.
camera_input_links_t& links() {
  static camera_input_links_t installed = default_links();
  return installed;
}

bool held(const std::array<uint8_t, 8>& buttons, int i) { return (buttons[i] & kInputDown) != 0; }

// A byte comparison: 0.0 and -0.0 count as a change, while an unchanged NaN does not.
bool same_camera(const velkor::graphic::raw_camera_t& a, const velkor::graphic::raw_camera_t& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

void set_camera_input_links(camera_input_links_t replacement) {
  camera_input_links_t& current = links();
  // Copied before anything is installed, so the previous functions are still at hand as the
  // fallback for each member.
  camera_input_links_t kept = current;
  links_record::Installer install("camera_input_links_t");
  install("snapshot", current.snapshot, replacement.snapshot, std::move(kept.snapshot));
  install("cursor", current.cursor, replacement.cursor, std::move(kept.cursor));
  install("client_rect", current.client_rect, replacement.client_rect, std::move(kept.client_rect));
}
static_assert(sizeof(camera_input_links_t) == 3 * sizeof(std::function<void()>), "every member is installed above");

camera_input_links_t device_camera_input_links() { return default_links(); }

void restore_default_camera_input_links() { links() = default_links(); }

const camera_input_links_t& camera_input_links() { return links(); }

int CGameMain::OnMessage(HWND, uint32_t, uintptr_t, intptr_t) { return 1; }

// Without a snapshot it returns before touching the camera, the drag or the wheel remainder.
bool CGameMain::MouseCamera(double step) {
  SFieldSetting& field = GlobalFieldSetting();
  const velkor::graphic::raw_camera_t before = field.camera;
  velkor::graphic::raw_camera_t camera = before;
  const InputSnapshot* input = links().snapshot();
  if (input == nullptr) return false;
  platform::win::POINT cursor{0, 0};
  // Starts out empty: if the link leaves it so, no point lies inside and no drag can begin.
  platform::win::RECT client{0, 0, 0, 0};
  links().cursor(&cursor);
  links().client_rect(&client);
  const auto& now = input->mouse.buttons;
  const auto& before_buttons = input->previous_mouse.buttons;
  auto pressed = [&](int i) { return held(now, i) && !held(before_buttons, i); };
  auto released = [&](int i) { return !held(now, i) && held(before_buttons, i); };

  const bool inside = cursor.x >= client.left && cursor.x < client.right && cursor.y >= client.top &&
                      cursor.y < client.bottom;
  // Only a press inside the client area starts a drag, but a running drag goes on when the cursor
  // leaves it.
  if ((pressed(0) || pressed(1) || pressed(2)) && inside) {
    dragging = 1;
    drag_x = cursor.x;
    drag_y = cursor.y;
  }
  // Releasing the right button ends the drag even while another is held; a new press is then
  // needed to go on.
  if (released(1) || !(held(now, 0) || held(now, 1) || held(now, 2))) dragging = 0;
  if (dragging != 0) {
    const int dx = cursor.x - drag_x;
    const int dy = cursor.y - drag_y;
    // The anchor follows the cursor, so each call applies just the movement since the last one.
    drag_x = cursor.x;
    drag_y = cursor.y;
    if (held(now, 1) && !held(now, 0)) {
      // A quarter of a degree per pixel, and an eighth for pitch: 100 pixels across turn the yaw
      // by 25 degrees, 100 down the pitch by 12.5.
      camera.yaw += static_cast<float>(dx) * 0.017453292f * 0.25f;
      camera.pitch += static_cast<float>(dy) * 0.017453292f * 0.125f;
    } else if (held(now, 2) || (held(now, 0) && held(now, 1))) {
      camera.distance += static_cast<float>(dy) * 0.017453292f * 64.0f;
    }
  }

  // Each call with wheel movement adds 5 units whatever the size of the movement; opposite turns
  // cancel in the remainder.
  if (input->mouse.wheel < 0) wheel_rest += 5.0f;
  if (input->mouse.wheel > 0) wheel_rest -= 5.0f;
  if (wheel_rest != 0.0f) {
    // At most 100 units per unit of step are paid out. With a step of 0.016 a remainder of 5 goes
    // as 1.6, 1.6, 1.6 and a final 0.2.
    const double limit = step * 100.0;
    if (limit > std::fabs(wheel_rest)) {
      camera.distance += wheel_rest;
      wheel_rest = 0.0f;
    } else if (wheel_rest < 0.0f) {
      camera.distance = static_cast<float>(camera.distance - limit);
      wheel_rest = static_cast<float>(wheel_rest + limit);
    } else {
      camera.distance = static_cast<float>(camera.distance + limit);
      wheel_rest = static_cast<float>(wheel_rest - limit);
    }
  }
  field.camera = camera;
  return !same_camera(before, camera);
}

bool CGameMain::KeyCamera(double step, bool rotate, bool zoom) {
  SFieldSetting& field = GlobalFieldSetting();
  const velkor::graphic::raw_camera_t before = field.camera;
  velkor::graphic::raw_camera_t camera = before;
  const InputSnapshot* input = links().snapshot();
  if (input == nullptr) return false;
  // Tests the held state and not the press, so the camera moves for as long as the key is down.
  auto key = [&](uint32_t vk) { return (input->keys[vk] & kInputDown) != 0; };
  const double quarter_turn = static_cast<double>(1.5707964f);
  if (rotate) {
    // Pitch turns 25 degrees and yaw 90 degrees per unit of step. The keys are tested separately,
    // so opposite keys held together cancel out, apart from rounding.
    if (key(kDown)) camera.pitch = static_cast<float>(camera.pitch - 0.4363323 * step);
    if (key(kUp)) camera.pitch = static_cast<float>(camera.pitch + 0.4363323 * step);
    if (key(kRight)) camera.yaw = static_cast<float>(camera.yaw - quarter_turn * step);
    if (key(kLeft)) camera.yaw = static_cast<float>(camera.yaw + quarter_turn * step);
  }
  if (zoom) {
    if (key(kPageUp)) camera.distance = static_cast<float>(camera.distance - 100.0 * step);
    if (key(kPageDown)) camera.distance = static_cast<float>(camera.distance + 100.0 * step);
  }
  field.camera = camera;
  return !same_camera(before, camera);
}

}  // namespace brannit
