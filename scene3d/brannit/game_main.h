#pragma once
// A game main: a named object that a host process updates, draws and gives window messages,
// with hooks around each call, and the mouse and key controls of the field camera.
#include <cstdint>
#include <functional>
#include <string>

#include "device/input/input_snapshot.h"
#include "platform/win/types.h"

namespace brannit {

// Where the camera controls read the input; defaults read the input object and the main window.
struct camera_input_links_t {
  // The last poll's keys, mouse and pad; null without an input object.
  std::function<const InputSnapshot*()> snapshot;
  // The cursor in client coordinates of the game window (screen coordinates are converted
  // unless the device is full screen).
  std::function<bool(platform::win::POINT*)> cursor;
  std::function<bool(platform::win::RECT*)> client_rect;
};

// Members left empty keep what they were.
void set_camera_input_links(camera_input_links_t links);
void restore_default_camera_input_links();
// The input object's and the main window's answers (the defaults), for the start-up to install.
camera_input_links_t device_camera_input_links();
// The links in force.
const camera_input_links_t& camera_input_links();

class CGameMain {
 public:
  explicit CGameMain(std::string name) : name(std::move(name)) {}
  virtual ~CGameMain() = default;
  CGameMain(const CGameMain&) = delete;
  CGameMain& operator=(const CGameMain&) = delete;

  virtual void Begin() {}
  virtual void Update(double dt) = 0;
  virtual void Draw() = 0;
  virtual int OnMessage(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam);
  virtual void Prepare() {}
  virtual void OnActivate() {}
  virtual void Idle() {}

  // Right drag orbits, a middle drag (or left and right together) zooms, the wheel zooms in
  // steps eased over time. True when any of the field camera's six values changed.
  bool MouseCamera(double step);
  // Arrow keys orbit (`rotate`), Page Up and Page Down zoom (`zoom`).
  bool KeyCamera(double step, bool rotate, bool zoom);

  std::string name;
  uint8_t dragging = 0;
  int32_t drag_x = 0;
  int32_t drag_y = 0;
  float wheel_rest = 0.0f;
};

}  // namespace brannit
