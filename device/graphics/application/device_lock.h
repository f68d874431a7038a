#pragma once
// The device lock: serialises the resource registries, the device reset and teardown, and the
// device work of loader threads. Recursive for the thread that holds it.
#include "platform/sync/recursive_lock.h"

extern platform::sync::RecursiveLock g_DeviceLock;

using DeviceLockGuard = platform::sync::LockGuard;
