/*
 * Chooses the rows by whether a battle is running, and hands the result to the script at
 * destruction. Listing in a battle also fills floor, which lower_source() exposes until
 * clear_lower_source() empties it.
 */
#include "camp/facility/camp_facility.h"

#include "camp/facility/command_ids.h"
#include "camp/facility/facility_links.h"
#include "data/game_data_io.h"
#include "lua/script_variables.h"

namespace velkor::camp {

// Mode 0 sets both hook flags and any other mode clears both.
camp_t::camp_t(int32_t mode) : static_youkon_facilitator_t(mode == 0, mode == 0) {}

camp_t::~camp_t() {
  if (no_battle_hook) SetScriptVar("Result", result);
}

void camp_t::list_commands(data::io_t& io, bool, const command_adder_t& add) {
  const facility_links_t& links = facility_links();
  if (!io.in_battle()) {
    add(kBelongingsCommand, true, kWhite);
    add(kOptionsCommand, true, kWhite);
    add(kSaveCommand, links.save_allowed(), kWhite);
    add(kLoadCommand, links.load_allowed(), kWhite);
    add(kBackCommand, true, kWhite);
    return;
  }
  io_t::tile_t tile = io.get_player_tile();
  // The floor must be filled before the floor row is added, because that row is enabled by
  // floor.empty().
  floor.items = std::move(tile.items);
  floor.objects = std::move(tile.objects);
  add(kBelongingsCommand, true, kWhite);
  add(kFloorItemsCommand, !floor.empty(), kWhite);
  add(kSkillsCommand, true, kWhite);
  const bool banned = io.get_battle_global_flag();
  add(kDevilSkillsCommand, !banned, banned ? kGrey : kWhite);
  add(kRepositioningCommand, !banned, banned ? kGrey : kWhite);
  add(kOptionsCommand, true, kWhite);
  const bool allowed = io.is_menu_allowed();
  // One row serves two commands: return to title takes the place of save when saving is refused.
  add(links.save_allowed() ? kSaveCommand : kReturnToTitleCommand, allowed, allowed ? kWhite : kGrey);
  add(kBackCommand, true, kWhite);
}

floor_lists_t* camp_t::lower_source() { return floor.empty() ? nullptr : &floor; }

void camp_t::clear_lower_source() {
  floor.items.clear();
  floor.objects.clear();
}

}  // namespace velkor::camp
