#include "interface/hud/msgbox_menu.h"

#include <limits>

#include "menu2/widgets.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"
#include "scene/node/suicider.h"
#include "widget/list_menu.h"

namespace velkor::Interface {
namespace {

constexpr int kMsgboxFontSize = 25;
constexpr std::uint32_t kMsgboxMenuColour = 0xff000000u;
constexpr const char* kMsgboxIconSheet = "battle\\bt_icons16";

}  // namespace

std::shared_ptr<widget::menu::menu_t> make_msgbox_menu() {
  widget::menu::default_outline_colour_setting = kMsgboxMenuColour;
  constexpr float kCentred = std::numeric_limits<float>::quiet_NaN();
  auto menu = std::make_shared<widget::menu::menu_t>(msgbox_menu_id, kMsgboxFontSize, false,
                                                     D3DXVECTOR2(kCentred, kCentred), kCentred, -1, 0, 0);
  menu->set_icon_sheet(kMsgboxIconSheet);
  return menu;
}

void show_msgbox_menu(core::core_t& core, widget::menu::menu_t& menu) {
  menu.set_order(msgbox_draw_key, 1.0f);
  // A box of its own group: the menu it opened over shares no input with it, so a pointer moving
  // over that menu cannot raise it over the box while the box waits for its answer.
  menu2::CWidgets::GetInstance().NewGroup(menu.grid.get());
  const std::shared_ptr<widget::menu::menu_t> shared = menu.shared_from_this();
  core.draws->insert(std::static_pointer_cast<draw::node_t>(shared));
  core.inputs->insert(std::static_pointer_cast<inputter::node_t>(shared));
}

void close_msgbox(core::core_t& core, const inputter::state_t& state, suicider::node_t& box) {
  // The container serves a state it owns; closing consumes the press for later nodes.
  const_cast<inputter::state_t&>(state).fresh = false;
  core.swallow_input();
  box.suicide();
}

void play_msgbox_close(bool confirmed) {
  const auto& play = scene_links::shell().play_effect;
  if (play) play(confirmed ? "se001" : "se002");
}

}  // namespace velkor::Interface
