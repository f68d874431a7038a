/*
 * Turns SDL key and mouse events into raw input packets. One event watch serves both device kinds:
 * it translates the event, loads the handler for its kind and calls it on the spot, or drops the
 * event when there is none. Registration changes take registration_lock, while the watch reads the
 * handlers as atomics and never takes that lock.
 */
#include "platform/input/raw_input.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/input/key_table.h"

namespace platform::input {
namespace {

std::atomic<RawInputHandler> keyboard_handler{nullptr};
std::atomic<RawInputHandler> mouse_handler{nullptr};
std::mutex registration_lock;
bool refused = false;  // guarded by registration_lock

std::atomic<RawInputHandler>& HandlerOf(RawDevice device) {
  return device == RawDevice::Keyboard ? keyboard_handler : mouse_handler;
}

void SendKey(const SDL_KeyboardEvent& event) {
  // Loaded once, so the pointer tested is the pointer called even if a removal comes in between.
  const RawInputHandler handler = keyboard_handler.load();
  const KeyEntry* key = FindKeyBySdlScancode(event.keysym.scancode);
  if (!handler || !key) return;
  RawInput input;
  input.type = RawDevice::Keyboard;
  input.keyboard.make_code = key->scan_code;
  input.keyboard.virtual_key = key->virtual_key;
  // The flags add up: releasing right Ctrl sends kRawKeyE0 and kRawKeyBreak together, 0x03.
  if (key->extended) input.keyboard.flags |= kRawKeyE0;
  if (event.type == SDL_KEYUP) input.keyboard.flags |= kRawKeyBreak;
  handler(input);
}

void SendMouse(const RawMouse& mouse) {
  const RawInputHandler handler = mouse_handler.load();
  if (!handler) return;
  RawInput input;
  input.type = RawDevice::Mouse;
  input.mouse = mouse;
  handler(input);
}

uint16_t ButtonFlag(uint8_t button, bool down) {
  uint16_t down_flag = 0;
  switch (button) {
    case SDL_BUTTON_LEFT: down_flag = kRawMouseLeftDown; break;
    case SDL_BUTTON_RIGHT: down_flag = kRawMouseRightDown; break;
    case SDL_BUTTON_MIDDLE: down_flag = kRawMouseMiddleDown; break;
    case SDL_BUTTON_X1: down_flag = kRawMouseButton4Down; break;
    case SDL_BUTTON_X2: down_flag = kRawMouseButton5Down; break;
    default: return 0;
  }
  // Each up bit sits just above its down bit: right is 0x0004 down and 0x0004 << 1 = 0x0008 up.
  return down ? down_flag : static_cast<uint16_t>(down_flag << 1);
}

// SDL calls this for every event it queues; only key and mouse events take the handlers' path,
// so events queued by other threads (audio devices, for one) never wait on the input lock.
int SDLCALL WatchEvent(void*, SDL_Event* event) {
  switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      SendKey(event->key);
      break;
    case SDL_MOUSEMOTION: {
      RawMouse mouse;
      mouse.last_x = event->motion.xrel;
      mouse.last_y = event->motion.yrel;
      SendMouse(mouse);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      RawMouse mouse;
      mouse.button_flags = ButtonFlag(event->button.button, event->type == SDL_MOUSEBUTTONDOWN);
      if (mouse.button_flags != 0) SendMouse(mouse);
      break;
    }
    case SDL_MOUSEWHEEL: {
      const float sign = event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      // preciseY counts notches with fractions, so half a notch gives 0.5 * 120 = 60.
      const double delta = std::round(static_cast<double>(event->wheel.preciseY * sign) * kWheelDelta);
      // Drops scrolls that round to 0 and values the cast to int32_t could not hold. The test is
      // negated so that NaN, which fails both comparisons, is dropped too.
      if (!(std::fabs(delta) >= 1.0 && std::fabs(delta) < 2147483647.0)) break;
      RawMouse mouse;
      mouse.button_flags = kRawMouseWheel;
      mouse.wheel = static_cast<int32_t>(delta);
      SendMouse(mouse);
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

uint32_t RegisterRawInputDevice(RawDevice device, RawInputHandler handler) {
  std::lock_guard guard(registration_lock);
  if (refused || !handler || SDL_WasInit(SDL_INIT_EVENTS) == 0) return kErrorNotReady;
  HandlerOf(device).store(handler);
  // SDL forgets its watches when its events stop, so the watch is put in again (once) here.
  SDL_DelEventWatch(WatchEvent, nullptr);
  SDL_AddEventWatch(WatchEvent, nullptr);
  return 0;
}

void RemoveRawInputDevice(RawDevice device) {
  std::lock_guard guard(registration_lock);
  HandlerOf(device).store(nullptr);
  // Both kinds share the watch, so it goes only when neither has a handler left.
  if (!keyboard_handler.load() && !mouse_handler.load()) SDL_DelEventWatch(WatchEvent, nullptr);
}

void SetRawInputRefused(bool refuse) {
  std::lock_guard guard(registration_lock);
  // Affects later registrations only; handlers already set keep receiving packets.
  refused = refuse;
}

}  // namespace platform::input
