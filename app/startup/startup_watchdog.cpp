/*
 * Runs a thread that sleeps until a deadline and calls the give-up callback once if nothing ended
 * the watch or moved the deadline first. The starting thread and the watching one share the step,
 * the flags and the deadline under one mutex, and the condition variable wakes the watcher when a
 * flag changes. Destruction ends the watch and joins the thread.
 */
#include "app/startup/startup_watchdog.h"

#include "app/system/single_instance.h"
#include "vlib/log.h"

StartupWatchdog::StartupWatchdog(uint32_t bound_ms, GiveUp give_up)
    : bound_(std::chrono::milliseconds(bound_ms)),
      bound_ms_(bound_ms),
      give_up_(std::move(give_up)),
      deadline_(std::chrono::steady_clock::now() + bound_) {
  thread_ = std::thread([this] { watch(); });
}

StartupWatchdog::~StartupWatchdog() {
  {
    std::lock_guard guard(lock_);
    ended_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void StartupWatchdog::step(const char* name) {
  std::lock_guard guard(lock_);
  step_ = name;
}

void StartupWatchdog::waiting_for_user(bool waiting) {
  {
    std::lock_guard guard(lock_);
    waiting_ = waiting;
    deadline_ = std::chrono::steady_clock::now() + bound_;
  }
  changed_.notify_all();
}

void StartupWatchdog::watch() {
  std::unique_lock guard(lock_);
  while (!ended_) {
    if (waiting_) {
      changed_.wait(guard);
      continue;
    }
    // The time is checked again because the deadline may have moved while this wait was timing
    // out.
    if (changed_.wait_until(guard, deadline_) == std::cv_status::timeout && !ended_ && !waiting_ &&
        std::chrono::steady_clock::now() >= deadline_) {
      const char* step = step_;
      guard.unlock();
      give_up_(step, bound_ms_);
      return;
    }
  }
}

void GiveUpStartup(const char* step, uint32_t bound_ms, ProcessExit exit) {
  ReleaseSingleInstance();
  LogPrintf("Start-up gave up: no window after %u s (stuck at: %s)", bound_ms / 1000, step);
  exit(1);
}
