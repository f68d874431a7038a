#pragma once
// The rectangle a scene node draws its field into.
#include "platform/win/types.h"

namespace velkor::core {

// The back buffer's size at the first call (the design screen without a device), kept after.
const platform::win::RECT& screen_rect();

}  // namespace velkor::core
