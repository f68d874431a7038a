/*
 * Fills the companion list with youkon totals and leads from a row to that companion's commands.
 * The plugin makes a row from a race, and the row looks its numbers up by that race whenever it is
 * asked, keeping no copy that could go stale after a withdrawal. append_youkon_entries builds the
 * preview both for these rows and for the distribute command of the submenu.
 */
#include "camp/menu/youkon_menu.h"

#include <array>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_valet.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/row_menus.h"
#include "camp/menu/youkon_sub_menu.h"
#include "camp/panel/dynamic_youkon_viewer.h"
#include "camp/panel/valet_panels.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/party/youkon.h"

namespace velkor::camp {
namespace {

constexpr int32_t kCaption = 54;
constexpr int32_t kSecondCaption = 144;
// Sent as the kind to show_youkon_panel: one past the single kinds 1 to 3, it asks for all of
// them.
constexpr int32_t kAllKinds = 4;

}  // namespace

void append_youkon_entries(held_handles_t& held, system_t* system, int32_t race, const int32_t* values) {
  if (system != nullptr && system->balloon_viewer() && system->io() != nullptr) {
    // values must point at four or more entries, because all four slots are copied without a
    // check.
    std::array<int32_t, 4> shown{};
    for (size_t k = 0; k < shown.size(); ++k) shown[k] = values[k];
    if (std::shared_ptr<void> sheet = describe_valet_youkon_total(*system->balloon_viewer(), *system->io(), system,
                                                                  race, shown, youkon_menu_t::data_t::kMode))
      held.push_back(std::move(sheet));
  }
  if (std::shared_ptr<CBalloon> bonuses = show_youkon_panel(race, kAllKinds, nullptr, 0))
    held.push_back(std::move(bonuses));
}

string_t youkon_menu_t::data_t::count_text() const {
  return valet_number_text(data::get_valet_youkon(race, data::kYoukonSum));
}

void youkon_menu_t::data_t::append_balloon(held_handles_t& held, balloon_viewer_t* viewer) const {
  base_valets_menu_t::data_t::append_balloon(held, viewer);
  append_youkon_entries(held, system, race, data::get_valet_youkons(race));
}

int32_t youkon_menu_t::data_t::decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item,
                                      const inputter::state_t& state, bool) const {
  const int32_t youkon_race = race;
  const bool opened = open_row_menu(menu, item, state, [&menu, youkon_race](const row_place_t& place) {
    return make_youkon_sub_menu(menu, youkon_race, place.point);
  });
  play_sound(opened ? "se001" : "se003");
  return opened ? 0 : -1;
}

youkon_menu_t::plugin_t::plugin_t(system_t* system) : base_valets_menu_t::plugin_t(system) {
  // Without a system, or with a money panel that is absent or of another type, the pointer is
  // null: the list still works and watch_ stays empty. Otherwise the plugin holds the pushed
  // target as long as it lives.
  auto* viewer = system != nullptr ? dynamic_cast<dynamic_youkon_viewer_t*>(system->money_viewer().get()) : nullptr;
  if (viewer != nullptr)
    watch_ = viewer->push_target(std::make_shared<int32_t>(dynamic_youkon_viewer_t::kPoolTarget), true);
}

string_t youkon_menu_t::plugin_t::title() { return get_bt_text(0, kCaption); }

string_t youkon_menu_t::plugin_t::title_right() { return get_bt_text(0, kSecondCaption); }

std::unique_ptr<itemlike_data_t> youkon_menu_t::plugin_t::make_row(itemlike_menu_t&, int32_t race) {
  return std::make_unique<data_t>(system, race);
}

}  // namespace velkor::camp
