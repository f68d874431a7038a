/*
 * Defines the lock held during device teardown and reset; its holder may take it again.
 */
#include "device/device_lock.h"

platform::sync::RecursiveLock g_DeviceLock;
