#pragma once
// A layer above the device that keeps device objects of its own (the models) is told when the
// Direct3D application is destroyed, while the device still exists.
using D3DShutdownHook = void (*)();

// Null removes the hook. Returns the one replaced.
D3DShutdownHook SetD3DShutdownHook(D3DShutdownHook hook);
void RunD3DShutdownHook();
