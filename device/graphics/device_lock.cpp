/*
 * Defines g_DeviceLock with constant initialization, ahead of all dynamic initializers.
 */
#include "device/graphics/device_lock.h"

constinit platform::sync::RecursiveLock g_DeviceLock;
