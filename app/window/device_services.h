#pragma once
// The window's display and input services on the real Direct3D application and input object,
// and its shell service on the real dialogs.
#include "app/window/window_services.h"

class DeviceDisplayService : public DisplayService {
 public:
  bool application_exists() override;
  bool device_exists() override;
  bool device_fullscreen() override;
  bool can_render_windowed() override;
  bool device_lost() override;
  bool windowed_setting() override;
  void set_windowed_setting(bool windowed) override;
  void load_present_settings() override;
  bool reset_with_display_settings(int width, int height) override;
  void reset_current() override;
  bool adapter_monitor_rect(platform::win::RECT* rect) override;
  int adapter_ordinal() override;
};

class DeviceInputService : public InputService {
 public:
  bool exists() override;
  bool handle_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  void set_acquire(int kinds, bool on) override;
  void sync_key_state(bool clear) override;
};

// Installs the display, input and shell services for the main window (start-up).
void InstallDeviceServices();
