#pragma once
// The two key maps of the input singleton, built from the keyboard table: virtual key ->
// {scan code, prefix flags} (the first scan code that gives the key), and {prefix flags, scan
// code} -> virtual key, through which a generic Enter, Shift, Ctrl or Alt becomes the specific
// key (0xC3 for the numeric-pad Enter).
#include <array>
#include <cstdint>

inline constexpr uint32_t kKeyPrefixE0 = 2;
inline constexpr uint32_t kKeyPrefixE1 = 4;
inline constexpr uint32_t kNumpadEnterKey = 0xC3;

// Keys the key handler never records: the mouse buttons and 0xC3..0xDA.
bool IsIgnoredInputKey(uint32_t virtual_key);

class InputKeyMaps {
 public:
  struct ScanEntry {
    uint8_t scan = 0;
    uint8_t flags = 0;  // kKeyPrefixE0 or 0
    bool present = false;
  };

  void build();
  bool built() const { return built_; }
  // Null when no scan code gives the key.
  const ScanEntry* scan_of(uint32_t virtual_key) const;
  // False when the combination is not in the map.
  bool virtual_key_of(uint32_t flags, uint32_t scan, uint32_t* virtual_key) const;

 private:
  std::array<ScanEntry, 256> by_key_{};
  std::array<std::array<uint32_t, 256>, 2> by_scan_{};  // [E0][scan]; 0 = none
  bool built_ = false;
};
