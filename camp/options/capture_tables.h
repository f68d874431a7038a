#pragma once
// The key and pad-button tables the capture dialog compares frame by frame: the
// device layer's present and previous readings (bit 7 set while down). Tests
// install their own.
#include <array>
#include <cstdint>
#include <functional>

namespace velkor::camp {

struct capture_tables_t {
  std::array<uint8_t, 256> keys{};
  std::array<uint8_t, 256> previous_keys{};
  std::array<uint8_t, 32> buttons{};
  std::array<uint8_t, 32> previous_buttons{};
};

struct capture_links_t {
  std::function<capture_tables_t()> read;
  // Reloads the tables from what is held now, so the first frame compares
  // against fresh ones.
  std::function<void()> sync;
};

// Empty members restore the device layer's.
void set_capture_links(capture_links_t links);
const capture_links_t& capture_links();

}  // namespace velkor::camp
