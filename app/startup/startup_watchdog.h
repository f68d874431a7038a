#pragma once
// Bounds the start-up's own work. Every stretch that runs with no window in front of the user
// (from the single-instance lock to the main window, apart from the dialogs that ask the user)
// must end within the bound, or the start-up gives up: a log line naming the step, the lock
// let go, and a failure exit. A start-up stuck without a window would otherwise hold the lock
// for ever and every later start would end at once.
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

class StartupWatchdog {
 public:
  using GiveUp = std::function<void(const char* step, uint32_t bound_ms)>;

  StartupWatchdog(uint32_t bound_ms, GiveUp give_up);
  // Ends the watch: the main window is up, or the start-up ended on its own.
  ~StartupWatchdog();
  StartupWatchdog(const StartupWatchdog&) = delete;
  StartupWatchdog& operator=(const StartupWatchdog&) = delete;

  // The step the start-up is in, for the log line (a string that outlives the watch).
  void step(const char* name);
  // While a window asks the user the clock stands; it starts afresh when the window has gone.
  void waiting_for_user(bool waiting);

 private:
  void watch();

  const std::chrono::steady_clock::duration bound_;
  const uint32_t bound_ms_;
  const GiveUp give_up_;
  std::mutex lock_;
  std::condition_variable changed_;
  const char* step_ = "start";
  bool waiting_ = false;
  bool ended_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

// What the game does when the bound passes: "Start-up gave up: ..." in the log, the
// single-instance lock let go (also for any child that shares its file), and `exit` with code
// 1, which runs nothing else: the main thread is still stuck.
using ProcessExit = void (*)(int code);
void GiveUpStartup(const char* step, uint32_t bound_ms, ProcessExit exit = &std::_Exit);

// Runs `ask` (a dialog or box that waits for the user) with the watch's clock standing.
template <typename Ask>
auto WhileAskingUser(StartupWatchdog& watchdog, Ask&& ask) {
  struct Resume {
    StartupWatchdog& watchdog;
    ~Resume() { watchdog.waiting_for_user(false); }
  };
  watchdog.waiting_for_user(true);
  Resume resume{watchdog};
  return ask();
}
