#include "platform/input/key_table.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/win/key_map.h"

namespace input = platform::input;

namespace {

// Raw packets and key messages must name a key alike, or a key pressed in one mode and
// released in the other would stick.
TEST(InputKeyTable, AgreesWithTheWindowKeyMessagesOnEveryKey) {
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const input::KeyEntry* ours = input::FindKeyBySdlScancode(code);
    const platform::win::KeyMapping* theirs =
        platform::win::FindKeyMapping(static_cast<SDL_Scancode>(code));
    ASSERT_EQ(ours != nullptr, theirs != nullptr) << "scancode " << code;
    if (!ours) continue;
    EXPECT_EQ(ours->virtual_key, theirs->virtual_key) << "scancode " << code;
    EXPECT_EQ(ours->specific_key, theirs->specific_key) << "scancode " << code;
    EXPECT_EQ(ours->scan_code, theirs->scan_code) << "scancode " << code;
    EXPECT_EQ(ours->extended, theirs->extended) << "scancode " << code;
  }
}

TEST(InputKeyTable, EveryKeyHasAPrintableAsciiName) {
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const input::KeyEntry* key = input::FindKeyBySdlScancode(code);
    if (!key) continue;
    const std::string name = key->name;
    ASSERT_FALSE(name.empty()) << "scancode " << code;
    for (char c : name) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << name;
  }
}

TEST(InputKeyTable, ScanCodesGiveTheSideSpecificKey) {
  struct Case {
    uint32_t scan_with_prefix;
    uint32_t virtual_key;
  } cases[] = {
      {0x2A, 0xA0},    // left Shift
      {0x36, 0xA1},    // right Shift
      {0x1D, 0xA2},    // left Ctrl
      {0xE01D, 0xA3},  // right Ctrl
      {0x38, 0xA4},    // left Alt
      {0xE038, 0xA5},  // right Alt
      {0x1C, 0x0D},    // Enter
      {0xE01C, 0x0D},  // numeric-pad Enter: the same key for messages
      {0xE048, 0x26},  // up arrow
      {0x48, 0x68},    // numeric-pad 8
      {0x1E, 'A'},
      {0xE11D, 0},     // an E1 prefix names no key
      {0x7F, 0},       // no such key
      {0xE01E, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(input::ScanCodeToVirtualKey(c.scan_with_prefix), c.virtual_key)
        << std::hex << c.scan_with_prefix;
  }
}

TEST(InputKeyTable, NamesComeFromScanInformation) {
  constexpr uint32_t kE0 = 1u << 24;
  struct Case {
    uint32_t scan_information;
    const char* name;
  } cases[] = {
      {0x2Au << 16, "Shift"},
      {0x36u << 16, "Right Shift"},
      {(0x1Du << 16) | kE0, "Right Ctrl"},
      {(0x5Bu << 16) | kE0, "Left Windows"},
      {0x1Eu << 16, "A"},
      {(0x1Cu << 16) | kE0, "Num Enter"},
      {0x1Cu << 16, "Enter"},
      {(0x1Cu << 16) | 0x1234, "Enter"},  // other bits are not part of the key
      {0x7Fu << 16, ""},
      {(0x1Eu << 16) | kE0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(input::KeyNameText(c.scan_information), c.name) << std::hex << c.scan_information;
  }
}

}  // namespace
