/*
 * Runs windowless system timers and routes each tick to its callback through one locked table
 * keyed by timer id. Starting adds an entry, stopping removes it, and a tick whose id has no entry
 * is dropped.
 */
#include "device/graphics/application/timer_callbacks.h"

#include <map>

#include "platform/sync/recursive_lock.h"
#include "platform/win/timers.h"

namespace {

constexpr platform::win::UINT kPeriodMs = 10;

struct Entry {
  TimerCallback callback;
  void* context;
};

struct TimerTable {
  platform::sync::RecursiveLock lock;
  std::map<uintptr_t, Entry> entries;
};

TimerTable& Table() {
  static TimerTable table;
  return table;
}

void Dispatch(HWND, platform::win::UINT, uintptr_t id, uint32_t) {
  Entry entry{};
  {
    TimerTable& table = Table();
    platform::sync::LockGuard guard(table.lock);
    auto found = table.entries.find(id);
    if (found == table.entries.end()) return;
    entry = found->second;
  }
  // Outside the lock, so the callback may start and stop timers itself.
  entry.callback(id, entry.context);
}

}  // namespace

uintptr_t StartTimerCallback(TimerCallback callback, void* context) {
  if (callback == nullptr) return 0;
  TimerTable& table = Table();
  platform::sync::LockGuard guard(table.lock);
  // The lock is held from before this call until the entry is stored, so a tick dispatched on
  // another thread cannot look up the id too early.
  const uintptr_t id = platform::win::SetTimer(nullptr, 0, kPeriodMs, Dispatch);
  if (id == 0) return 0;
  table.entries[id] = Entry{callback, context};
  return id;
}

void StopTimerCallback(uintptr_t id) {
  TimerTable& table = Table();
  platform::sync::LockGuard guard(table.lock);
  // Only ids found in the table are killed, so a timer started elsewhere is left alone.
  if (table.entries.erase(id) != 0) platform::win::KillTimer(nullptr, id);
}
