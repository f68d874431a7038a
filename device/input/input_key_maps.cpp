/*
 * Fills two lookup tables from the platform keyboard table in one pass over the scan codes, then
 * answers queries from them in either direction; the build can be repeated, as it empties both
 * tables first.
 */
#include "device/input/input_key_maps.h"

#include "platform/input/key_table.h"

bool IsIgnoredInputKey(uint32_t virtual_key) {
  switch (virtual_key) {
    case 1: case 2: case 4: case 5: case 6: return true;
    default: return virtual_key >= 0xC3 && virtual_key <= 0xDA;
  }
}

void InputKeyMaps::build() {
  by_key_ = {};
  by_scan_ = {};
  for (uint32_t scan = 0; scan < 256; ++scan) {
    for (uint32_t prefix : {0u, 0xE0u}) {
      uint32_t key = platform::input::ScanCodeToVirtualKey(scan | prefix << 8);
      if (key == 0 || key >= 255 || IsIgnoredInputKey(key)) continue;
      const uint32_t flags = prefix ? kKeyPrefixE0 : 0;
      // The numeric-pad Enter shares key 13 with the main one. It is renamed after the ignore
      // test, which would drop 0xC3.
      if (key == 13 && prefix) key = kNumpadEnterKey;
      ScanEntry& entry = by_key_[key];
      if (!entry.present) entry = {static_cast<uint8_t>(scan), static_cast<uint8_t>(flags), true};
      by_scan_[prefix ? 1 : 0][scan] = key;
    }
  }
  built_ = true;
}

const InputKeyMaps::ScanEntry* InputKeyMaps::scan_of(uint32_t virtual_key) const {
  if (virtual_key >= by_key_.size() || !by_key_[virtual_key].present) return nullptr;
  return &by_key_[virtual_key];
}

bool InputKeyMaps::virtual_key_of(uint32_t flags, uint32_t scan, uint32_t* virtual_key) const {
  // An E1 prefix is not in the map, and a false return leaves *virtual_key untouched.
  if (scan >= 256 || (flags != 0 && flags != kKeyPrefixE0)) return false;
  const uint32_t key = by_scan_[flags ? 1 : 0][scan];
  if (key == 0) return false;
  *virtual_key = key;
  return true;
}
