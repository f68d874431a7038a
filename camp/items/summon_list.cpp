/*
 * Lists the companions that the summoning skill can be used on and runs the skill when one is
 * chosen. make_summon_list looks the skill up, fill tests once whether it can be used now, and the
 * rows receive the skill or null as a result. A null skill still leaves the list open, but its
 * rows are disabled and refuse. Colour, level and permission are asked again from the live game
 * data whenever a row is queried.
 */
#include "camp/items/summon_list.h"

#include "battle_records/bt_text.h"
#include "camp/describe/describe_valet.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/items/item_text.h"
#include "data/party/valet_records.h"
#include "vlib/records/info_lookups.h"
#include "widget/list_menu_shared_state.h"

namespace velkor::camp {
namespace {

constexpr int32_t kSummonCommand = 91;
constexpr int32_t kSummonSkill = 0x1000002c;
constexpr uint32_t kPresentColour = 0xffffff00u;

// The record with exactly this id; null when the table has none.
const info::skillinf_t* exact_skill(int32_t id) {
  // The id is compared again because the lookup's result is accepted only as an exact match;
  // another record would make the list use the wrong skill.
  const info::skillinf_t* found = info::find_skillinf(id);
  return found != nullptr && found->id == id ? found : nullptr;
}

}  // namespace

summon2_menu_t::plugin_t::plugin_t(system_t* system, int32_t skill_id, const info::skillinf_t* skill)
    : itemlike_plugin_t(system), skill_id(skill_id), skill(skill) {
  // The handle is held as a member, so it is released only when the plugin goes away, not at the
  // end of the constructor.
  if (system != nullptr && system->io() != nullptr) held_state = system->io()->squeeze_youkai();
}

float summon2_menu_t::plugin_t::offset_x(float left, float, float) { return left + 68.0f; }

void summon2_menu_t::plugin_t::after_open(itemlike_menu_t&, widget::menu::menu_t&) {
  widget::menu::reset_shared_state();
}

string_t summon2_menu_t::plugin_t::title() { return get_bt_text(1, skill_id); }

string_t summon2_menu_t::plugin_t::title_right() { return get_bt_text(0, 125); }

void summon2_menu_t::plugin_t::fill(widget::menu::menu_t& list, itemlike_menu_t&) {
  data::io_t* io = system != nullptr ? system->io() : nullptr;
  if (in_battle()) data::valets_section().modify();
  const info::skillinf_t* usable = io != nullptr && skill != nullptr && io->can_use_skill(skill) ? skill : nullptr;
  // A transient companion cannot be called back, so it has no row.
  for (const auto& [race, record] : data::valets())
    if (!record.grows) add_item_row(list, std::make_unique<data_t>(system, race, usable));
}

std::pair<int32_t, int32_t> summon2_menu_t::data_t::key() const {
  // Without a usable skill the rows share the key {0, 0}, so the key then does not tell companions
  // apart.
  return usable != nullptr ? std::pair<int32_t, int32_t>{usable->id, race} : std::pair<int32_t, int32_t>{0, 0};
}

string_t summon2_menu_t::data_t::label() const { return get_bt_text(1, race); }

string_t summon2_menu_t::data_t::count_text() const {
  // The companion may have left since the row was made, so a missing one shows level 1 instead of
  // being looked up.
  const int32_t level = data::has_valet(race) ? data::get_valet_level(race) : 1;
  return data::format_data_text(get_bt_text(0, 126), 'd', nullptr, level);
}

bool summon2_menu_t::data_t::is_enabled() const {
  data::io_t* io = system != nullptr ? system->io() : nullptr;
  return usable != nullptr && io != nullptr && io->can_call_valet(race);
}

uint32_t summon2_menu_t::data_t::text_colour(bool enabled) const {
  data::io_t* io = system != nullptr ? system->io() : nullptr;
  // Tested before enabled, so a companion already out is yellow even when its row is disabled.
  if (io != nullptr && io->is_valet_present(race)) return kPresentColour;
  return enabled ? 0xffffffffu : 0xff808080u;
}

void summon2_menu_t::data_t::describe_for_cursor(held_handles_t& held) const {
  if (system == nullptr || !system->balloon_viewer() || system->io() == nullptr) return;
  held.push_back(describe_valet_plain(*system->balloon_viewer(), *system->io(), system, race, 0));
}

int32_t summon2_menu_t::data_t::decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t& state,
                                       bool) const {
  data::io_t* io = system != nullptr ? system->io() : nullptr;
  // Does not rely on is_enabled: the skill call itself decides, and its answer selects the sound
  // and is returned to the menu. With no skill or no game data the answer is refused and nothing
  // is used.
  const int32_t answer =
      usable != nullptr && io != nullptr ? io->use_skill_level(usable, race, &state) : io_t::refused;
  play_sound(answer != io_t::refused ? "se001" : "se003");
  return answer;
}

std::unique_ptr<itemlike_plugin_t> make_summon_list(system_t& system, int32_t command_id) {
  if (command_id != kSummonCommand) return nullptr;
  return std::make_unique<summon2_menu_t::plugin_t>(&system, kSummonSkill, exact_skill(kSummonSkill));
}

}  // namespace velkor::camp
