/*
 * Holds a constant table of keys and answers lookups in it by SDL scancode, by scan code with
 * prefix, or by virtual key. Each lookup walks the table from the top and returns the first match,
 * so where entries share a code their order decides the answer. The two conversion functions are
 * thin layers over these lookups and turn a missing entry into 0. A found entry can then be packed
 * into the lParam of a key message. Nothing here changes at run time, so the returned pointers
 * stay valid for the life of the program.
 */
#include "platform/win/key_map.h"

#include <array>

#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"

namespace platform::win {
namespace {

// Builds an entry for a key without left and right variants by storing the same code in both
// virtual key fields, so callers can read specific_key without asking which kind of key it is.
constexpr KeyMapping Key(SDL_Scancode scancode, UINT vk, uint8_t scan, bool extended = false) {
  return {scancode, static_cast<uint8_t>(vk), static_cast<uint8_t>(vk), scan, extended};
}
// Builds an entry whose generic and side-specific codes differ. The two Ctrl keys share scan code
// 0x1D and the two Alt keys 0x38, so only the extended flag separates them; the Shift keys have
// scan codes of their own, 0x2A and 0x36.
constexpr KeyMapping SidedKey(SDL_Scancode scancode, UINT vk, UINT specific, uint8_t scan,
                              bool extended = false) {
  return {scancode, static_cast<uint8_t>(vk), static_cast<uint8_t>(specific), scan, extended};
}

// Scan codes are those of scan code set 1 that a PC keyboard sends for the key.
constexpr std::array kKeys = {
    Key(SDL_SCANCODE_A, 'A', 0x1E), Key(SDL_SCANCODE_B, 'B', 0x30), Key(SDL_SCANCODE_C, 'C', 0x2E),
    Key(SDL_SCANCODE_D, 'D', 0x20), Key(SDL_SCANCODE_E, 'E', 0x12), Key(SDL_SCANCODE_F, 'F', 0x21),
    Key(SDL_SCANCODE_G, 'G', 0x22), Key(SDL_SCANCODE_H, 'H', 0x23), Key(SDL_SCANCODE_I, 'I', 0x17),
    Key(SDL_SCANCODE_J, 'J', 0x24), Key(SDL_SCANCODE_K, 'K', 0x25), Key(SDL_SCANCODE_L, 'L', 0x26),
    Key(SDL_SCANCODE_M, 'M', 0x32), Key(SDL_SCANCODE_N, 'N', 0x31), Key(SDL_SCANCODE_O, 'O', 0x18),
    Key(SDL_SCANCODE_P, 'P', 0x19), Key(SDL_SCANCODE_Q, 'Q', 0x10), Key(SDL_SCANCODE_R, 'R', 0x13),
    Key(SDL_SCANCODE_S, 'S', 0x1F), Key(SDL_SCANCODE_T, 'T', 0x14), Key(SDL_SCANCODE_U, 'U', 0x16),
    Key(SDL_SCANCODE_V, 'V', 0x2F), Key(SDL_SCANCODE_W, 'W', 0x11), Key(SDL_SCANCODE_X, 'X', 0x2D),
    Key(SDL_SCANCODE_Y, 'Y', 0x15), Key(SDL_SCANCODE_Z, 'Z', 0x2C),
    Key(SDL_SCANCODE_1, '1', 0x02), Key(SDL_SCANCODE_2, '2', 0x03), Key(SDL_SCANCODE_3, '3', 0x04),
    Key(SDL_SCANCODE_4, '4', 0x05), Key(SDL_SCANCODE_5, '5', 0x06), Key(SDL_SCANCODE_6, '6', 0x07),
    Key(SDL_SCANCODE_7, '7', 0x08), Key(SDL_SCANCODE_8, '8', 0x09), Key(SDL_SCANCODE_9, '9', 0x0A),
    Key(SDL_SCANCODE_0, '0', 0x0B),
    Key(SDL_SCANCODE_RETURN, VK_RETURN, 0x1C),
    Key(SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01),
    Key(SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E),
    Key(SDL_SCANCODE_TAB, VK_TAB, 0x0F),
    Key(SDL_SCANCODE_SPACE, VK_SPACE, 0x39),
    Key(SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C),
    Key(SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D),
    Key(SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A),
    Key(SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B),
    Key(SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B),
    Key(SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B),
    Key(SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27),
    Key(SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28),
    Key(SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29),
    Key(SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33),
    Key(SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34),
    Key(SDL_SCANCODE_SLASH, VK_OEM_2, 0x35),
    Key(SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A),
    Key(SDL_SCANCODE_F1, VK_F1, 0x3B), Key(SDL_SCANCODE_F2, VK_F2, 0x3C),
    Key(SDL_SCANCODE_F3, VK_F3, 0x3D), Key(SDL_SCANCODE_F4, VK_F4, 0x3E),
    Key(SDL_SCANCODE_F5, VK_F5, 0x3F), Key(SDL_SCANCODE_F6, VK_F6, 0x40),
    Key(SDL_SCANCODE_F7, VK_F7, 0x41), Key(SDL_SCANCODE_F8, VK_F8, 0x42),
    Key(SDL_SCANCODE_F9, VK_F9, 0x43), Key(SDL_SCANCODE_F10, VK_F10, 0x44),
    Key(SDL_SCANCODE_F11, VK_F11, 0x57), Key(SDL_SCANCODE_F12, VK_F12, 0x58),
    Key(SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true),
    Key(SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46),
    Key(SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45),
    Key(SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true),
    Key(SDL_SCANCODE_HOME, VK_HOME, 0x47, true),
    Key(SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true),
    Key(SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true),
    Key(SDL_SCANCODE_END, VK_END, 0x4F, true),
    Key(SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true),
    Key(SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true),
    Key(SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true),
    Key(SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true),
    Key(SDL_SCANCODE_UP, VK_UP, 0x48, true),
    Key(SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true),
    Key(SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true),
    Key(SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37),
    Key(SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A),
    Key(SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E),
    Key(SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true),
    Key(SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 0x4F), Key(SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, 0x50),
    Key(SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, 0x51), Key(SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, 0x4B),
    Key(SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, 0x4C), Key(SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, 0x4D),
    Key(SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0x47), Key(SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, 0x48),
    Key(SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, 0x49), Key(SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52),
    Key(SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53),
    Key(SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56),
    Key(SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true),
    // The keys of a Japanese keyboard.
    Key(SDL_SCANCODE_INTERNATIONAL1, VK_OEM_102, 0x73),      // ro
    Key(SDL_SCANCODE_INTERNATIONAL2, VK_DBE_HIRAGANA, 0x70), // katakana/hiragana
    Key(SDL_SCANCODE_INTERNATIONAL3, VK_OEM_5, 0x7D),        // yen
    Key(SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT, 0x79),      // henkan
    Key(SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT, 0x7B),   // muhenkan
    SidedKey(SDL_SCANCODE_LCTRL, VK_CONTROL, VK_LCONTROL, 0x1D),
    SidedKey(SDL_SCANCODE_LSHIFT, VK_SHIFT, VK_LSHIFT, 0x2A),
    SidedKey(SDL_SCANCODE_LALT, VK_MENU, VK_LMENU, 0x38),
    Key(SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true),
    SidedKey(SDL_SCANCODE_RCTRL, VK_CONTROL, VK_RCONTROL, 0x1D, true),
    SidedKey(SDL_SCANCODE_RSHIFT, VK_SHIFT, VK_RSHIFT, 0x36),
    SidedKey(SDL_SCANCODE_RALT, VK_MENU, VK_RMENU, 0x38, true),
    Key(SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true),
};

}  // namespace

// Each scancode stands in the table once, so the order of entries does not matter for this lookup.
const KeyMapping* FindKeyMapping(SDL_Scancode scancode) {
  for (const KeyMapping& key : kKeys) {
    if (key.scancode == scancode) return &key;
  }
  return nullptr;
}

// Both parts must match because keys share scan codes: 0x45 is Pause without the prefix and Num
// Lock with it. Code 0x2B without the prefix belongs to two entries; the backslash entry comes
// first and is returned, and both carry VK_OEM_5.
const KeyMapping* FindKeyMappingByScan(uint8_t scan_code, bool extended) {
  for (const KeyMapping& key : kKeys) {
    if (key.scan_code == scan_code && key.extended == extended) return &key;
  }
  return nullptr;
}

// A generic code finds the left key, since the left entries precede the right ones: VK_SHIFT gives
// the entry with scan code 0x2A, while VK_RSHIFT matches only the one with 0x36. In the same way
// VK_RETURN finds the main Enter key and not the one on the keypad. Reordering the table would
// change these answers.
const KeyMapping* FindKeyMappingByVirtualKey(UINT virtual_key) {
  for (const KeyMapping& key : kKeys) {
    if (key.virtual_key == virtual_key || key.specific_key == virtual_key) return &key;
  }
  return nullptr;
}

// For example, 0x1D gives VK_LCONTROL and 0xE01D gives VK_RCONTROL.
UINT ScanCodeToVirtualKey(UINT scan_with_prefix) {
  const bool extended = (scan_with_prefix & 0xFF00) == 0xE000;
  // A prefix other than E0 has to be turned away here, because the cast below keeps only the low
  // byte: 0xE11D would otherwise be taken for 0x1D, the left Ctrl key.
  if ((scan_with_prefix & 0xFF00) != 0 && !extended) return 0;
  const KeyMapping* key = FindKeyMappingByScan(static_cast<uint8_t>(scan_with_prefix), extended);
  // The side-specific code keeps left and right apart; a caller that wants VK_SHIFT has to map it
  // back.
  return key ? key->specific_key : 0;
}

// The result has no E0 prefix, so the way back may end at another key: VK_RCONTROL gives 0x1D,
// which ScanCodeToVirtualKey turns into VK_LCONTROL.
UINT VirtualKeyToScanCode(UINT virtual_key) {
  const KeyMapping* key = FindKeyMappingByVirtualKey(virtual_key);
  return key ? key->scan_code : 0;
}

// For a first press of A (scan code 0x1E) without Alt, only the repeat count and the scan code are
// set, giving 0x001E0001.
LPARAM MakeKeyLParam(const KeyMapping& key, bool release, bool repeat, bool alt_held) {
  uint32_t bits = 1u | (static_cast<uint32_t>(key.scan_code) << 16);
  if (key.extended) bits |= kKeyExtendedBit;
  if (alt_held) bits |= kKeyContextBit;
  // The previous state tells whether the key was down before this message, which holds for a
  // repeat as well as for a release; only a first press leaves the bit clear.
  if (release || repeat) bits |= kKeyPreviousStateBit;
  if (release) bits |= kKeyTransitionBit;
  // Going through int32_t makes a word with its top bit set negative, and a wider LPARAM then gets
  // the sign extended instead of zeros in its upper half.
  return static_cast<LPARAM>(static_cast<int32_t>(bits));
}

}  // namespace platform::win
