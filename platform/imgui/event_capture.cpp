#include "platform/imgui/event_capture.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace platform::imgui {
namespace {

struct Capture {
  std::mutex lock;  // SDL may run the filter on the thread that pushed the event
  std::vector<uint32_t> windows;
  std::vector<SDL_Event> events;
  SDL_EventFilter previous_filter = nullptr;
  void* previous_data = nullptr;
};

Capture& TheCapture() {
  static Capture capture;
  return capture;
}

std::atomic<bool> quit_requested{false};

int SDLCALL Filter(void* data, SDL_Event* event) {
  auto* capture = static_cast<Capture*>(data);
  // The quit request stays queued for the window layer too; the dialogs only take note of it.
  if (event->type == SDL_QUIT) quit_requested = true;
  const uint32_t id = EventWindowId(*event);
  {
    std::lock_guard guard(capture->lock);
    if (id != 0 && std::find(capture->windows.begin(), capture->windows.end(), id) != capture->windows.end()) {
      capture->events.push_back(*event);
      return 0;
    }
  }
  return capture->previous_filter ? capture->previous_filter(capture->previous_data, event) : 1;
}

}  // namespace

uint32_t EventWindowId(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTEDITING: return event.edit.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    default: return 0;
  }
}

void CaptureWindowEvents(uint32_t window_id) {
  Capture& capture = TheCapture();
  {
    std::lock_guard guard(capture.lock);
    capture.windows.push_back(window_id);
  }
  // SDL forgets the filter when its event loop stops (video shut down and started again).
  SDL_EventFilter current = nullptr;
  void* current_data = nullptr;
  if (SDL_GetEventFilter(&current, &current_data) && current == &Filter) return;
  // Setting a filter discards the waiting events: keep them and queue them again. SDL's own
  // lock is taken here, so the capture's lock must not be held.
  std::vector<SDL_Event> waiting(256);
  std::vector<SDL_Event> kept;
  int taken;
  while ((taken = SDL_PeepEvents(waiting.data(), static_cast<int>(waiting.size()), SDL_GETEVENT,
                                 SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    kept.insert(kept.end(), waiting.begin(), waiting.begin() + taken);
  }
  SDL_GetEventFilter(&capture.previous_filter, &capture.previous_data);
  SDL_SetEventFilter(&Filter, &capture);
  if (!kept.empty()) SDL_PeepEvents(kept.data(), static_cast<int>(kept.size()), SDL_ADDEVENT, 0, 0);
}

void ReleaseWindowEvents(uint32_t window_id) {
  Capture& capture = TheCapture();
  std::lock_guard guard(capture.lock);
  std::erase(capture.windows, window_id);
  std::erase_if(capture.events, [window_id](const SDL_Event& event) { return EventWindowId(event) == window_id; });
}

std::vector<SDL_Event> TakeCapturedEvents() {
  SDL_PumpEvents();
  Capture& capture = TheCapture();
  std::lock_guard guard(capture.lock);
  return std::exchange(capture.events, {});
}

bool TakeQuitRequest() { return quit_requested.exchange(false); }

}  // namespace platform::imgui
