#pragma once
// DIApplication, the input singleton. It reads the keyboard and the mouse as raw input (falling
// back to the window's key and mouse messages when raw input cannot be registered) and one pad,
// either a game controller (the XInput path) or another joystick (the DirectInput path). The
// window procedure hands it every message first; once per frame Poll turns what the handlers
// collected into the snapshot of input_snapshot.h. The key-binding screens ask it for key names.
//
// Every operation takes the input lock; the game calls them all from the main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "device/input/input_key_maps.h"
#include "device/input/input_snapshot.h"
#include "platform/gfx/d3d9/hresult.h"
#include "platform/input/joystick_device.h"
#include "platform/sync/recursive_lock.h"
#include "platform/win/types.h"

namespace platform::input {
struct RawInput;
}

// What Windows tells the game about the keyboard and the mouse and Linux does not: the start-up
// takes these from the settings.
struct InputSystemValues {
  int keyboard_delay = -1;  // 0..3 as Windows counts the repeat delay; anything else: unknown
  int keyboard_speed = -1;  // 0..31 as Windows counts the repeat speed; anything else: unknown
  bool swap_buttons = false;
  bool wheel_present = true;
};

// Flag bit of SetAcquire for the pad; the other device bits are accepted and do nothing.
inline constexpr int kInputAcquirePad = 4;

class DIApplication {
 public:
  ~DIApplication();
  DIApplication(const DIApplication&) = delete;
  DIApplication& operator=(const DIApplication&) = delete;

  // Replaces any earlier instance with a fresh one for `window` and opens the pad service.
  static HRESULT Initialize(HWND window, const InputSystemValues& values);
  static void SetMouseDevice();
  static void SetKeyboardDevice();
  // With a GUID that joystick; else the controller of user 0..3; else the first controller
  // connected, or else the first other joystick. 1 when no pad was found.
  static HRESULT SetPadDevice(const platform::input::JoystickGuid* guid, int user_index);
  static HRESULT SetPadRange();
  static HRESULT SetAcquire(int flags, bool acquire);
  // True when the message is consumed.
  static bool HandleMessage(platform::win::UINT message, platform::win::WPARAM wparam,
                            platform::win::LPARAM lparam);
  // A raw keyboard or mouse packet (registered as the raw input handler).
  static void HandleRawInput(const platform::input::RawInput& input);
  static HRESULT Poll();
  // Reloads the key and button tables from the keys' present state (or clears them), then polls.
  static HRESULT SyncKeyState(bool clear);
  static void LogPadInfo();
  static void Terminate();
  static std::string GetKeyName(uint32_t virtual_key);
  // scan_information: scan code in bits 16-23, bit 24 for an E0 key; virtual_key may be 0.
  static std::string GetKeyNameByScan(uint32_t scan_information, uint32_t virtual_key);
  // Bits of the controller triggers held beyond 30: 1 left, 2 right; 0 without a controller.
  static int GetTriggerState();

  // The frame driver adds every frame's duration.
  static void AdvanceClock(double seconds);
  // The message pump's one-shot flag: true once after a key or button changed.
  static bool TakeInputArrived();

  // The instance, or null outside Initialize .. Terminate. Read it on the main thread.
  static DIApplication* Instance();
  static platform::sync::RecursiveLock& Lock();

  const InputSnapshot& snapshot() const { return snapshot_; }
  const XInputRecord* xinput() const { return xinput_.get(); }
  bool has_pad_device() const { return pad_device_ != nullptr; }
  bool has_mouse() const { return mouse_ != nullptr; }
  bool mouse_is_raw() const { return mouse_ && mouse_->raw; }
  bool has_keyboard() const { return keyboard_ != nullptr; }
  bool keyboard_is_raw() const { return keyboard_ && keyboard_->raw; }

  // Tests: which window counts as active (default: the foreground window).
  using ActiveWindowQuery = HWND (*)();
  static void SetActiveWindowQuery(ActiveWindowQuery query);

 private:
  // `pressed` marks what went down since the last poll, so that a press and release that
  // both fall between two polls still reads as pressed for one poll.
  struct KeyboardRecord {
    std::array<uint8_t, 256> keys{};
    std::array<uint8_t, 256> pressed{};
    bool raw = false;
  };
  struct MouseRecord {
    int32_t sum_x = 0;
    int32_t sum_y = 0;
    int32_t wheel = 0;
    std::array<uint8_t, 8> buttons{};
    std::array<uint8_t, 8> pressed{};
    bool raw = false;
    int16_t last_x = 0;  // message mode only
    int16_t last_y = 0;
  };

  DIApplication() = default;
  static HWND ActiveWindow();

  void handle_key(uint32_t virtual_key, bool up, uint32_t scan, uint32_t prefix_flags);
  void set_mouse_button(size_t button, bool down);
  void handle_raw_mouse(const platform::input::RawInput& input);
  HRESULT poll();
  void release_input();
  void update_timers();
  HRESULT poll_pad_device(bool* read);
  HRESULT poll_xinput(bool* read);
  HRESULT set_pad_device(const platform::input::JoystickGuid* guid, int user_index);
  HRESULT open_joystick(const platform::input::JoystickGuid& guid);
  void use_xinput(int user_index);
  HRESULT set_pad_range();
  HRESULT acquire_pad();
  void release_pad();
  std::string key_name_by_scan(uint32_t scan_information, uint32_t virtual_key);

  InputSnapshot snapshot_;
  std::unique_ptr<KeyboardRecord> keyboard_;
  std::unique_ptr<MouseRecord> mouse_;
  std::unique_ptr<platform::input::JoystickDevice> pad_device_;
  std::unique_ptr<XInputRecord> xinput_;
  int32_t input_arrived_ = 0;
  HWND window_ = nullptr;
  InputSystemValues values_;
  InputKeyMaps key_maps_;
  bool pad_system_open_ = false;
};

// MK_* flags of the mouse buttons, Shift and Ctrl held now.
uint32_t GetMouseKeyFlags();
