#pragma once
// What the battle's message boxes share: the list menu they stand on, the step that closes them
// and the sound they close with.
#include <cstdint>
#include <memory>

#include "scene/node/frame_state.h"

namespace velkor::core {
class core_t;
}

namespace velkor::suicider {
class node_t;
}

namespace velkor::widget::menu {
class menu_t;
}

namespace velkor::Interface {

class has_menu_t {
 public:
  std::shared_ptr<widget::menu::menu_t> menu;

 protected:
  ~has_menu_t() = default;
};

inline constexpr std::int32_t msgbox_menu_id = static_cast<std::int32_t>(0x80000003u);
inline constexpr std::int32_t msgbox_draw_key = 0x7fffff83;
inline constexpr std::uint32_t msgbox_row_colour = 0xffffffffu;

// A centred, automatically sized menu of 25-pixel text with the 16-pixel battle icons.
std::shared_ptr<widget::menu::menu_t> make_msgbox_menu();
// Lays the menu out and enters it into the core's draw and input containers.
void show_msgbox_menu(core::core_t& core, widget::menu::menu_t& menu);
// Consumes the input, holds the core's input off and removes the box.
void close_msgbox(core::core_t& core, const inputter::state_t& state, suicider::node_t& box);
// "se001" when the box was confirmed, else "se002".
void play_msgbox_close(bool confirmed);

}  // namespace velkor::Interface
