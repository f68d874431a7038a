/*
 * Creates, configures and destroys the input singleton, and answers a few small questions about
 * its state. Initialize builds the instance and tries to open the pad service. SetMouseDevice and
 * SetKeyboardDevice then register for raw input and fill the snapshot's wheel and repeat settings;
 * they do nothing without an instance, so they must follow Initialize, and follow it again after
 * each new Initialize. The static operations hold the recursive lock while they touch the
 * instance.
 */
#include "device/input/input_application.h"

#include "platform/input/pad_system.h"
#include "platform/input/raw_input.h"
#include "platform/win/key_state.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

using platform::sync::LockGuard;

std::unique_ptr<DIApplication>& TheInstance() {
  static std::unique_ptr<DIApplication> instance;
  return instance;
}

DIApplication::ActiveWindowQuery active_window_query = nullptr;

}  // namespace

platform::sync::RecursiveLock& DIApplication::Lock() {
  static constinit platform::sync::RecursiveLock lock;
  return lock;
}

// Takes no lock itself. The pointer dies with the next Initialize or Terminate, so the functions
// here lock first and do not keep it.
DIApplication* DIApplication::Instance() { return TheInstance().get(); }

void DIApplication::SetActiveWindowQuery(ActiveWindowQuery query) {
  LockGuard guard(Lock());
  active_window_query = query;
}

HWND DIApplication::ActiveWindow() {
  return active_window_query ? active_window_query() : platform::win::GetForegroundWindow();
}

// Only devices whose registration succeeded are removed; a record with raw false stands for
// message mode. The pad and controller are let go before ClosePadSystem, because the members' own
// destructors would run only after this body.
DIApplication::~DIApplication() {
  if (keyboard_ && keyboard_->raw) platform::input::RemoveRawInputDevice(platform::input::RawDevice::Keyboard);
  if (mouse_ && mouse_->raw) platform::input::RemoveRawInputDevice(platform::input::RawDevice::Mouse);
  release_pad();
  xinput_.reset();
  if (pad_system_open_) platform::input::ClosePadSystem();
}

HRESULT DIApplication::Initialize(HWND window, const InputSystemValues& values) {
  LockGuard guard(Lock());
  // The old instance's destructor runs here and closes its pad service before a new one is opened
  // below.
  TheInstance().reset();
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<DIApplication> created(new DIApplication());
  created->values_ = values;
  created->key_maps_.build();
  TheInstance() = std::move(created);
  DIApplication& self = *TheInstance();
  // Keyboard and mouse do not need the pad service, so its failure leaves the instance in place
  // without pads rather than leaving the game without any input.
  self.window_ = window;
  const int32_t result = platform::input::OpenPadSystem();
  if (FAILED(result)) {
    LogPrintf("%s: %s", "DIApplication::Initialize", GetErrorText(static_cast<uint32_t>(result)));
    return result;
  }
  // Set only on success, so the destructor does not close a service that failed to open.
  self.pad_system_open_ = true;
  return S_OK;
}

void DIApplication::Terminate() {
  LockGuard guard(Lock());
  TheInstance().reset();
}

void DIApplication::SetMouseDevice() {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  if (!self) return;
  const uint32_t error =
      platform::input::RegisterRawInputDevice(platform::input::RawDevice::Mouse, &HandleRawInput);
  if (error != 0) {
    LogPrintf("%s: RawInput initialize error. 0x%08x", "DIApplication::SetMouseDevice",
              static_cast<unsigned>(HResultFromWin32(error)));
  }
  // The record is made even when registration failed: its presence says there is a mouse, and raw
  // false says the window messages must feed it.
  self->mouse_ = std::make_unique<MouseRecord>();
  self->mouse_->raw = error == 0;
  InputSnapshot& s = self->snapshot_;
  s.swap_buttons = self->values_.swap_buttons ? 1 : 0;
  // With a wheel delta of 120 the three fields become 120, 60 and 59. Without a wheel all are 0,
  // and input_inf_t::update then skips the wheel.
  s.wheel_delta = self->values_.wheel_present ? platform::input::kWheelDelta : 0;
  s.half_wheel_delta = s.wheel_delta / 2;
  s.half_wheel_delta_less_one = s.half_wheel_delta > 0 ? s.half_wheel_delta - 1 : 0;
}

void DIApplication::SetKeyboardDevice() {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  if (!self) return;
  const uint32_t error = platform::input::RegisterRawInputDevice(
      platform::input::RawDevice::Keyboard, &HandleRawInput);
  if (error != 0) {
    LogPrintf("%s: RawInput initialize error. 0x%08x", "DIApplication::SetKeyboardDevice",
              static_cast<unsigned>(HResultFromWin32(error)));
  }
  self->keyboard_ = std::make_unique<KeyboardRecord>();
  self->keyboard_->raw = error == 0;
  const int delay = self->values_.keyboard_delay;
  const int speed = self->values_.keyboard_speed;
  InputSnapshot& s = self->snapshot_;
  // Delay settings 0 to 3 give 0.25 to 1 second; an unknown setting gives 0.5.
  s.repeat_delay = delay >= 0 && delay <= 3 ? (delay + 1) * 0.25 : 0.5;
  // The divisor is repeats per second scaled by 1.2: speed 0 gives 1.2 / 2.5 = 0.48 seconds, speed
  // 31 gives 1.2 / 30 = 0.04.
  s.repeat_interval = speed >= 0 && speed <= 31 ? 1.2 / (speed * 27.5 / 31 + 2.5) : 0.04;
}

// S_OK also comes back when there is no instance, no pad bit or no pad device, so it does not
// prove that a pad was acquired.
HRESULT DIApplication::SetAcquire(int flags, bool acquire) {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  if (!self || !(flags & kInputAcquirePad) || !self->pad_device_) return S_OK;
  return acquire ? self->acquire_pad() : self->pad_device_->Unacquire();
}

void DIApplication::AdvanceClock(double seconds) {
  LockGuard guard(Lock());
  if (DIApplication* self = Instance()) self->snapshot_.clock += seconds;
}

bool DIApplication::TakeInputArrived() {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  if (!self || self->input_arrived_ == 0) return false;
  self->input_arrived_ = 0;
  return true;
}

int DIApplication::GetTriggerState() {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  if (!self || !self->xinput_) return 0;
  const uint32_t flags = self->xinput_->current.flags;
  // Both triggers held give 3.
  return ((flags & kXInputLeftTriggerFlag) ? 1 : 0) | ((flags & kXInputRightTriggerFlag) ? 2 : 0);
}

uint32_t GetMouseKeyFlags() {
  using namespace platform::win;
  static constexpr struct {
    UINT key;
    uint32_t flag;
  } kKeys[] = {{VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON},   {VK_SHIFT, MK_SHIFT},
               {VK_CONTROL, MK_CONTROL}, {VK_MBUTTON, MK_MBUTTON},   {VK_XBUTTON1, MK_XBUTTON1},
               {VK_XBUTTON2, MK_XBUTTON2}};
  uint32_t flags = 0;
  for (const auto& entry : kKeys) {
    // The sign bit means held; the low bit is the toggle state, so a test for non-zero would be
    // wrong.
    if (GetKeyState(static_cast<int>(entry.key)) < 0) flags |= entry.flag;
  }
  return flags;
}
