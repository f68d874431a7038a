#pragma once
// The window's display, input and sound services on the real Direct3D application, input
// object and sound engine, its cursor service on the overlay and its shell service on the real
// dialogs.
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

// Window sounds and the music on the real sound engine and music player. The scenario's looping
// sounds and voices belong to the scenario player.
class DeviceSoundService : public SoundService {
 public:
  void play_effect(const char* name) override;
  void pause_music(bool paused) override;
  void pause_looping_sounds(bool paused) override;
  void stop_all_voices() override;
};

// Installs the display, input, sound, cursor, scenario, menu and shell services for the main
// window (start-up); the screen disguise installs its own.
void InstallDeviceServices();
