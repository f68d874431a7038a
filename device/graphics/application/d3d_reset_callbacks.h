#pragma once
// Components that hold device state of their own register a callback that the device reset
// calls twice: phase 0 before the reset (succeeded 0), phase 1 after it with the outcome.
// The newest registration runs first. Registration takes no lock of its own.
using D3DResetCallback = void (*)(int phase, int succeeded, void* data);

// The same pair may be registered more than once.
void D3D_AddResetCallback(D3DResetCallback callback, void* data);
// Removes the most recent registration of the pair; 1 when one was removed, else 0.
int D3D_RemoveResetCallback(D3DResetCallback callback, void* data);

// Calls every registered callback, newest first. Callbacks registered or removed meanwhile take
// effect from the next run.
void RunD3DResetCallbacks(int phase, int succeeded);
