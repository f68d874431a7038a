#pragma once
// The keyboard's one table: for every key SDL reports, the virtual key the game counts it by,
// the side-specific virtual key (left/right Shift, Ctrl, Alt), its PC scan code (set 1), whether
// it sends the E0 prefix, and the name the key-binding screens show for it. The DirectInput key
// code of a key is its scan code, plus 0x80 for an E0 key.
//
// No SDL type appears here, so that engine code may ask for names and codes.
#include <cstdint>
#include <string>

namespace platform::input {

struct KeyEntry {
  int sdl_scancode;      // SDL_Scancode
  uint8_t virtual_key;   // as key messages carry it (Shift for both Shift keys, Enter for both)
  uint8_t specific_key;  // left/right Shift, Ctrl, Alt; equal to virtual_key for other keys
  uint8_t scan_code;
  bool extended;         // sends the E0 prefix
  const char* name;      // ASCII
};

// The entry of an SDL scancode, or null for a key the game has no code for.
const KeyEntry* FindKeyBySdlScancode(int sdl_scancode);
// The entry with this scan code and prefix, or null.
const KeyEntry* FindKeyByScanCode(uint8_t scan_code, bool extended);

// The side-specific virtual key of a scan code, with 0xE000 added for an E0 key; 0 for none.
uint32_t ScanCodeToVirtualKey(uint32_t scan_with_prefix);

// The key's name from scan information as key messages carry it in lParam (scan code in bits
// 16-23, bit 24 for an E0 key); empty when the table has no name for it.
std::string KeyNameText(uint32_t scan_information);

}  // namespace platform::input
