// Key names for the key-configuration texts: the game's own names for the keys whose printed
// names say little, else the keyboard table's, with "Left"/"Right" dropped from the modifier
// keys so that both sides read alike.
#include <cstdio>
#include <string>
#include <string_view>

#include "device/input/input_application.h"
#include "platform/input/key_table.h"

namespace {

using platform::sync::LockGuard;

// The layout is that of a key message's lParam: the scan code in bits 16 to 23, and bit 24 set for
// an extended key.
constexpr uint32_t kScanExtendedBit = 1u << 24;

const char* FixedKeyName(uint32_t virtual_key) {
  static const char* const kNumpadDigits[10] = {
      "テンキーの0", "テンキーの1", "テンキーの2", "テンキーの3", "テンキーの4",
      "テンキーの5", "テンキーの6", "テンキーの7", "テンキーの8", "テンキーの9"};
  if (virtual_key >= 0x60 && virtual_key <= 0x69) return kNumpadDigits[virtual_key - 0x60];
  switch (virtual_key) {
    case 0x13: return "Pause";
    case 0x20: return "スペース";
    case 0x6E: return "テンキーの.";
    case 0x6B: return "テンキーの+";
    case 0x6D: return "テンキーの-";
    case 0x6A: return "テンキーの*";
    case 0x6F: return "テンキーの/";
    case 0xC3: return "テンキーのEnter";
    case 0x26: return "↑";
    case 0x25: return "←";
    case 0x27: return "→";
    case 0x28: return "↓";
    case 0xE2: return "＼";
    case 0xDC: return "￥";
    default: return nullptr;
  }
}

// The two Windows keys and the left and right Shift, Ctrl and Alt, whose printed names may carry a
// side.
bool IsSidedModifier(uint32_t virtual_key) {
  return virtual_key == 0x5B || virtual_key == 0x5C || (virtual_key >= 0xA0 && virtual_key <= 0xA5);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// "Left Shift" -> "Shift": the text after a leading "Left" or "Right" and its spaces, or the
// whole text when it does not start so.
std::string WithoutSide(const std::string& text) {
  std::string_view rest(text);
  while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  for (std::string_view side : {std::string_view("Left"), std::string_view("Right")}) {
    if (rest.substr(0, side.size()) != side) continue;
    std::string_view after = rest.substr(side.size());
    size_t spaces = 0;
    while (spaces < after.size() && IsSpace(after[spaces])) ++spaces;
    // The side is dropped only when spaces and more text follow it, so a key named just "Left"
    // keeps its name.
    if (spaces > 0 && spaces < after.size()) return std::string(after.substr(spaces));
  }
  return text;
}

}  // namespace

std::string DIApplication::GetKeyName(uint32_t virtual_key) {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  if (!self) return std::string();
  // Generic Shift, Ctrl and Alt (16, 17, 18) stand for their left-hand keys here: 17 gives 0xA0 +
  // 1 * 2 = 0xA2, the left Ctrl.
  if (virtual_key >= 16 && virtual_key <= 18) virtual_key = 0xA0 + (virtual_key - 16) * 2;
  if (!self->key_maps_.built()) self->key_maps_.build();
  uint32_t scan_information = 0;
  // A key that no scan code gives goes on with zero scan information and can still get its fixed
  // name.
  if (const InputKeyMaps::ScanEntry* entry = self->key_maps_.scan_of(virtual_key)) {
    scan_information = uint32_t{entry->scan} << 16;
    if (entry->flags & kKeyPrefixE0) scan_information |= kScanExtendedBit;
  }
  return self->key_name_by_scan(scan_information, virtual_key);
}

std::string DIApplication::GetKeyNameByScan(uint32_t scan_information, uint32_t virtual_key) {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  return self ? self->key_name_by_scan(scan_information, virtual_key) : std::string();
}

// Tries the fixed name, then the keyboard table's text, then a code made from the key or scan
// number. It takes no lock itself, as GetKeyName and GetKeyNameByScan already hold it.
std::string DIApplication::key_name_by_scan(uint32_t scan_information, uint32_t virtual_key) {
  const uint32_t scan = (scan_information >> 16) & 0xFF;
  const bool extended = (scan_information & kScanExtendedBit) != 0;
  // Without a key the scan code supplies one, in the same form InputKeyMaps::build asks for: an
  // extended 0x1D becomes 0xE01D.
  if (virtual_key == 0) virtual_key = platform::input::ScanCodeToVirtualKey(scan + (extended ? 0xE000 : 0));
  if (const char* fixed = FixedKeyName(virtual_key)) return fixed;
  std::string name = platform::input::KeyNameText(scan_information);
  if (!name.empty()) return IsSidedModifier(virtual_key) ? WithoutSide(name) : name;
  char text[16];
  if (virtual_key != 0) {
    // A nameless key 0x07 reads "Vk07".
    std::snprintf(text, sizeof text, "Vk%02X", virtual_key);
  } else if (scan != 0) {
    // With no key known either, an extended scan code 0x5A reads "Sc5A.E0".
    std::snprintf(text, sizeof text, "Sc%02X.%02X", scan, extended ? 0xE0u : 0u);
  } else {
    return std::string();
  }
  return text;
}
