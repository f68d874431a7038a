/*
 * Answers key lookups from a single constant table, searched row by row from the top. One lookup
 * starts from SDL's scancode; the other takes a PC scan code together with its E0 flag, and the
 * two conversions after it split a packed number into that pair before asking it. Nothing here
 * writes to the table, so lookups need no set-up or lock, and the entry pointers handed out stay
 * valid for the whole run.
 */
#include "platform/input/key_table.h"

#include <SDL_scancode.h>

#include <array>

namespace platform::input {
namespace {

// Virtual-key numbers as Windows gives them; letters and digits are their ASCII codes.
enum : uint8_t {
  kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11, kMenu = 0x12,
  kPause = 0x13, kCapital = 0x14, kEscape = 0x1B, kConvert = 0x1C, kNonConvert = 0x1D,
  kSpace = 0x20, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25,
  kUp = 0x26, kRight = 0x27, kDown = 0x28, kSnapshot = 0x2C, kInsert = 0x2D, kDelete = 0x2E,
  kLeftWin = 0x5B, kRightWin = 0x5C, kApps = 0x5D, kNumpad0 = 0x60, kMultiply = 0x6A,
  kAdd = 0x6B, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F, kF1 = 0x70, kNumLock = 0x90,
  // kShift, kControl and kMenu stand for either side of a pair; the left and right numbers here
  // name one side and are used only for specific_key.
  kScroll = 0x91, kLeftShift = 0xA0, kRightShift = 0xA1, kLeftControl = 0xA2,
  kRightControl = 0xA3, kLeftMenu = 0xA4, kRightMenu = 0xA5, kOem1 = 0xBA, kOemPlus = 0xBB,
  kOemComma = 0xBC, kOemMinus = 0xBD, kOemPeriod = 0xBE, kOem2 = 0xBF, kOem3 = 0xC0,
  kOem4 = 0xDB, kOem5 = 0xDC, kOem6 = 0xDD, kOem7 = 0xDE, kOem102 = 0xE2, kHiragana = 0xF2,
};

// For keys without a shared left/right number: vk fills both key fields, so a reader of
// specific_key needs no special case. The two Windows keys go through here as well, since their
// virtual keys already differ.
constexpr KeyEntry Key(SDL_Scancode scancode, uint8_t vk, uint8_t scan, const char* name,
                       bool extended = false) {
  return {scancode, vk, vk, scan, extended, name};
}
// vk is the number both sides share and specific tells them apart: left Shift is stored as 0x10
// with 0xA0, right Shift as 0x10 with 0xA1.
constexpr KeyEntry Sided(SDL_Scancode scancode, uint8_t vk, uint8_t specific, uint8_t scan,
                         const char* name, bool extended = false) {
  return {scancode, vk, specific, scan, extended, name};
}
// n counts from 1, hence the - 1: Fn(1) is 0x70 and Fn(12) is 0x70 + 11 = 0x7B. The range of n is
// not checked.
constexpr uint8_t Fn(int n) { return static_cast<uint8_t>(kF1 + n - 1); }
// n is the digit itself, 0 to 9: Pad(0) is 0x60 and Pad(9) is 0x69. Pad(10) would already give
// 0x6A, which is kMultiply.
constexpr uint8_t Pad(int n) { return static_cast<uint8_t>(kNumpad0 + n); }

// Marks the E0 rows. The flag is part of a key's identity: 0x1C alone is Enter and with kE0 Num
// Enter, while 0x45 is Pause without it and Num Lock with it.
constexpr bool kE0 = true;

// The first entry of a scan code is the one its name and virtual key are looked up by.
constexpr std::array kKeys = {
    Key(SDL_SCANCODE_A, 'A', 0x1E, "A"), Key(SDL_SCANCODE_B, 'B', 0x30, "B"),
    Key(SDL_SCANCODE_C, 'C', 0x2E, "C"), Key(SDL_SCANCODE_D, 'D', 0x20, "D"),
    Key(SDL_SCANCODE_E, 'E', 0x12, "E"), Key(SDL_SCANCODE_F, 'F', 0x21, "F"),
    Key(SDL_SCANCODE_G, 'G', 0x22, "G"), Key(SDL_SCANCODE_H, 'H', 0x23, "H"),
    Key(SDL_SCANCODE_I, 'I', 0x17, "I"), Key(SDL_SCANCODE_J, 'J', 0x24, "J"),
    Key(SDL_SCANCODE_K, 'K', 0x25, "K"), Key(SDL_SCANCODE_L, 'L', 0x26, "L"),
    Key(SDL_SCANCODE_M, 'M', 0x32, "M"), Key(SDL_SCANCODE_N, 'N', 0x31, "N"),
    Key(SDL_SCANCODE_O, 'O', 0x18, "O"), Key(SDL_SCANCODE_P, 'P', 0x19, "P"),
    Key(SDL_SCANCODE_Q, 'Q', 0x10, "Q"), Key(SDL_SCANCODE_R, 'R', 0x13, "R"),
    Key(SDL_SCANCODE_S, 'S', 0x1F, "S"), Key(SDL_SCANCODE_T, 'T', 0x14, "T"),
    Key(SDL_SCANCODE_U, 'U', 0x16, "U"), Key(SDL_SCANCODE_V, 'V', 0x2F, "V"),
    Key(SDL_SCANCODE_W, 'W', 0x11, "W"), Key(SDL_SCANCODE_X, 'X', 0x2D, "X"),
    Key(SDL_SCANCODE_Y, 'Y', 0x15, "Y"), Key(SDL_SCANCODE_Z, 'Z', 0x2C, "Z"),
    Key(SDL_SCANCODE_1, '1', 0x02, "1"), Key(SDL_SCANCODE_2, '2', 0x03, "2"),
    Key(SDL_SCANCODE_3, '3', 0x04, "3"), Key(SDL_SCANCODE_4, '4', 0x05, "4"),
    Key(SDL_SCANCODE_5, '5', 0x06, "5"), Key(SDL_SCANCODE_6, '6', 0x07, "6"),
    Key(SDL_SCANCODE_7, '7', 0x08, "7"), Key(SDL_SCANCODE_8, '8', 0x09, "8"),
    Key(SDL_SCANCODE_9, '9', 0x0A, "9"), Key(SDL_SCANCODE_0, '0', 0x0B, "0"),
    Key(SDL_SCANCODE_RETURN, kReturn, 0x1C, "Enter"),
    Key(SDL_SCANCODE_ESCAPE, kEscape, 0x01, "Esc"),
    Key(SDL_SCANCODE_BACKSPACE, kBack, 0x0E, "Backspace"),
    Key(SDL_SCANCODE_TAB, kTab, 0x0F, "Tab"),
    Key(SDL_SCANCODE_SPACE, kSpace, 0x39, "Space"),
    Key(SDL_SCANCODE_MINUS, kOemMinus, 0x0C, "-"),
    Key(SDL_SCANCODE_EQUALS, kOemPlus, 0x0D, "="),
    Key(SDL_SCANCODE_LEFTBRACKET, kOem4, 0x1A, "["),
    Key(SDL_SCANCODE_RIGHTBRACKET, kOem6, 0x1B, "]"),
    Key(SDL_SCANCODE_BACKSLASH, kOem5, 0x2B, "\\"),
    Key(SDL_SCANCODE_NONUSHASH, kOem5, 0x2B, "\\"),
    Key(SDL_SCANCODE_SEMICOLON, kOem1, 0x27, ";"),
    Key(SDL_SCANCODE_APOSTROPHE, kOem7, 0x28, "'"),
    Key(SDL_SCANCODE_GRAVE, kOem3, 0x29, "`"),
    Key(SDL_SCANCODE_COMMA, kOemComma, 0x33, ","),
    Key(SDL_SCANCODE_PERIOD, kOemPeriod, 0x34, "."),
    Key(SDL_SCANCODE_SLASH, kOem2, 0x35, "/"),
    Key(SDL_SCANCODE_CAPSLOCK, kCapital, 0x3A, "Caps Lock"),
    Key(SDL_SCANCODE_F1, Fn(1), 0x3B, "F1"), Key(SDL_SCANCODE_F2, Fn(2), 0x3C, "F2"),
    Key(SDL_SCANCODE_F3, Fn(3), 0x3D, "F3"), Key(SDL_SCANCODE_F4, Fn(4), 0x3E, "F4"),
    Key(SDL_SCANCODE_F5, Fn(5), 0x3F, "F5"), Key(SDL_SCANCODE_F6, Fn(6), 0x40, "F6"),
    Key(SDL_SCANCODE_F7, Fn(7), 0x41, "F7"), Key(SDL_SCANCODE_F8, Fn(8), 0x42, "F8"),
    Key(SDL_SCANCODE_F9, Fn(9), 0x43, "F9"), Key(SDL_SCANCODE_F10, Fn(10), 0x44, "F10"),
    Key(SDL_SCANCODE_F11, Fn(11), 0x57, "F11"), Key(SDL_SCANCODE_F12, Fn(12), 0x58, "F12"),
    Key(SDL_SCANCODE_PRINTSCREEN, kSnapshot, 0x37, "Print Screen", kE0),
    Key(SDL_SCANCODE_SCROLLLOCK, kScroll, 0x46, "Scroll Lock"),
    Key(SDL_SCANCODE_PAUSE, kPause, 0x45, "Pause"),
    Key(SDL_SCANCODE_INSERT, kInsert, 0x52, "Insert", kE0),
    Key(SDL_SCANCODE_HOME, kHome, 0x47, "Home", kE0),
    Key(SDL_SCANCODE_PAGEUP, kPrior, 0x49, "Page Up", kE0),
    Key(SDL_SCANCODE_DELETE, kDelete, 0x53, "Delete", kE0),
    Key(SDL_SCANCODE_END, kEnd, 0x4F, "End", kE0),
    Key(SDL_SCANCODE_PAGEDOWN, kNext, 0x51, "Page Down", kE0),
    Key(SDL_SCANCODE_RIGHT, kRight, 0x4D, "Right", kE0),
    Key(SDL_SCANCODE_LEFT, kLeft, 0x4B, "Left", kE0),
    Key(SDL_SCANCODE_DOWN, kDown, 0x50, "Down", kE0),
    Key(SDL_SCANCODE_UP, kUp, 0x48, "Up", kE0),
    Key(SDL_SCANCODE_NUMLOCKCLEAR, kNumLock, 0x45, "Num Lock", kE0),
    Key(SDL_SCANCODE_KP_DIVIDE, kDivide, 0x35, "Num /", kE0),
    Key(SDL_SCANCODE_KP_MULTIPLY, kMultiply, 0x37, "Num *"),
    Key(SDL_SCANCODE_KP_MINUS, kSubtract, 0x4A, "Num -"),
    Key(SDL_SCANCODE_KP_PLUS, kAdd, 0x4E, "Num +"),
    Key(SDL_SCANCODE_KP_ENTER, kReturn, 0x1C, "Num Enter", kE0),
    Key(SDL_SCANCODE_KP_1, Pad(1), 0x4F, "Num 1"), Key(SDL_SCANCODE_KP_2, Pad(2), 0x50, "Num 2"),
    Key(SDL_SCANCODE_KP_3, Pad(3), 0x51, "Num 3"), Key(SDL_SCANCODE_KP_4, Pad(4), 0x4B, "Num 4"),
    Key(SDL_SCANCODE_KP_5, Pad(5), 0x4C, "Num 5"), Key(SDL_SCANCODE_KP_6, Pad(6), 0x4D, "Num 6"),
    Key(SDL_SCANCODE_KP_7, Pad(7), 0x47, "Num 7"), Key(SDL_SCANCODE_KP_8, Pad(8), 0x48, "Num 8"),
    Key(SDL_SCANCODE_KP_9, Pad(9), 0x49, "Num 9"), Key(SDL_SCANCODE_KP_0, Pad(0), 0x52, "Num 0"),
    Key(SDL_SCANCODE_KP_PERIOD, kDecimal, 0x53, "Num Del"),
    Key(SDL_SCANCODE_NONUSBACKSLASH, kOem102, 0x56, "\\"),
    Key(SDL_SCANCODE_APPLICATION, kApps, 0x5D, "Application", kE0),
    // The keys of a Japanese keyboard.
    Key(SDL_SCANCODE_INTERNATIONAL1, kOem102, 0x73, "Ro"),
    Key(SDL_SCANCODE_INTERNATIONAL2, kHiragana, 0x70, "Hiragana"),
    Key(SDL_SCANCODE_INTERNATIONAL3, kOem5, 0x7D, "Yen"),
    Key(SDL_SCANCODE_INTERNATIONAL4, kConvert, 0x79, "Convert"),
    Key(SDL_SCANCODE_INTERNATIONAL5, kNonConvert, 0x7B, "Nonconvert"),
    Sided(SDL_SCANCODE_LCTRL, kControl, kLeftControl, 0x1D, "Ctrl"),
    Sided(SDL_SCANCODE_LSHIFT, kShift, kLeftShift, 0x2A, "Shift"),
    Sided(SDL_SCANCODE_LALT, kMenu, kLeftMenu, 0x38, "Alt"),
    Key(SDL_SCANCODE_LGUI, kLeftWin, 0x5B, "Left Windows", kE0),
    Sided(SDL_SCANCODE_RCTRL, kControl, kRightControl, 0x1D, "Right Ctrl", kE0),
    Sided(SDL_SCANCODE_RSHIFT, kShift, kRightShift, 0x36, "Right Shift"),
    Sided(SDL_SCANCODE_RALT, kMenu, kRightMenu, 0x38, "Right Alt", kE0),
    Key(SDL_SCANCODE_RGUI, kRightWin, 0x5C, "Right Windows", kE0),
};

}  // namespace

// Null is an ordinary answer here, for instance for F13, so callers must test the result before
// using it. It points into kKeys and is not the caller's to free.
const KeyEntry* FindKeyBySdlScancode(int sdl_scancode) {
  for (const KeyEntry& key : kKeys) {
    if (key.sdl_scancode == sdl_scancode) return &key;
  }
  return nullptr;
}

const KeyEntry* FindKeyByScanCode(uint8_t scan_code, bool extended) {
  for (const KeyEntry& key : kKeys) {
    // Comparing the code alone would mix up pairs such as 0x48, which is Num 8 without the prefix
    // and Up with it. Only 0x2B without the prefix has two rows; the first one wins, and both
    // carry the same virtual key and name.
    if (key.scan_code == scan_code && key.extended == extended) return &key;
  }
  return nullptr;
}

// Takes 0x1D to 0xA2 (left Ctrl) and 0xE01D to 0xA3 (right Ctrl). A DirectInput code with 0x80
// added finds nothing, as no row has a scan code above 0x7D.
uint32_t ScanCodeToVirtualKey(uint32_t scan_with_prefix) {
  const uint32_t prefix = scan_with_prefix & ~0xFFu;
  // Other upper bits, such as the 0xE100 in 0xE11D, are refused here; without this test the
  // nonzero prefix would pass for E0 in the lookup below.
  if (prefix != 0 && prefix != 0xE000) return 0;
  const KeyEntry* key = FindKeyByScanCode(static_cast<uint8_t>(scan_with_prefix), prefix != 0);
  return key ? key->specific_key : 0;
}

// 0x01480000 holds scan code 0x48 with bit 24 set and gives "Up"; 0x00480000 gives "Num 8". Bits
// outside 16 to 24 are ignored, so a repeat count in the low word changes nothing.
std::string KeyNameText(uint32_t scan_information) {
  const auto scan = static_cast<uint8_t>(scan_information >> 16);
  const bool extended = (scan_information & (1u << 24)) != 0;
  const KeyEntry* key = FindKeyByScanCode(scan, extended);
  return key ? std::string(key->name) : std::string();
}

}  // namespace platform::input
