/*
 * Changes companion and player progress for the scripts and passes back what kind of level change
 * came of it. The companion experience and level calls share one pattern: find the record, change
 * it, then raise the best experience from the new state, so that order must stay. The youriki and
 * youkon calls read the stored amount, add with saturation and hand the sum to a setter. The rest
 * edit the sets of entered players and active companions.
 */
#include "data/script_bodies/companion_script_bodies.h"

#include <algorithm>
#include <climits>

#include "battle_records/battle_presence.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/party/level_cap.h"
#include "data/party/valet_buildup.h"
#include "data/party/valet_records.h"
#include "data/party/youkon.h"
#include "data/party/youriki.h"

namespace velkor::data {
namespace {

// Adds in 64 bits and clamps, so 2147483647 + 1 stays 2147483647 instead of overflowing.
int32_t saturated_sum(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t BTL_SetValetLevel(int32_t race, int32_t level) {
  valet_record_t* record = race != 0 ? find_valet(race) : nullptr;
  if (record == nullptr) return 0;
  const int32_t kind = record->set_level(level, 0).kind;
  raise_valet_best_exp(race);
  return kind;
}

int32_t BTL_SetValetExp(int32_t race, int32_t experience) {
  valet_record_t* record = race != 0 ? find_valet(race) : nullptr;
  if (record == nullptr) return 0;
  info::level_result_t result;
  record->level.set_experience(result, experience, get_valet_level_limit());
  raise_valet_best_exp(race);
  return result.kind;
}

int32_t BTL_AddValetExp(int32_t race, int32_t amount) {
  valet_record_t* record = race != 0 ? find_valet(race) : nullptr;
  if (record == nullptr) return 0;
  const int32_t kind = record->add_exp(amount).kind;
  raise_valet_best_exp(race);
  return kind;
}

int32_t BTL_BuildUpValet(int32_t race, int32_t steps) {
  const buildup_result_t result = build_up_valet(race, steps);
  // Runs even when no step was bought; only the returned kind depends on result.done.
  raise_valet_best_exp(race);
  return result.done ? result.change.kind : 0;
}

int32_t BTL_SetValetYouriki(int32_t race, int32_t amount) {
  return set_valet_youriki(race, get_valet_youriki(race), amount);
}

int32_t BTL_AddValetYouriki(int32_t race, int32_t amount) {
  // Adding nothing returns before the setter is called, whereas the rank version below passes a
  // zero amount on.
  if (amount == 0) return 0;
  const int32_t stored = get_valet_youriki(race);
  return set_valet_youriki(race, stored, saturated_sum(stored, amount));
}

int32_t BTL_AddValetYourikiRank(int32_t race, int32_t amount) {
  const int32_t stored = get_valet_youriki_rank(race);
  return change_valet_youriki_rank(race, stored, saturated_sum(stored, amount));
}

// The current total is read from variable 4, and a negative amount lowers it.
int32_t BTL_AddYoukon(int32_t amount) { return set_player_youkon(saturated_sum(get_signed(4), amount)); }

int32_t BTL_SetPlayerLevel(int32_t level) {
  info::level_result_t result;
  info::level_record_t& progress = player_progress_for_write();
  if (level <= 0) {
    progress.set_level(result, 1, info::level_cap(0), 0);
    // Comes after set_level so that whatever experience that call left is overwritten; a level of
    // -5 thus ends at level 1 with 0.
    progress.experience = 0;
    return result.kind;
  }
  progress.set_level(result, level, info::level_cap(0), 0);
  return result.kind;
}

int32_t BTL_SetPlayerExp(int32_t experience) {
  info::level_result_t result;
  player_progress_for_write().set_experience(result, experience, info::level_cap(0));
  return result.kind;
}

bool BTL_EnterPlayer(int32_t race) {
  if (race == 0) return false;
  // The section is keyed by race, so entering twice changes nothing, just as leaving without
  // having entered does.
  entered_players_section().modify().insert(race);
  return true;
}

bool BTL_LeavePlayer(int32_t race) {
  if (race == 0) return false;
  entered_players_section().modify().erase(race);
  return true;
}

// Any HP above 0 counts, so 0.5 is alive here, while is_player_alive asks for at least 1.
bool BTL_IsValetAlive(int32_t race) { return get_valet_hp(race) > 0.0; }

bool BTL_SetValetActive(int32_t race, bool active) {
  if (battle::is_battle_running() || race == 0) return false;
  if (!has_valet(race)) {
    // A race that lost its companion may still be in the active set; it is taken out even when the
    // script asked to add it.
    set_valet_active(race, false);
    return false;
  }
  set_valet_active(race, active);
  return true;
}

void BTL_ResetCannotImportItems() { cannot_import_items_section().modify().clear(); }

}  // namespace velkor::data
