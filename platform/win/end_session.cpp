#include "platform/win/end_session.h"

#include <SDL_hints.h>

#include <atomic>
#include <csignal>

#include "platform/win/messages.h"
#include "platform/win/message_queue.h"
#include "platform/win/window_object.h"

namespace platform::win {
namespace {

// Written by the signal handler: only lock-free atomics are safe there.
std::atomic<bool> requested{false};
std::atomic<bool> delivered{false};
std::atomic<bool> installed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnEndSessionSignal(int) { requested.store(true); }

}  // namespace

void InstallEndSessionSignals() {
  // SDL would turn SIGINT and SIGTERM into its quit event (a WM_CLOSE, which may be refused).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = OnEndSessionSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  installed.store(true);
}

bool EndSessionSignalsInstalled() { return installed.load(); }

bool EndSessionRequested() { return requested.load(); }

void DeliverEndSession() {
  if (!requested.load() || delivered.exchange(true)) return;
  ForEachWindow(
      [](HWND window, void*) {
        if (!window->owner) PostMessage(window, WM_ENDSESSION, 1, 0);
      },
      nullptr);
}

void RequestEndSession() { requested.store(true); }

void ResetEndSession() {
  requested.store(false);
  delivered.store(false);
}

}  // namespace platform::win
