/*
 * Resets, prepares and reads the state that battles start from: levels and experience, the
 * player's status, companions and dungeon seeds. A status reset first notes the highest experience
 * per race in a separate section, with key 0 for the player, and only then changes levels, so a
 * later reset can restore it. The remaining functions set up a test status, add or clear
 * companions and copy a seed block out of a document.
 */
#include "data/script_bodies/battle_status_bodies.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>

#include "battle_records/bt_config.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/party/level_cap.h"
#include "data/party/status_growth.h"
#include "data/party/valet_max_hp.h"
#include "data/party/valet_records.h"
#include "data/sections/waiting_reset_steps.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_value.h"
#include "vlib/random/random_seed.h"
#include "vlib/random/xorshift.h"

namespace velkor::data {
namespace {

constexpr int32_t kTestPlayerUnit = 10;

void raise_to(std::map<int32_t, int32_t>& best, int32_t race, int32_t experience) {
  const auto found = best.find(race);
  best[race] = found == best.end() ? experience : std::max(found->second, experience);
}

// Looks up with find rather than the index operator, which would insert empty entries into the
// stored section.
int32_t entry_or_zero(const std::map<int32_t, int32_t>& best, int32_t race) {
  const auto found = best.find(race);
  return found == best.end() ? 0 : found->second;
}

// The highest level reached is kept, and only lifted to 1 if it was lower.
void back_to_level_one(info::level_record_t& level) {
  level.level = 1;
  level.experience = 0;
  level.highest = std::max(level.highest, 1);
}

// Seeded once, on first use; later calls continue the same sequence instead of reseeding.
Xorshift::xorshift128_t& dungeon_seed_generator() {
  static Xorshift::xorshift128_t generator = [] {
    const random_seed128_t seed = NewRandomSeed();
    return Xorshift::xorshift128_t{seed[0], seed[1], seed[2], seed[3]};
  }();
  return generator;
}

}  // namespace

// A full reset returns everyone to level 1, while a partial one restores the best known
// experience. The best table is updated in both cases, so 300 experience lost to a full reset
// comes back at the next partial one.
bool BTL_ResetStatus(bool full) {
  std::map<int32_t, int32_t>& best = best_experience_section().modify();
  const info::level_record_t& progress = player_progress();
  if (progress.experience > 0) raise_to(best, 0, progress.experience);
  valet_table_t& table = valets_section().modify();
  for (auto at = table.begin(); at != table.end();) {
    const valet_record_t& record = at->second;
    // Records marked as growing leave the table altogether, and their experience is not noted.
    if (record.grows) {
      at = table.erase(at);
      continue;
    }
    // Key 0 is reserved for the player in the best table, so a companion under race 0 must not
    // write to it.
    if (at->first != 0 && record.level.experience > 0) raise_to(best, at->first, record.level.experience);
    ++at;
  }
  player_status_holder().reset();
  invalidate_player_passives();
  info::level_result_t ignored;
  if (full) {
    back_to_level_one(player_progress_for_write());
    for (auto& [race, record] : table) back_to_level_one(record.level);
  } else {
    // The cap read for 0 is used for the player and for companions alike.
    const int32_t cap = info::level_cap(0);
    info::level_record_t& player = player_progress_for_write();
    // With 300 experience now and 500 noted as best, the level is set from 500.
    player.set_experience(ignored, std::max(player.experience, entry_or_zero(best, 0)), cap);
    for (auto& [race, record] : table) {
      if (race == 0) continue;
      record.level.set_experience(ignored, std::max(record.level.experience, entry_or_zero(best, race)), cap);
    }
  }
  active_valets_section().clear();
  return true;
}

bool BTL_ResetGameData() {
  Xorshift::xorshift128_t& generator = dungeon_seed_generator();
  // Four successive outputs fill variables 8 to 11, so each reset stores a new set of seeds.
  for (uint32_t variable = 8; variable <= 11; ++variable)
    set_ivalue(variable, static_cast<int32_t>(generator.next()));
  waiting_reset::clear_turn_logic_map();
  dungeon_state_holder().reset();
  reserves_holder().reset();
  return true;
}

// Sets levels first and derives hit points from them, with a2 and a9 as fractions of the maximum.
// Only companions that have both a stored status and a valet record are changed.
void BTL_TestStatus(int32_t a1, double a2, int32_t a3, double a4, int32_t a7, int32_t a8, double a9) {
  info::level_result_t ignored;
  player_progress_for_write().set_level(ignored, a1, ::get_config_int(6, 100), 1);
  player_status_t& status = player_status_holder().get().get_for_write();
  if (const info::unitinf_t* unit = info::find_unitinf(kTestPlayerUnit)) {
    // With a base of 240 and a2 of 0.5 this stores 120; the floor of 1.0 keeps a fraction of 0
    // from storing zero hit points.
    status.hp = std::max(1.0, base_status_at_level(*unit, a1, false, false, false)[0] * a2);
  }
  status.mp = a3;
  status.tp = a7;
  status.dp = static_cast<float>(a4);
  for (auto& [race, sub_record] : status.valets) {
    if (race == 0 || sub_record == nullptr) continue;
    valet_record_t* record = find_valet(race);
    if (record == nullptr) continue;
    (void)record->set_level(a8, 0);
    valet_status_t& valet = sub_record->get_for_write();
    if (a9 < 1.0) {
      const info::unitinf_t* unit = info::find_unitinf(race);
      // Reads the level that was just set, so set_level has to come before this.
      const double base = unit != nullptr ? base_max_hp_at_level(*unit, record->level.level) : 1.0;
      valet.hp = std::max(1.0, get_valet_max_hp(race, base) * a9);
    } else {
      // For a fraction of 1 or more no maximum is worked out; the same huge value a new player
      // status starts with is stored.
      valet.hp = DBL_MAX;
    }
  }
}

bool BTL_IsExistPlayer(int32_t race) { return entered_players().count(race) != 0; }

// Three outcomes: the race with true when added, the race with false when already present, and an
// empty result for race 0 or a failed addition.
added_valet_t BTL_AddValet(int32_t race) {
  if (race == 0) return {};
  if (has_valet(race)) return {race, false};
  if (add_valet(race, INT32_MAX).record != nullptr) return {race, true};
  return {};
}

void BTL_ResetActiveValets() { active_valets_section().clear(); }

const packed_node_t* read_member(const packed_node_t& document, const char* key) {
  return document.find(basic_string_t<char>(key));
}

bool read_seed_block(std::uint8_t* destination, const packed_node_t& document) {
  const packed_node_t* seeds = read_member(document, "seeds");
  if (seeds == nullptr) return false;
  const packed_result_t<basic_string_t<char>> bytes = seeds->as_string();
  // Every check precedes the copy, so a false result leaves the destination untouched. The block
  // must be exactly 16 bytes long, and the destination needs room for as many.
  if (!bytes.ok || destination == nullptr || bytes.value.length() != 16) return false;
  // Copies by length, so zero bytes inside the seeds do not cut the block short.
  std::memcpy(destination, bytes.value.c_str(), 16);
  return true;
}

}  // namespace velkor::data
