#pragma once
// A window handle that is never null and never a real window, for code under test that only
// passes a window on or compares it; and the input system started on it.
#include <gtest/gtest.h>

#include "device/input/input_application.h"
#include "platform/win/window_handle.h"

namespace test_support {

inline HWND FakeWindow() {
  static int object;
  return reinterpret_cast<HWND>(&object);
}

// Starts the input system on the fake window, which counts as the active one, with the mouse
// and the keyboard and without raw input.
testing::AssertionResult StartInputOnFakeWindow(const InputSystemValues& values = {});

}  // namespace test_support
