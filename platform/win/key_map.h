#pragma once
// The one table between SDL's keys and Windows' keys: for each SDL scancode the virtual key a
// key message carries, the side-specific virtual key (left/right Shift, Ctrl, Alt), the
// keyboard scan code (set 1) and whether the key sends the extended (E0) prefix.
#include <SDL_scancode.h>

#include <cstdint>

#include "platform/win/types.h"

namespace platform::win {

struct KeyMapping {
  SDL_Scancode scancode;
  uint8_t virtual_key;   // what WM_KEYDOWN carries (VK_SHIFT for both Shift keys)
  uint8_t specific_key;  // VK_LSHIFT / VK_RSHIFT ...; equal to virtual_key for the other keys
  uint8_t scan_code;
  bool extended;
};

// The mapping of an SDL scancode, or null for a key the game has no code for.
const KeyMapping* FindKeyMapping(SDL_Scancode scancode);
// The mapping whose scan code and prefix match, or null.
const KeyMapping* FindKeyMappingByScan(uint8_t scan_code, bool extended);
// The first mapping of a virtual key (generic or side-specific), or null.
const KeyMapping* FindKeyMappingByVirtualKey(UINT virtual_key);

// MapVirtualKey's conversions: scan code (with 0xE000 for an E0 key) to the side-specific
// virtual key, and virtual key to scan code; 0 when there is none.
UINT ScanCodeToVirtualKey(UINT scan_with_prefix);
UINT VirtualKeyToScanCode(UINT virtual_key);

// The lParam of a key message: repeat count 1, scan code, extended bit, context bit (Alt held,
// for system key messages), previous state (1 for auto-repeat and for every release) and the
// transition bit (1 for a release).
LPARAM MakeKeyLParam(const KeyMapping& key, bool release, bool repeat, bool alt_held);

}  // namespace platform::win
