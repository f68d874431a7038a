/*
 * Checks the mapping from SDL scancodes to Windows virtual keys and PC scan codes, and the
 * conversions that must agree with it. FindKeyMapping looks up the entry of a key,
 * ScanCodeToVirtualKey and VirtualKeyToScanCode go between its two sides, and MakeKeyLParam packs
 * the entry and the state of the key into the bits of a key message. One test walks through all
 * SDL scancodes, so a newly mapped key is checked for clashes without a new case.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include <SDL_keyboard.h>

#include "platform/win/key_map.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"

namespace win = platform::win;

TEST(WinKeyMap, KeysCarryTheirVirtualKeyScanCodeAndPrefix) {
  struct Case {
    SDL_Scancode scancode;
    win::UINT virtual_key;
    win::UINT specific_key;
    uint8_t scan;
    bool extended;
  };
  // The rows include keys that are easily confused. Return and keypad Enter differ only in the
  // extended flag, as do the scan codes of Pause and Num Lock. Shift, Control and Alt share one
  // virtual key for both sides, and only specific_key tells left from right.
  const Case cases[] = {
      {SDL_SCANCODE_A, 'A', 'A', 0x1E, false},
      {SDL_SCANCODE_0, '0', '0', 0x0B, false},
      {SDL_SCANCODE_F1, win::VK_F1, win::VK_F1, 0x3B, false},
      {SDL_SCANCODE_F10, win::VK_F10, win::VK_F10, 0x44, false},
      {SDL_SCANCODE_F12, win::VK_F12, win::VK_F12, 0x58, false},
      {SDL_SCANCODE_RETURN, win::VK_RETURN, win::VK_RETURN, 0x1C, false},
      {SDL_SCANCODE_KP_ENTER, win::VK_RETURN, win::VK_RETURN, 0x1C, true},
      {SDL_SCANCODE_PAUSE, win::VK_PAUSE, win::VK_PAUSE, 0x45, false},
      {SDL_SCANCODE_NUMLOCKCLEAR, win::VK_NUMLOCK, win::VK_NUMLOCK, 0x45, true},
      {SDL_SCANCODE_PRINTSCREEN, win::VK_SNAPSHOT, win::VK_SNAPSHOT, 0x37, true},
      {SDL_SCANCODE_KP_MULTIPLY, win::VK_MULTIPLY, win::VK_MULTIPLY, 0x37, false},
      {SDL_SCANCODE_SPACE, win::VK_SPACE, win::VK_SPACE, 0x39, false},
      {SDL_SCANCODE_UP, win::VK_UP, win::VK_UP, 0x48, true},
      {SDL_SCANCODE_KP_8, win::VK_NUMPAD0 + 8, win::VK_NUMPAD0 + 8, 0x48, false},
      {SDL_SCANCODE_LSHIFT, win::VK_SHIFT, win::VK_LSHIFT, 0x2A, false},
      {SDL_SCANCODE_RSHIFT, win::VK_SHIFT, win::VK_RSHIFT, 0x36, false},
      {SDL_SCANCODE_LCTRL, win::VK_CONTROL, win::VK_LCONTROL, 0x1D, false},
      {SDL_SCANCODE_RCTRL, win::VK_CONTROL, win::VK_RCONTROL, 0x1D, true},
      {SDL_SCANCODE_LALT, win::VK_MENU, win::VK_LMENU, 0x38, false},
      {SDL_SCANCODE_RALT, win::VK_MENU, win::VK_RMENU, 0x38, true},
      {SDL_SCANCODE_INTERNATIONAL3, win::VK_OEM_5, win::VK_OEM_5, 0x7D, false},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(expected.scancode));
    const win::KeyMapping* key = win::FindKeyMapping(expected.scancode);
    // The entry is dereferenced below, so a missing one must stop the test.
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->virtual_key, expected.virtual_key);
    EXPECT_EQ(key->specific_key, expected.specific_key);
    EXPECT_EQ(key->scan_code, expected.scan);
    EXPECT_EQ(key->extended, expected.extended);
  }
  // A key without a counterpart gives null, so callers have to check the result.
  EXPECT_EQ(win::FindKeyMapping(SDL_SCANCODE_AUDIOPLAY), nullptr);
}

// Each scan code with its prefix names one key, so a key message's scan code gives back the
// key it came from.
TEST(WinKeyMap, NoTwoKeysShareAScanCodeWithDifferentVirtualKeys) {
  std::map<std::pair<uint8_t, bool>, uint8_t> seen;
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const win::KeyMapping* key = win::FindKeyMapping(static_cast<SDL_Scancode>(code));
    if (!key) continue;
    // When the pair is already present, emplace changes nothing and returns the first entry. Two
    // SDL keys may therefore share a scan code, but only if they also share the specific key.
    auto [it, inserted] = seen.emplace(std::make_pair(key->scan_code, key->extended), key->specific_key);
    if (!inserted) {
      EXPECT_EQ(it->second, key->specific_key) << SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
    }
    // The prefix goes into the high byte: right Control, scan code 0x1D and extended, becomes
    // 0xE01D.
    const win::UINT with_prefix = key->scan_code | (key->extended ? 0xE000u : 0u);
    EXPECT_EQ(win::ScanCodeToVirtualKey(with_prefix), key->specific_key);
  }
}

TEST(WinKeyMap, MapVirtualKeyConversions) {
  EXPECT_EQ(win::ScanCodeToVirtualKey(0x1D), win::VK_LCONTROL);
  EXPECT_EQ(win::ScanCodeToVirtualKey(0xE01D), win::VK_RCONTROL);
  EXPECT_EQ(win::ScanCodeToVirtualKey(0xE11D), 0u);  // no such prefix
  EXPECT_EQ(win::ScanCodeToVirtualKey(0x00), 0u);
  EXPECT_EQ(win::VirtualKeyToScanCode(win::VK_F5), 0x3Fu);
  // The generic Shift names no side and gives the scan code of the left key.
  EXPECT_EQ(win::VirtualKeyToScanCode(win::VK_SHIFT), 0x2Au);
  EXPECT_EQ(win::VirtualKeyToScanCode(win::VK_RSHIFT), 0x36u);
  // Zero means that there is no match, in both directions.
  EXPECT_EQ(win::VirtualKeyToScanCode(0xFF), 0u);
}

TEST(WinKeyMap, KeyMessageLParamBits) {
  const win::KeyMapping* up = win::FindKeyMapping(SDL_SCANCODE_UP);
  const win::KeyMapping* space = win::FindKeyMapping(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(up && space);
  struct Case {
    const win::KeyMapping* key;
    bool release;
    bool repeat;
    bool alt;
    uint32_t bits;
  };
  // The low word is the repeat count, 1 throughout, and the scan code sits in bits 16 to 23. Bit
  // 24 marks an extended key, bit 29 Alt, bit 30 a key that was already down and bit 31 a release.
  // In the last row bits 31, 30 and 29 give 0xE0000000, the extended flag adds 0x01000000, scan
  // code 0x48 adds 0x00480000 and the count 1, together 0xE1480001.
  const Case cases[] = {
      {space, false, false, false, 0x00390001},  // first press
      {space, false, true, false, 0x40390001},   // auto-repeat: was down before
      {space, true, false, false, 0xC0390001},   // release: was down, going up
      {space, false, false, true, 0x20390001},   // with Alt held
      {up, false, false, false, 0x01480001},     // extended key
      {up, true, false, true, 0xE1480001},
  };
  for (const Case& c : cases) {
    // The cast keeps the low 32 bits, so a negative result compares equal to its bit pattern.
    EXPECT_EQ(static_cast<uint32_t>(win::MakeKeyLParam(*c.key, c.release, c.repeat, c.alt)), c.bits);
  }
  // Bit 31 makes the 32-bit pattern negative, as a Windows LPARAM is.
  EXPECT_LT(win::MakeKeyLParam(*space, true, false, false), 0);
}
