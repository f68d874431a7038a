#pragma once
// The handle by which game code names a window.
namespace platform::win {
struct Window;
}
using HWND = platform::win::Window*;
