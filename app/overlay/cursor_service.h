#pragma once
// The main window's cursor service on the real cursor, frame-rate overlay and screenshots.
#include "app/window/window_services.h"

class OverlayCursorService : public CursorService {
 public:
  bool image_set_active() override;
  bool hardware_cursor_usable() override;
  void show_device_cursor(bool show, bool force) override;
  void move_device_cursor(int x, int y) override;
  void toggle_frame_rate_overlay() override;
  bool save_screenshot(std::wstring* path) override;
};
