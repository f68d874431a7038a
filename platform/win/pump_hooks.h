#pragma once
// Work that has to run whenever the window thread looks at its message queue, for windows the
// window layer does not own (modeless dialogs drawn by the dialog renderer). One hook at most;
// it runs only on the thread that set it and is never re-entered.
namespace platform::win {

// Returns true while it has windows to serve: a waiting GetMessage then keeps calling it.
using MessagePumpHook = bool (*)();

// Returns the previous hook; null removes it.
MessagePumpHook SetMessagePumpHook(MessagePumpHook hook);
// Called by PeekMessage and by GetMessage on each look at the queue. False when no hook ran
// or the hook has nothing to serve.
bool RunMessagePumpHook();

}  // namespace platform::win
