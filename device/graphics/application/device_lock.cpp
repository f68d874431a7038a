/*
 * Defines the device lock, constant-initialized so that dynamic initializers can already take it.
 */
#include "device/graphics/application/device_lock.h"

constinit platform::sync::RecursiveLock g_DeviceLock;
