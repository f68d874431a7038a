/*
 * Runs the attempt up to five times on the calling thread, so five failures cost four sleeps, 800
 * ms in all, besides the attempts themselves.
 */
#include "app/startup/display_opening.h"

#include <cstdint>

#include "platform/clock/clock.h"
#include "platform/win/window.h"

namespace {

constexpr int kDisplayAttempts = 5;
constexpr uint32_t kDisplayRetryMs = 200;

}  // namespace

bool OpenDisplay(std::string* reason, const DisplayAttempt& attempt) {
  for (int made = 1;; ++made) {
    if (attempt(reason)) return true;
    // Tested before the sleep, so the last failure returns at once.
    if (made == kDisplayAttempts) return false;
    platform::clock::Sleep(kDisplayRetryMs);
  }
}

bool OpenDisplay(std::string* reason) { return OpenDisplay(reason, &platform::win::EnsureVideo); }
