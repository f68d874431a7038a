#include "device/graphics/device_lock.h"

platform::sync::RecursiveLock g_DeviceLock;
