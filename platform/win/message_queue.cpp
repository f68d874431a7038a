/*
 * Holds one queue for the process, guarded by one mutex: threads add posted messages, input and
 * cross-thread sends, and the window thread takes them. PeekMessage and GetMessage first deliver a
 * session end, answer sends, pump system events and run the hook, and only then does TakeMessage
 * choose a message; GetMessage repeats this and sleeps on the condition variable in between. The
 * mutex is let go before a window procedure, hook or timer callback runs, since these may post or
 * retrieve again. A tick source, though, can be called with the mutex held and must not touch the
 * queue.
 */
#include "platform/win/message_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/win/close_watch.h"
#include "platform/win/end_session.h"
#include "platform/win/key_map.h"
#include "platform/win/key_state.h"
#include "platform/win/messages.h"
#include "platform/win/pump_hooks.h"
#include "platform/win/queue_internal.h"
#include "platform/win/system_events.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"
#include "platform/win/window_object.h"

namespace platform::win {
namespace {

// How often a waiting GetMessage looks at the system's events.
constexpr int64_t kSystemPollMs = 5;

// Lives on the sending thread's stack while the queue holds a pointer to it. The sender returns
// once it sees `done`, so `result` and `done` are written together under the lock; after that the
// record may be gone.
struct SentMessage {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  LRESULT result = 0;
  bool done = false;
};

struct Queue {
  std::mutex lock;
  std::condition_variable changed;
  // Vectors, not deques: a deque gives a block back every few messages taken and asks for one
  // every few posted, where these lists hold a handful at a time and keep their room.
  std::vector<MSG> posted;
  std::vector<MSG> input;
  std::deque<SentMessage*> sent;
  bool quit_pending = false;
  int quit_code = 0;
  POINT cursor;
  uint32_t last_message_time = 0;
  bool looked = false;
  uint32_t last_look = 0;
  uint64_t looks = 0;  // never reset
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

// Cut to 32 bits, so the count wraps; unsigned subtraction still gives the right span, as from
// 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
uint32_t SteadyTicks() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TickSource& CurrentTickSource() {
  static TickSource source = nullptr;
  return source;
}

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Matches(const MSG& message, HWND filter, UINT first, UINT last) {
  return (!filter || message.hwnd == filter) && InRange(message.message, first, last);
}

bool TakeFrom(std::vector<MSG>& from, HWND filter, UINT first, UINT last, bool remove, MSG* out) {
  for (auto it = from.begin(); it != from.end(); ++it) {
    if (!Matches(*it, filter, first, last)) continue;
    *out = *it;
    if (remove) from.erase(it);
    return true;
  }
  return false;
}

// The message table of key states follows the key and button messages as they are taken.
void FollowInputState(const MSG& message) {
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
      // An lParam of 0x011D0001 holds scan code 0x1D with the extended bit set, so 0xE01D (right
      // Ctrl) is looked up; without that bit it would be 0x1D (left Ctrl).
      const UINT scan = (static_cast<uint32_t>(message.lParam) >> 16) & 0xFF;
      const bool extended = (static_cast<uint32_t>(message.lParam) & kKeyExtendedBit) != 0;
      UINT key = ScanCodeToVirtualKey(scan | (extended ? 0xE000u : 0u));
      if (key == 0) key = static_cast<UINT>(message.wParam);
      SetMessageKeyDown(key, down);
      if (key != message.wParam) SetMessageKeyDown(static_cast<UINT>(message.wParam), down);
      break;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: SetMessageKeyDown(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetMessageKeyDown(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: SetMessageKeyDown(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetMessageKeyDown(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: SetMessageKeyDown(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetMessageKeyDown(VK_MBUTTON, false); break;
    case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK: case WM_XBUTTONUP: {
      const bool down = message.message != WM_XBUTTONUP;
      SetMessageKeyDown(HIWORD(message.wParam) == XBUTTON1 ? VK_XBUTTON1 : VK_XBUTTON2, down);
      break;
    }
    default:
      break;
  }
}

void NoteQueueLook() {
  Queue& queue = TheQueue();
  const uint32_t now = GetTickCount();
  std::lock_guard guard(queue.lock);
  queue.looked = true;
  queue.last_look = now;
  ++queue.looks;
}

bool IsCloseMessage(const MSG& message) {
  // The mask drops the low four bits, so 0xF063 also counts as SC_CLOSE, 0xF060.
  return message.message == WM_CLOSE || message.message == WM_ENDSESSION ||
         (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE);
}

// One look at the queue in retrieval order; the caller holds nothing.
bool TakeMessage(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  Queue& queue = TheQueue();
  {
    std::unique_lock guard(queue.lock);
    if (TakeFrom(queue.posted, filter, first, last, remove, out)) {
      queue.last_message_time = out->time;
      return true;
    }
    // Reached once no posted message passes the filter, so a narrow filter can bring WM_QUIT ahead
    // of posted messages it leaves behind. Peeking without PM_REMOVE keeps the request for a
    // further look.
    if (queue.quit_pending) {
      *out = MSG{};
      out->message = WM_QUIT;
      out->wParam = static_cast<WPARAM>(queue.quit_code);
      out->time = GetTickCount();
      out->pt = queue.cursor;
      if (remove) queue.quit_pending = false;
      return true;
    }
    if (TakeFrom(queue.input, filter, first, last, remove, out)) {
      queue.last_message_time = out->time;
      guard.unlock();
      // Only removal moves the key table, so peeking at a key and then taking it counts once.
      // Messages from the posted list do not come this way and leave the table alone.
      if (remove) FollowInputState(*out);
      return true;
    }
  }
  // The lock is released by now, as MessageCursorPos takes it again and the mutex is not
  // recursive. Nothing is used up when WM_PAINT is returned, so a window that stays invalid keeps
  // coming back ahead of the timers.
  if (InRange(WM_PAINT, first, last)) {
    if (HWND window = FindWindowNeedingPaint(filter)) {
      *out = MSG{};
      out->hwnd = window;
      out->message = WM_PAINT;
      out->time = GetTickCount();
      out->pt = detail::MessageCursorPos();
      return true;
    }
  }
  if (InRange(WM_TIMER, first, last)) {
    const uint32_t now = GetTickCount();
    if (detail::TakeDueTimer(now, filter, remove, out)) {
      out->time = now;
      out->pt = detail::MessageCursorPos();
      return true;
    }
  }
  return false;
}

}  // namespace

uint32_t GetTickCount() {
  TickSource source = CurrentTickSource();
  return source ? source() : SteadyTicks();
}

uint32_t GetMessageTime() {
  Queue& queue = TheQueue();
  std::lock_guard guard(queue.lock);
  return queue.last_message_time;
}

void SetTickSource(TickSource source) { CurrentTickSource() = source; }

bool PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window && !IsWindow(window)) return false;
  Queue& queue = TheQueue();
  {
    std::lock_guard guard(queue.lock);
    MSG entry;
    entry.hwnd = window;
    entry.message = message;
    entry.wParam = wparam;
    entry.lParam = lparam;
    entry.time = GetTickCount();
    entry.pt = queue.cursor;
    queue.posted.push_back(entry);
  }
  queue.changed.notify_all();
  return true;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!IsWindow(window)) return 0;
  if (window->thread == std::this_thread::get_id()) {
    return CallWindowProc(window->procedure, window, message, wparam, lparam);
  }
  SentMessage sent{window, message, wparam, lparam};
  Queue& queue = TheQueue();
  std::unique_lock guard(queue.lock);
  queue.sent.push_back(&sent);
  queue.changed.notify_all();
  // The wait has no time limit: it ends when RunPendingSends or ResetMessageQueue marks the record
  // done, so the window thread must not itself be waiting for this thread.
  queue.changed.wait(guard, [&] { return sent.done; });
  return sent.result;
}

bool LastQueueLook(uint32_t* ticks, uint64_t* number) {
  Queue& queue = TheQueue();
  std::lock_guard guard(queue.lock);
  if (ticks) *ticks = queue.last_look;
  if (number) *number = queue.looks;
  return queue.looked;
}

// Scans both lists without removing anything, so a close message found is still there for the next
// retrieval. System events are pumped before the lock is taken, because adding to the lists needs
// the same lock.
bool CloseRequestWaiting() {
  if (EndSessionRequested()) return true;
  PumpSystemEvents();
  Queue& queue = TheQueue();
  std::lock_guard guard(queue.lock);
  if (queue.quit_pending) return true;
  for (const MSG& message : queue.posted)
    if (IsCloseMessage(message)) return true;
  for (const MSG& message : queue.input)
    if (IsCloseMessage(message)) return true;
  return false;
}

void PostQuitMessage(int exit_code) {
  Queue& queue = TheQueue();
  {
    std::lock_guard guard(queue.lock);
    queue.quit_pending = true;
    queue.quit_code = exit_code;
  }
  queue.changed.notify_all();
}

bool PeekMessage(MSG* message, HWND filter, UINT first, UINT last, UINT remove) {
  NoteQueueLook();
  DeliverEndSession();
  detail::RunPendingSends();
  PumpSystemEvents();
  RunMessagePumpHook();
  return TakeMessage(message, filter, first, last, (remove & PM_REMOVE) != 0);
}

int GetMessage(MSG* message, HWND filter, UINT first, UINT last) {
  Queue& queue = TheQueue();
  for (;;) {
    NoteQueueLook();
    DeliverEndSession();
    detail::RunPendingSends();
    // The pump stands first in the condition because a true left side would skip the other call,
    // and events must be pumped on each turn.
    const bool polls_system = PumpSystemEvents() || EndSessionSignalsInstalled();
    const bool hook_busy = RunMessagePumpHook();
    if (TakeMessage(message, filter, first, last, true)) {
      return message->message == WM_QUIT ? 0 : 1;
    }
    int64_t wait = detail::MillisecondsUntilNextTimer(GetTickCount());
    // A negative wait has no limit. With a timer 200 ms away and the system to poll, the wait is
    // cut to 5 ms; a timer 3 ms away keeps its 3.
    if ((polls_system || hook_busy) && (wait < 0 || wait > kSystemPollMs)) wait = kSystemPollMs;
    // A test clock that stands still must not make a due timer spin: wait at least 1 ms.
    if (wait == 0) wait = 1;
    std::unique_lock guard(queue.lock);
    // Tested under the lock before sleeping, so a message posted since TakeMessage looked is not
    // slept through.
    auto ready = [&] { return !queue.posted.empty() || !queue.input.empty() || queue.quit_pending || !queue.sent.empty(); };
    if (wait < 0) {
      queue.changed.wait(guard, ready);
    } else {
      queue.changed.wait_for(guard, std::chrono::milliseconds(wait), ready);
    }
  }
}

bool TranslateMessage(const MSG* message) {
  if (!message) return false;
  const UINT kind = message->message;
  if (kind != WM_KEYDOWN && kind != WM_KEYUP && kind != WM_SYSKEYDOWN && kind != WM_SYSKEYUP) {
    return false;
  }
  if (kind == WM_KEYDOWN) {
    switch (message->wParam) {
      case VK_RETURN: case VK_BACK: case VK_TAB: case VK_ESCAPE:
        // Posted, so it comes before any input that is already waiting.
        PostMessage(message->hwnd, WM_CHAR, message->wParam, message->lParam);
        break;
      default:
        break;
    }
  }
  return true;
}

LRESULT DispatchMessage(const MSG* message) {
  if (!message) return 0;
  // Handled before the window check, so a timer without a window can still reach its callback,
  // which gets the current tick rather than the message's own time.
  if (message->message == WM_TIMER && message->lParam != 0) {
    // Only a callback that a live timer was given is called: a made-up WM_TIMER must not
    // make the program jump anywhere.
    auto callback = reinterpret_cast<TIMERPROC>(message->lParam);
    if (detail::IsTimerCallback(message->hwnd, message->wParam, callback)) {
      callback(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
    }
    return 0;
  }
  if (!message->hwnd || !IsWindow(message->hwnd)) return 0;
  return CallWindowProc(message->hwnd->procedure, message->hwnd, message->message,
                        message->wParam, message->lParam);
}

void ResetMessageQueue() {
  Queue& queue = TheQueue();
  {
    std::lock_guard guard(queue.lock);
    queue.posted.clear();
    queue.input.clear();
    queue.quit_pending = false;
    queue.quit_code = 0;
    queue.looked = false;
    queue.last_look = 0;
    // Waiting senders are released with result 0 before the list is cleared; a record merely
    // dropped would leave its thread waiting for ever.
    for (SentMessage* sent : queue.sent) sent->done = true;
    queue.sent.clear();
  }
  queue.changed.notify_all();
  detail::ResetTimers();
}

namespace detail {

// A time of 0 means not yet stamped. The position is overwritten with the stored cursor, so
// SetMessageCursorPos has to come before the mouse message it belongs to.
void PostInputMessage(const MSG& message) {
  Queue& queue = TheQueue();
  {
    std::lock_guard guard(queue.lock);
    MSG entry = message;
    if (entry.time == 0) entry.time = GetTickCount();
    entry.pt = queue.cursor;
    queue.input.push_back(entry);
  }
  queue.changed.notify_all();
}

void WakeMessageWait() { TheQueue().changed.notify_all(); }

void SetMessageCursorPos(POINT screen_position) {
  Queue& queue = TheQueue();
  std::lock_guard guard(queue.lock);
  queue.cursor = screen_position;
}

POINT MessageCursorPos() {
  Queue& queue = TheQueue();
  std::lock_guard guard(queue.lock);
  return queue.cursor;
}

void RunPendingSends() {
  Queue& queue = TheQueue();
  std::unique_lock guard(queue.lock);
  for (auto it = queue.sent.begin(); it != queue.sent.end();) {
    SentMessage* sent = *it;
    // A send to a live window of another thread is left for that thread. One to a destroyed window
    // is taken by whichever thread gets here and answered with 0, which frees its sender.
    if (IsWindow(sent->window) && sent->window->thread != std::this_thread::get_id()) {
      ++it;
      continue;
    }
    // Removed before the call, so a procedure that retrieves messages itself does not run the same
    // send twice.
    it = queue.sent.erase(it);
    guard.unlock();
    LRESULT result = 0;
    if (IsWindow(sent->window)) {
      result = CallWindowProc(sent->window->procedure, sent->window, sent->message, sent->wparam,
                              sent->lparam);
    }
    guard.lock();
    sent->result = result;
    sent->done = true;
    queue.changed.notify_all();
    // The list may have changed while it was unlocked, which makes the old iterator useless, so
    // the scan starts over.
    it = queue.sent.begin();
  }
}

// Leaves `sent` alone, since those senders are still waiting; RunPendingSends answers them once
// the window is gone.
void DropWindowMessages(HWND window) {
  Queue& queue = TheQueue();
  std::lock_guard guard(queue.lock);
  std::erase_if(queue.posted, [window](const MSG& message) { return message.hwnd == window; });
  std::erase_if(queue.input, [window](const MSG& message) { return message.hwnd == window; });
}

}  // namespace detail
}  // namespace platform::win
