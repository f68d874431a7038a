#pragma once
// The top-level draw list: objects drawn after every process of the frame, in ascending
// priority; an entry of equal priority draws after the ones already there. Main thread only.
#include <cstddef>
#include <cstdint>

using toplevel_draw_fn = void (*)(void* object);

void RegisterToplevelDraw(toplevel_draw_fn thunk, void* object, int32_t priority);
// Removes the first entry of the object; false when it has none.
bool UnregisterToplevelDraw(void* object);
// Calls every entry in order. An entry added by a call draws from the next frame on; an entry
// removed by a call is not called any more.
void DrawToplevelEntries();
size_t ToplevelDrawCount();
