#include "camp/menu/row_menus.h"

#include <cmath>

#include "camp/items/itemlike_data.h"
#include "camp/items/itemlike_menu.h"
#include "platform/win/key_state.h"
#include "platform/win/virtual_keys.h"

namespace velkor::camp {

row_place_t place_of_row(itemlike_menu_t& list, const menu2::CMenu2Item* chosen) {
  row_place_t place;
  if (!list.menu()) return place;
  int32_t on_page = 0;
  int32_t menu_row = 0;
  bool found = false;
  list.menu()->for_each_row([&](const any::CAny& payload, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
    if (&main == chosen) {
      found = true;
      return false;
    }
    if (boxed<row_payload_t>(payload) != nullptr) ++on_page;
    ++menu_row;
    return true;
  });
  if (!found) on_page = menu_row = 0;
  place.on_page = on_page;
  place.point = list.row_position(0.0f, menu_row - list.menu()->grid->first_visible.index);
  return place;
}

bool open_row_menu(itemlike_menu_t& list, const menu2::CMenu2Item* chosen, const inputter::state_t& state,
                   const std::function<std::shared_ptr<menu_node_t>(const row_place_t&)>& make) {
  if (!list.menu()) return false;
  const row_place_t place = place_of_row(list, chosen);
  if (!list.open_child(state, [&make, &place] { return make(place); })) return false;
  list.menu()->for_each_row([chosen](const any::CAny&, menu2::CMenu2Item& main, menu2::CMenu2Item* side) {
    if (&main != chosen) return true;
    main.SetHighlightColor();
    if (side != nullptr) side->SetHighlightColor();
    return false;
  });
  return true;
}

menu_point_t centred_list_position(int width) {
  // Rounded half to even, as the current rounding mode does.
  return {static_cast<int32_t>(std::nearbyint((1280.0f - static_cast<float>(width)) * 0.5f - 50.0f)), 133};
}

int quantity_menu_input(int input_id) {
  constexpr int kInputLeft = 3;
  constexpr int kInputRight = 4;
  if (input_id == kInputLeft) return 10;
  if (input_id == kInputRight) return 9;
  return 0;
}

bool ctrl_held() {
  return platform::win::GetKeyState(platform::win::VK_LCONTROL) < 0 ||
         platform::win::GetKeyState(platform::win::VK_RCONTROL) < 0;
}

}  // namespace velkor::camp
