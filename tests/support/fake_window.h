#pragma once
// A window handle that is never null and never a real window, for code under test that only
// passes a window on or compares it.
#include "platform/win/window_handle.h"

namespace test_support {

inline HWND FakeWindow() {
  static int object;
  return reinterpret_cast<HWND>(&object);
}

}  // namespace test_support
