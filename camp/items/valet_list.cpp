/*
 * Lists the current companions with their levels for commands that only look at them.
 * make_valet_list picks the plugin by command id, and fill adds a row per companion in the order
 * data::valets() gives them. The rows keep just the race, so level, name and panels are looked up
 * when the menu asks for them.
 */
#include "camp/items/valet_list.h"

#include <cinttypes>
#include <cstdio>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_valet.h"
#include "camp/facility/command_ids.h"
#include "camp/menu/youkon_menu.h"
#include "camp/panel/valet_panels.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_records.h"

namespace velkor::camp {
namespace {

class valet_row_t : public itemlike_data_t {
 public:
  valet_row_t(system_t* system, int32_t race) : itemlike_data_t(system), race_(race) {}

  std::pair<int32_t, int32_t> key() const override { return {race_, 0}; }
  string_t label() const override { return get_bt_text(1, race_); }
  string_t count_text() const override {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%" PRId32, data::get_valet_level(race_));
    return string_t(buffer);
  }
  bool is_enabled() const override { return true; }
  void describe(held_handles_t& held, int32_t) const override {
    if (system == nullptr) return;
    // Only the balloon needs a viewer and game data; the skill and youkon panels are still shown
    // without them.
    if (system->balloon_viewer() && system->io() != nullptr) {
      held.push_back(describe_valet_plain(*system->balloon_viewer(), *system->io(), system, race_, 0));
    }
    held.push_back(show_valet_skill_panel(race_, 0));
    held.push_back(show_youkon_panel(race_, 0, nullptr, 0));
  }
  void describe_for_cursor(held_handles_t& held) const override { describe(held, 0); }
  int32_t decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t&, bool) const override {
    // Choosing a companion has no effect beyond the sound; -1 is the same answer the read-only
    // item rows give.
    play_sound("se003");
    return -1;
  }
  std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<valet_row_t>(*this); }

 private:
  int32_t race_;
};

}  // namespace

string_t valet_list_plugin_t::title() { return get_bt_text(0, title_id_); }

void valet_list_plugin_t::fill(widget::menu::menu_t& list, itemlike_menu_t&) {
  for (const auto& [race, record] : data::valets()) add_item_row(list, std::make_unique<valet_row_t>(system, race));
}

std::unique_ptr<itemlike_plugin_t> make_valet_list(system_t& system, int32_t command_id) {
  switch (command_id) {
    // This command has a menu plugin of its own, while the three below share the plain list and
    // differ only in the id passed on. Other ids give null, which callers have to expect.
    case kYoukonCommand:
      return std::make_unique<youkon_menu_t::plugin_t>(&system);
    case kBuildUpCommand:
    case kYourikiCommand:
    case kRecordsCommand:
      return std::make_unique<valet_list_plugin_t>(&system, command_id);
    default:
      return nullptr;
  }
}

}  // namespace velkor::camp
