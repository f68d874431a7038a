#pragma once
// The panel beside the registration menu: the ten slots with their contents, the target slot
// shown as the row under the cursor would leave it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camp/menu/shortcut_slots.h"

class CBalloon;

namespace velkor::camp {

struct shortcut_line_t {
  int32_t row;
  std::string text;
  uint32_t colour;
  bool operator==(const shortcut_line_t&) const = default;
};

inline constexpr uint32_t kShortcutPreviewColour = 0xffeb9358u;

// The title, then one line per slot in slot order; `request` is 76 (register), 77 (remove) or
// anything else (the slot as it is).
std::vector<shortcut_line_t> shortcut_panel_lines(const data::shortcut_slots_t& slots, int32_t slot,
                                                  shortcut_key_t key, int32_t request);
// The panel at (621, 360); null when it cannot be made.
std::shared_ptr<CBalloon> show_shortcut_panel(int32_t slot, shortcut_key_t key, int32_t request);

}  // namespace velkor::camp
