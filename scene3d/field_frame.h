#pragma once
// One frame of the loaded field through the field renderer, which calls the installed stage
// hook at its stages.
#include "platform/win/types.h"

class CFieldMap;
class D3DTexture;
struct SFieldSetting;

namespace velkor::core {

// Into `destination` (null: the back buffer), within `rect` (null: the whole back buffer).
void draw_field_frame(D3DTexture* destination, const SFieldSetting* setting, const platform::win::RECT* rect,
                      CFieldMap* map);

// The back buffer's size at the first call (the design screen without a device), kept after.
const platform::win::RECT& screen_rect();

}  // namespace velkor::core
