// What the battle answers and shows during play: the player's knowledge of a new floor and the
// floor-start passives, MP changes, new devil skills, the spirit pop-ups, the living check of
// the second-table units and the amounts the rules scale.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <set>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/core/event_serial.h"
#include "battle/core/system.h"
#include "battle_records/devil_skills.h"
#include "battle/unit/enemy.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/game_variables.h"
#include "data/sections/waiting_reset_steps.h"
#include "vlib/records/info_lookups.h"
#include "vlib/math/rounding.h"

namespace velkor::battle {

namespace {

constexpr std::int32_t kTransformPassive = 110;
constexpr std::int32_t kUnseenPassive = 85;

// Reads a field by its byte offset; memcpy keeps the read valid for any alignment. The caller must
// pass an offset that lies inside the record.
std::int32_t passive_int(const info::passiveinf_t& record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

float passive_float(const info::passiveinf_t& record, std::size_t offset) {
  float value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

// Index 14 exists only when there are at least 15 values; a shorter table gives a maximum of 0.
std::int32_t max_mp() { return data::ivalues().size() <= 14 ? 0 : data::get_signed(14); }

// Without a difficulty record the word is 0, so reveal_known_objects finds no bit set and reveals
// nothing.
std::uint32_t difficulty_flag_word(const info::difficultyinf_t* difficulty) {
  if (difficulty == nullptr) return 0;
  std::uint32_t word;
  std::memcpy(&word, reinterpret_cast<const std::uint8_t*>(difficulty) + 192, sizeof word);
  return word;
}

// Without a difficulty record the factor is 1, which leaves scale_amount's result unscaled by
// difficulty.
float amount_factor(const info::difficultyinf_t* difficulty) {
  if (difficulty == nullptr) return 1.0f;
  float factor;
  std::memcpy(&factor, reinterpret_cast<const std::uint8_t*>(difficulty) + 188, sizeof factor);
  return factor;
}

// The item as the player sees it changing: an identified one, or one of a kind shown by default.
bool change_is_visible(const data::item_t& item) {
  if (item.id == 0) return false;
  const std::uint32_t bits = item.flags & (data::item_t::kUnidentified | data::item_t::kIdentified);
  // When either flag is set, the flags decide and identified wins if both are set. Only an item
  // with neither flag falls back to its record.
  if (bits != 0) return (bits & data::item_t::kIdentified) != 0;
  return (unit::info_byte(item.info, 68) & 0x01) != 0;
}

// A count of -1 means no table has been built; it can't equal a real number of valets.
struct devil_skill_cache_t {
  std::unique_ptr<info::devil_skills_t> skills;
  std::int32_t count = -1;
};
devil_skill_cache_t& devil_skill_cache() {
  static devil_skill_cache_t cache;
  return cache;
}

void drop_devil_skill_cache() {
  devil_skill_cache_t& cache = devil_skill_cache();
  cache.skills.reset();
  cache.count = -1;
}

void queue_log(Interface::interface_t& view, driver::has_push_t& where, const bt_message_t& message) {
  const act::log_key_halves_t key = act::split_log_key(static_cast<std::uint64_t>(act::event_serial()));
  view.log(where, key.low, key.high, to_narrow_text(message));
}

}  // namespace

// Rounds the low 24 bits of the base down to a multiple of ten and puts the grade's low four bits
// at bit 20. Base 1234 with grade 3 gives 1230 | 0x300000 = 0x3004CE, returned as 0x083004CE. The
// result is 0 when base or grade is 0, or when nothing is left after masking and rounding, as with
// base 5 and grade 16.
std::int32_t kotodama_id(std::int32_t base, std::int32_t grade) {
  if (base == 0 || grade == 0) return 0;
  const std::uint32_t v = static_cast<std::uint32_t>((base & 0xFFFFFF) / 10 * 10) |
                          (static_cast<std::uint32_t>(grade & 0xF) << 20);
  if (v == 0) return 0;
  return static_cast<std::int32_t>(0x08000000u | (v & 0xFFFFFFu));
}

// The floor word must be stored first, because reveal_known_objects reads it back from the dungeon
// state.
void system_t::on_initialized_floor() {
  data::dungeon_state_for_write().floor_word = difficulty_flag_word(difficulty);
  apply_floor_start_passives();
  reveal_known_objects();
}

// Runs two passes over the bag: the first may turn items into others, the second raises the decay
// of items that still match a record. An item changed in the first pass can therefore gain decay
// in the second if its new id matches. The return value reports changes of the first pass only.
bool system_t::apply_floor_start_passives() {
  if (floor_event && (*floor_event & 0x400) != 0) return false;
  const std::shared_ptr<unit::player_unit_t> player = get_player();
  if (!player) return false;
  std::vector<data::item_t>& items = data::bag().modify();
  bool first = true;
  bool changed = false;
  std::vector<const info::passiveinf_t*> records;
  player->each_passive(kTransformPassive, [&](const info::passiveinf_t& record) {
    records.push_back(&record);
    return false;
  });
  for (const info::passiveinf_t* record : records) {
    const std::int32_t from = passive_int(*record, 16);
    if (from == 0) continue;
    for (data::item_t& item : items) {
      if (item.id != from) continue;
      // Decay serves as a percentage, so 25 gives a chance of 0.25, while equipment gets 0.
      const double chance = (item.is_equipment() ? 0.0 : item.decay) / 100.0;
      if (!rng_item.test_probability(chance)) continue;
      const info::unitinf_t* to_record = info::find_unitinf(passive_int(*record, 20));
      if (to_record == nullptr) continue;
      // The message is built while the item still has its old id and info, so it describes the
      // item before the change. Each visible change is logged, but the effect plays once per call.
      if (change_is_visible(item) && view) {
        bt_message_t message = get_bt_message(209, 0);
        format_item_label(message, item);
        queue_log(*view, view->first_driver(), message);
        if (first) {
          first = false;
          view->effect(view->first_driver(), "ef098", 1.0);
        }
      }
      item.id = passive_int(*record, 20);
      item.info = to_record;
      item.decay = 0.0f;
      changed = true;
    }
  }
  for (const info::passiveinf_t* record : records) {
    const std::int32_t id = passive_int(*record, 16);
    if (id == 0) continue;
    for (data::item_t& item : items) {
      if (item.id != id) continue;
      const float v = (item.is_equipment() ? 0.0f : item.decay) + passive_float(*record, 32);
      const float most = passive_float(*record, 36);
      // The upper limit is tested before the lower one. With a limit of 5, 3 + 2.5 is cut to 5,
      // and a sum of 0.4 is raised to 1.
      item.decay = v > most ? most : v < 1.0f ? 1.0f : v;
    }
  }
  return changed;
}

// Bit 0x100 reveals the radar map, 0x200 marks enemies, 0x400 objects of kind 3 and 0x800 kinds 6
// to 11. The mask 0xE00 joins the last three, so the scans are skipped when none of them is set.
void system_t::reveal_known_objects() {
  const std::uint32_t word = data::dungeon_state().floor_word;
  if ((word & 0x100) != 0 && stratum && stratum->structure) stratum->structure->reveal_radar_map();
  if ((word & 0xE00) == 0) return;
  // The set drops duplicate serials and hands them to the marker in ascending order.
  std::set<std::int32_t> serials;
  for (const cell_index_t::entry_t& entry : lowers.entries) {
    if (!entry.object || entry.object->base_info == nullptr) continue;
    const std::int32_t kind = entry.object->base_info->kind;
    if (((word & 0x400) != 0 && kind == 3) || ((word & 0x800) != 0 && kind >= 6 && kind <= 11))
      serials.insert(entry.object->serial);
  }
  if ((word & 0x200) != 0) {
    for (const auto& [serial, unit] : units) {
      if (!unit || dynamic_cast<unit::enemy_unit_t*>(unit.get()) == nullptr) continue;
      if ((unit->type & 0x100) == 0 && unit->area.x0 < 0) continue;
      if (unit->ai_inactive() || unit->has_passive(kUnseenPassive)) continue;
      serials.insert(serial);
    }
  }
  if (!serials.empty() && view) view->marker(view->second_driver(), std::vector<std::int32_t>(serials.begin(), serials.end()));
}

// Limits only the value shown, not the stored one: 120 MP with a maximum of 100 is shown as 100,
// and a negative value as 0 when the maximum is not negative.
void system_t::show_mp() {
  if (!get_player() || !view) return;
  const std::int32_t maximum = max_mp();
  const std::int32_t mp = data::player_status().get().mp;
  const std::int32_t shown = mp > maximum ? maximum : std::max(mp, 0);
  const std::shared_ptr<driver::node_t> joined = view->root().join_all();
  if (joined) view->show_mp(*joined, shown, maximum);
  else view->show_mp(view->root(), shown, maximum);
}

// Reuses the table while the generation is unchanged, without looking at the number of valets.
// After a generation change it rebuilds only if that number differs, since the table is built from
// the count alone. A rebuild destroys the old table, so a returned reference must not be kept
// across one.
const info::devil_skills_t& system_t::get_devil_skills() {
  devil_skill_cache_t& cache = devil_skill_cache();
  if (devil_skill_generation == companion_generation() && cache.skills) return *cache.skills;
  const auto count = static_cast<std::int32_t>(data::valets().size());
  if (!cache.skills || cache.count != count) {
    data::waiting_reset::install_party_scale_drop(&drop_devil_skill_cache);
    cache.skills = std::make_unique<info::devil_skills_t>(count);
    cache.count = count;
  }
  devil_skill_generation = companion_generation();
  return *cache.skills;
}

void system_t::announce_new_devil_skills() {
  // A copy is needed here, because the second get_devil_skills call may destroy the table this
  // list belongs to.
  const std::vector<info::skill_ref_t> before = get_devil_skills().skills;
  // Raising the generation makes the next lookup check the number of valets again; this happens
  // even when there is no view.
  ++companion_generation();
  const std::vector<info::skill_ref_t> after = get_devil_skills().skills;
  if (!view) return;
  for (const info::skill_ref_t& skill : after) {
    if (skill.entry == nullptr) continue;
    const std::int32_t id = skill.entry->skill_id;
    const bool known = std::any_of(before.begin(), before.end(), [&](const info::skill_ref_t& old) {
      return old.entry != nullptr && old.entry->skill_id == id;
    });
    if (known) continue;
    bt_message_t message = get_bt_message(235, 0);
    fill_tag_narrow(message, 1, get_bt_text(1, id), L"[ff80ff]");
    queue_log(*view, view->second_driver(), message);
  }
}

void system_t::popup_kotodama(std::int32_t id, bool with_log, const grid_rect_t& area) {
  if (!view) return;
  view->pop_kind_mark(view->second_driver(), id, {area.x0, area.z0});
  if (!with_log || id == 0) return;
  view->wait_time(view->second_driver(), 0.25);
  bt_message_t message = get_bt_message(206, 0);
  fill_id_name(message, id);
  queue_log(*view, view->second_driver(), message);
}

void system_t::popup_youkon(std::int32_t count, bool with_log, const grid_rect_t& area) {
  if (!view) return;
  view->pop_mark(view->second_driver(), {area.x0, area.z0});
  if (!with_log || count <= 0) return;
  bt_message_t message = get_bt_message(count == 1 ? 207 : 208, 0);
  if (count != 1) fill_num(message, count);
  view->wait_time(view->second_driver(), 0.25);
  queue_log(*view, view->second_driver(), message);
}

// Drops expired units and units with less than 1 HP from the back until a living one is found,
// which stays in place. The call thus shortens the queue as well as answering; 0.5 HP counts as
// dead.
bool system_t::next_living_in_queue() {
  while (!second_table_units.empty()) {
    const std::shared_ptr<unit::unit_t> last = second_table_units.back().lock();
    if (last && last->get_raw_hp() >= 1.0) return true;
    second_table_units.pop_back();
  }
  return false;
}

// Multiplies the amount by the living, warning-stage and difficulty factors, then rounds once at
// the end. An amount of 3 with a living factor of 1.5 and no other scaling becomes 4.5, then 5.
std::int32_t system_t::scale_amount(std::int32_t amount, bool living_bonus) {
  static const double kLivingFactor = get_config_real(52, 1.0);
  static std::int32_t held_stage = -1;
  static double held_factor = 1.0;
  double c = amount;
  if (living_bonus) c *= kLivingFactor;
  if (warning_stage >= 0) {
    // The factor is looked up again only when the stage changes; stage 2 reads config entry 62.
    if (held_stage != warning_stage) {
      held_stage = warning_stage;
      held_factor = get_config_real(56 + 3 * warning_stage, 1.0);
    }
    c *= held_factor;
  }
  return truncate_to_int32(static_cast<double>(amount_factor(difficulty)) * c + 0.5);
}

std::int32_t system_t::config_amount(std::int32_t config_id) {
  // For ids 49 and 50 the queue isn't consulted, so it isn't trimmed either.
  const bool bonus = config_id == 49 || config_id == 50 ? false : next_living_in_queue();
  return scale_amount(get_config_int(config_id, 1), bonus);
}

std::int32_t system_t::base_amount() { return scale_amount(1, next_living_in_queue()); }

std::int32_t player_info_id() {
  system_t* system = current_system();
  if (system == nullptr) return 0;
  const std::shared_ptr<unit::player_unit_t> player = system->get_player();
  return player && player->info != nullptr ? player->info->id : 0;
}

// A gain below 1 after truncation stores nothing, yet the MP display is still refreshed.
void on_change_mp(double gain) {
  const std::int32_t amount = truncate_to_int32(gain);
  if (amount >= 1) {
    data::player_status_t& status = data::player_status().get_for_write();
    // The old value is limited to the maximum before the gain is added, and the sum is not: 130 MP
    // with a maximum of 100 and a gain of 5 stores 105. The inner max keeps the upper bound from
    // falling below 0, which std::clamp requires.
    const std::int64_t current = std::clamp<std::int64_t>(status.mp, 0, std::max(max_mp(), 0));
    // The sum saturates: a script's gain never wraps the stored value.
    status.mp = static_cast<std::int32_t>(std::min<std::int64_t>(current + amount, INT_MAX));
  }
  if (system_t* system = current_system()) system->show_mp();
}

}  // namespace velkor::battle
